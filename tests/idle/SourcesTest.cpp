// The choice of the idle source and of the lock's, and the polling of an
// idle source that does not notify.

#include "idle/Sources.h"

#include "idle/Lock.h"

#include <gtest/gtest.h>

namespace {

using idle::IdlePoll;
using idle::Offers;
using idle::Source;
using std::chrono::milliseconds;

TEST(Sources, PicksTheBestThatTheSessionOffers)
{
    // The offers are filled by position. The rows with two flags set fix the precedence: the first
    // beats the second and the third, and both of those beat the fourth, the X server's.
    const struct {
        const char* name;
        Offers offers;
        Source source;
    } rows[] = {
        { "sway 1.8 and later: both protocols", { true, true, false, false }, Source::ExtIdleNotify },
        { "sway 1.7, with Xwayland", { false, true, false, true }, Source::KdeIdle },
        { "GNOME on Wayland, with Xwayland", { false, false, true, true }, Source::MutterIdleMonitor },
        { "a Wayland protocol beats GNOME's monitor", { true, false, true, false }, Source::ExtIdleNotify },
        { "a bare X server", { false, false, false, true }, Source::XScreenSaver },
        { "nothing", {}, Source::None },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(idle::chooseSource(row.offers), row.source);
    }
}

TEST(IdlePoll, SeesIdleAtTheTimeoutAndInputAfterIt)
{
    using Event = IdlePoll::Event;
    // One poll lives through all the rows, so their order is part of the test: whether an idle
    // time means Idled, Resumed or None depends on what was observed before it. 3000 gives Idled,
    // while 4000 right after it gives None.
    IdlePoll poll(milliseconds(3000));
    const struct {
        const char* name;
        int idleMs;
        Event event;
        // Before the timeout the next poll is due after the time still missing, but no sooner than
        // a second: 3000 - 200 = 2800, while 3000 - 2500 = 500 is raised to 1000. Once idle it
        // stays at 1000, until input brings back the subtraction, as in 3000 - 300 = 2700.
        int nextMs;
    } rows[] = {
        { "just started: poll when the timeout would come", 200, Event::None, 2800 },
        { "input in between: still a while to go", 100, Event::None, 2900 },
        { "close to the timeout: not sooner than a second", 2500, Event::None, 1000 },
        { "exactly the timeout", 3000, Event::Idled, 1000 },
        { "idle on: nothing new, every second", 4000, Event::None, 1000 },
        { "input: the idle time went back", 300, Event::Resumed, 2700 },
        { "the timeout again", 3300, Event::Idled, 1000 },
        { "input that left a long idle time behind it", 1200, Event::Resumed, 1800 },
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, which would otherwise show only the compared values.
        SCOPED_TRACE(row.name);
        const IdlePoll::Step step = poll.observe(milliseconds(row.idleMs));
        EXPECT_EQ(step.event, row.event);
        EXPECT_EQ(step.next, milliseconds(row.nextMs));
    }
}

TEST(LockSource, PicksTheBestThatTheSessionOffers)
{
    using idle::LockOffers;
    using idle::LockSource;
    // The first flag wins whatever the other two say, as the three logind rows show. Without it
    // the second goes before the third, so GNOME's own screen saver is preferred to the shared
    // name, and empty offers give None.
    const struct {
        const char* name;
        LockOffers offers;
        LockSource source;
    } rows[] = {
        { "GNOME with logind", { true, true, true }, LockSource::Logind },
        { "Plasma with logind", { true, false, true }, LockSource::Logind },
        { "sway with logind", { true, false, false }, LockSource::Logind },
        { "GNOME without logind's session: its own, not the inhibitor proxy", { false, true, true },
            LockSource::GnomeScreenSaver },
        { "Plasma without logind's session", { false, false, true }, LockSource::DesktopScreenSaver },
        { "a bare X session whose screen saver the host serves", {}, LockSource::None },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(idle::chooseLockSource(row.offers), row.source);
    }
}

} // namespace
