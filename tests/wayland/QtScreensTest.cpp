// Qt's offscreen screens as the compositor's outputs: the configuration
// that Qt's offscreen platform reads.

#include "wayland/QtScreens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Three screens go through offscreenConfiguration, and the bytes that come back are parsed as JSON
// and compared entry by entry. Matching is by index, so the order of the array is checked along
// with its values.
TEST(QtScreens, OutputsInOrderWithPlacesAndScales)
{
    // The inputs cover a negative y, a name outside ASCII and a scale of 0, which has to come out
    // as a dpr of 1.
    const QByteArray text = wayland::offscreenConfiguration({
        { QStringLiteral("HEADLESS-1"), QRect(0, 0, 1280, 720), 1 },
        { QStringLiteral("Virtual-2"), QRect(1280, -100, 1024, 768), 2 },
        { QStringLiteral("ゼロ"), QRect(0, 720, 800, 600), 0 },
    });
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    // The default of true makes a missing or non-boolean key fail here, so the key must be present
    // and false.
    EXPECT_FALSE(document.object().value(QStringLiteral("windowFrameMargins")).toBool(true));
    const QJsonArray screens = document.object().value(QStringLiteral("screens")).toArray();
    ASSERT_EQ(screens.size(), 3);
    const struct {
        const char* name;
        int x, y, width, height, dpr;
    } expected[] = {
        { "HEADLESS-1", 0, 0, 1280, 720, 1 }, { "Virtual-2", 1280, -100, 1024, 768, 2 },
        { "ゼロ", 0, 720, 800, 600, 1 }, // no scale told: 1
    };
    for (int i = 0; i < 3; ++i) {
        const QJsonObject s = screens.at(i).toObject();
        const auto& e = expected[i];
        EXPECT_EQ(s.value(QStringLiteral("name")).toString(), QString::fromUtf8(e.name)) << i;
        EXPECT_EQ(s.value(QStringLiteral("x")).toInt(), e.x) << i;
        EXPECT_EQ(s.value(QStringLiteral("y")).toInt(), e.y) << i;
        EXPECT_EQ(s.value(QStringLiteral("width")).toInt(), e.width) << i;
        EXPECT_EQ(s.value(QStringLiteral("height")).toInt(), e.height) << i;
        // A missing key would read as 0, which no expected dpr equals.
        EXPECT_EQ(s.value(QStringLiteral("dpr")).toInt(), e.dpr) << i;
    }
}

} // namespace
