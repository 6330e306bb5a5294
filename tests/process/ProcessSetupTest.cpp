#include "process/ProcessSetup.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <optional>

namespace {

const char* const kGl = "QT_XCB_GL_INTEGRATION";
const char* const kFrames = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

std::optional<QByteArray> variable(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void setVariable(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

// Qt's variables after the set-up, from the values before it: the user's
// values are kept, the program's own only fill what is unset, and Qt's
// Wayland frames stay on whenever the dialog's windows may need them.
TEST(ProcessSetup, QtVariablesFilledOnlyWhereUnset)
{
    struct Case {
        process::WindowFrames frames;
        std::optional<QByteArray> glBefore, framesBefore;
        std::optional<QByteArray> glAfter, framesAfter;
    };
    using process::WindowFrames;
    const QByteArray none("none"), one("1"), zero("0"), glx("glx");
    const Case cases[] = {
        { WindowFrames::None, std::nullopt, std::nullopt, none, one },
        { WindowFrames::Drawn, std::nullopt, std::nullopt, none, std::nullopt },
        { WindowFrames::None, glx, zero, glx, zero },
        { WindowFrames::Drawn, glx, one, glx, one },
        { WindowFrames::None, QByteArray(), QByteArray(), QByteArray(), QByteArray() },
    };
    const std::optional<QByteArray> savedGl = variable(kGl), savedFrames = variable(kFrames);
    int row = 0;
    for (const Case& c : cases) {
        setVariable(kGl, c.glBefore);
        setVariable(kFrames, c.framesBefore);
        process::prepareProcess(c.frames);
        EXPECT_EQ(variable(kGl), c.glAfter) << "row " << row;
        EXPECT_EQ(variable(kFrames), c.framesAfter) << "row " << row;
        ++row;
    }
    setVariable(kGl, savedGl);
    setVariable(kFrames, savedFrames);
}

} // namespace
