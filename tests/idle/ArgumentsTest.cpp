// The host's command line and its timeout: what each argument list runs
// with, and the desktop's idle delay read from gsettings.

#include "idle/Arguments.h"

#include "idle/Timeout.h"

#include <gtest/gtest.h>

namespace {

using idle::Arguments;
using Action = Arguments::Action;

// Each row is parsed on its own and every field of the result is compared, so an option that also
// changed a field it does not own would fail here. An empty optional means that the option was not
// given, which differs from any number.
TEST(Arguments, RunsWithWhatTheCommandLineGives)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        Action action;
        std::optional<int> timeout;
        std::string show;
        // Has a default so that rows without --lock-after can leave it out.
        std::optional<int> lockAfter = std::nullopt;
    } rows[] = {
        { "nothing", {}, Action::Run, std::nullopt, "" },
        { "timeout, separate", { "--timeout", "3" }, Action::Run, 3, "" },
        { "timeout after =", { "--timeout=600" }, Action::Run, 600, "" },
        { "largest timeout", { "--timeout", "2000000" }, Action::Run, 2000000, "" },
        { "show and timeout", { "--show", "/opt/s.sh", "--timeout", "9" }, Action::Run, 9, "/opt/s.sh" },
        { "show after =", { "--show=/a=b" }, Action::Run, std::nullopt, "/a=b" },
        { "lock after, separate", { "--lock-after", "600" }, Action::Run, std::nullopt, "", 600 },
        { "lock after =, with a timeout", { "--timeout", "2", "--lock-after=3" }, Action::Run, 2, "", 3 },
        { "help wins over what follows", { "--help", "--bogus" }, Action::Help, std::nullopt, "" },
        { "short help", { "-h" }, Action::Help, std::nullopt, "" },
        { "version", { "--version" }, Action::Version, std::nullopt, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Arguments got = idle::parseArguments(row.args);
        EXPECT_EQ(got.action, row.action);
        EXPECT_EQ(got.timeoutSeconds, row.timeout);
        EXPECT_EQ(got.lockAfterSeconds, row.lockAfter);
        EXPECT_EQ(got.show, row.show);
        EXPECT_EQ(got.error, "");
    }
}

// The limits are tried one step outside, 0 and 2000001, where the test above accepts 2000000. A
// number followed by text is refused whole: "10s" must not pass as 10. The rows that put a good
// option first show that an error further on still decides the action.
TEST(Arguments, RefusesABadArgumentWithAReason)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        // Only a part of the message: the first row for each option that takes seconds spells out
        // the sentence, and the rest need just the quoted value.
        const char* error;
    } rows[] = {
        { "zero", { "--timeout", "0" },
            "--timeout takes a whole number of seconds from 1 to 2000000, not '0'" },
        { "too long", { "--timeout", "2000001" }, "not '2000001'" },
        { "negative", { "--timeout=-5" }, "not '-5'" },
        { "a word", { "--timeout", "ten" }, "not 'ten'" },
        { "trailing text", { "--timeout", "10s" }, "not '10s'" },
        { "empty", { "--timeout=" }, "not ''" },
        { "no value", { "--timeout" }, "--timeout needs a value" },
        { "lock after zero", { "--lock-after", "0" },
            "--lock-after takes a whole number of seconds from 1 to 2000000, not '0'" },
        { "lock after, no value", { "--timeout", "3", "--lock-after" }, "--lock-after needs a value" },
        { "show without a path", { "--show=" }, "--show needs a path" },
        { "show, no value", { "--timeout", "3", "--show" }, "--show needs a value" },
        { "unknown option", { "--timout", "3" }, "unknown option --timout" },
        { "a stray word", { "now" }, "unexpected argument now" },
        { "the show's switch", { "/s" }, "unexpected argument /s" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Arguments got = idle::parseArguments(row.args);
        EXPECT_EQ(got.action, Action::Error);
        // The whole message is printed on failure, since the search alone would not show what was
        // said instead.
        EXPECT_NE(got.error.find(row.error), std::string::npos) << got.error;
    }
}

// A command line value is taken as it is, neither halved nor raised to 30: 3 stays 3. GNOME's
// delay is halved in whole numbers and then held to at least 30: 61 gives 30, while 59 gives 29
// and is raised to 30. With neither, the result is 300.
TEST(Timeout, ComesFromTheCommandLineThenHalfOfGnomesDelay)
{
    const struct {
        const char* name;
        std::optional<int> commandLine;
        std::optional<int> gnomeDelay;
        int seconds;
        // Part of the reason reported with the choice. It tells apart rows with equal results: a
        // GNOME delay of 600 and no delay at all both give 300 seconds.
        const char* why;
    } rows[] = {
        { "the command line wins", 3, 600, 3, "--timeout; GNOME's idle-delay of 600 s" },
        { "the command line, not GNOME", 3, std::nullopt, 3, "--timeout" },
        { "half of GNOME's", std::nullopt, 600, 300, "half of GNOME's idle-delay of 600 s, at least 30 s" },
        { "half of an odd delay, rounded down", std::nullopt, 61, 30, "half of GNOME's idle-delay of 61 s" },
        { "half is under 30 s", std::nullopt, 59, 30, "half of GNOME's idle-delay of 59 s" },
        { "a very short delay", std::nullopt, 1, 30, "half of GNOME's idle-delay of 1 s" },
        { "GNOME's longest choice", std::nullopt, 900, 450, "half of GNOME's idle-delay of 900 s" },
        { "elsewhere", std::nullopt, std::nullopt, 300, "the default" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const idle::TimeoutChoice got = idle::chooseTimeout(row.commandLine, row.gnomeDelay);
        EXPECT_EQ(got.seconds, row.seconds);
        EXPECT_NE(got.why.find(row.why), std::string::npos) << got.why;
    }
}

// The type word and the newline are both optional in the text. Whatever gives no usable delay
// comes back as an empty optional, which chooseTimeout() takes as no GNOME delay. The last row is
// the largest uint32, a valid value of that type but too large for the int returned.
TEST(Timeout, ReadsGnomesIdleDelay)
{
    const struct {
        const char* text;
        std::optional<int> seconds;
    } rows[] = {
        { "uint32 600\n", 600 },
        { "uint32 60", 60 },
        { "900\n", 900 },
        { "uint32 0\n", std::nullopt }, // GNOME's "never"
        { "", std::nullopt },
        { "No such schema “org.gnome.desktop.session”\n", std::nullopt },
        { "uint32 -1\n", std::nullopt },
        { "uint32 4294967295\n", std::nullopt },
    };
    for (const auto& row : rows) {
        // The input serves as the row's name, so a failure shows the text that was parsed.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(idle::parseIdleDelay(row.text), row.seconds);
    }
}

// The list is split at colons and an entry has to match as a whole: "ubuntu:GNOME" counts through
// its second entry, while "GNOME-Flashback" does not, although it begins with the same letters.
TEST(Timeout, KnowsGnomeInTheDesktopList)
{
    EXPECT_TRUE(idle::isGnomeDesktop("GNOME"));
    EXPECT_TRUE(idle::isGnomeDesktop("ubuntu:GNOME"));
    EXPECT_TRUE(idle::isGnomeDesktop("GNOME:GNOME-Classic"));
    EXPECT_FALSE(idle::isGnomeDesktop("GNOME-Flashback"));
    EXPECT_FALSE(idle::isGnomeDesktop("KDE"));
    EXPECT_FALSE(idle::isGnomeDesktop(""));
}

} // namespace
