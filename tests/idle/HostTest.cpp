// The host's decisions, on a fake clock: when a show starts, when it is
// held off, and when it is ended.

#include "idle/Host.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

using std::chrono::milliseconds;

class FakeClock : public idle::Clock {
public:
    milliseconds now() const override { return m_now; }
    void advance(int ms) { m_now += milliseconds(ms); }

private:
    milliseconds m_now { 100'000 };
};

class FakeInhibition : public idle::Inhibition {
public:
    bool inhibited() override
    {
        ++asked;
        return held;
    }
    bool held = false;
    int asked = 0;
};

// Records what the host asks for, as words: "start", "end", "wake 3000",
// "lock"; a lock request goes to `locker` (nobody when it is empty).
class Recorder : public idle::HostOutput {
public:
    void startShow() override { calls.push_back("start"); }
    void endShow() override { calls.push_back("end"); }
    void wakeAfter(milliseconds delay) override { calls.push_back("wake " + std::to_string(delay.count())); }
    void note(const std::string& line) override { notes.push_back(line); }
    std::string requestLock() override
    {
        calls.push_back("lock");
        return locker;
    }
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    bool noted(const std::string& part) const
    {
        return std::any_of(notes.begin(), notes.end(),
            [&](const std::string& n) { return n.find(part) != std::string::npos; });
    }
    std::vector<std::string> calls;
    std::vector<std::string> notes;
    std::string locker = "logind's session c1";
};

using Calls = std::vector<std::string>;

class HostTest : public ::testing::Test {
protected:
    FakeClock clock;
    FakeInhibition inhibition;
    Recorder out;
    idle::Host host { clock, inhibition, out, milliseconds(3000) };
};

TEST_F(HostTest, StartsOneShowForEachIdleTime)
{
    host.idled();
    EXPECT_EQ(out.take(), Calls { "start" });
    EXPECT_TRUE(host.showing());
    host.idled(); // a second source report while the show runs
    EXPECT_EQ(out.take(), Calls {});
    clock.advance(4500);
    EXPECT_EQ(host.activeTime(), milliseconds(4500));
    host.resumed(); // the key that ends the show
    host.showEnded();
    EXPECT_FALSE(host.showing());
    EXPECT_EQ(host.activeTime(), milliseconds(0));
    EXPECT_EQ(out.take(), Calls {});
    host.idled();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, AShowThatEndsWhileIdleIsNotStartedAgainUntilInput)
{
    host.idled();
    host.showEnded(); // it crashed: the session still seems idle
    host.wake();
    host.inhibitionChanged();
    EXPECT_EQ(out.take(), Calls { "start" });
    host.resumed();
    host.idled();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, AnInhibitorHoldsTheShowOffUntilItGoes)
{
    inhibition.held = true;
    host.idled();
    EXPECT_EQ(out.take(), Calls {});
    EXPECT_EQ(out.notes.size(), 1u);
    inhibition.held = false;
    host.inhibitionChanged(); // released while the session is still idle
    EXPECT_EQ(out.take(), Calls { "start" });

    // Released after input came: nothing until the session is idle again.
    host.resumed();
    host.showEnded();
    inhibition.held = true;
    host.idled();
    host.resumed();
    inhibition.held = false;
    host.inhibitionChanged();
    EXPECT_EQ(out.take(), Calls {});
    host.idled();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, InhibitorsAreNotAskedWhileAShowRuns)
{
    host.idled();
    const int asked = inhibition.asked;
    inhibition.held = true;
    host.inhibitionChanged();
    EXPECT_EQ(inhibition.asked, asked);
    EXPECT_EQ(out.take(), Calls { "start" }) << "an inhibitor that comes does not end the show";
}

TEST_F(HostTest, SimulatedActivityEndsTheShowAndCountsAsInput)
{
    host.idled();
    clock.advance(1000);
    host.simulateActivity();
    EXPECT_EQ(out.take(), (Calls { "start", "end" }));
    host.showEnded();
    // The source says nothing new: the session is still idle, so the show
    // comes a timeout after the simulated input.
    EXPECT_EQ(out.take(), Calls { "wake 3000" });
    clock.advance(1200);
    host.wake(); // early
    EXPECT_EQ(out.take(), Calls { "wake 1800" });
    clock.advance(1800);
    host.wake();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, SimulatedActivityBeforeTheTimeoutPutsTheShowOff)
{
    clock.advance(2000);
    host.simulateActivity(); // not idle yet: nothing to put off
    EXPECT_EQ(out.take(), Calls {});
    clock.advance(1000);
    host.idled(); // the source's timeout, from the real input before
    EXPECT_EQ(out.take(), Calls { "wake 2000" });
    clock.advance(2000);
    host.wake();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, SetActiveStartsAndEndsTheShow)
{
    host.setActive(false);
    EXPECT_EQ(out.take(), Calls {});
    inhibition.held = true; // a caller's explicit request is not an idle time
    host.setActive(true);
    host.setActive(true);
    EXPECT_EQ(out.take(), Calls { "start" });
    host.setActive(false);
    host.showEnded();
    EXPECT_EQ(out.take(), Calls { "end" });
    inhibition.held = false;
    host.idled(); // this idle time already had its show
    EXPECT_EQ(out.take(), Calls {});
}

TEST_F(HostTest, TheLockEndsTheShowAndHoldsTheNextOffUntilTheUnlock)
{
    host.idled();
    clock.advance(1000);
    host.lockChanged(true);
    host.lockRequested(); // logind's signal after the locker's report
    EXPECT_EQ(out.take(), (Calls { "start", "end" })) << "ended once";
    host.showEnded();
    host.resumed(); // a key on the lock screen
    host.idled();
    host.setActive(true);
    EXPECT_EQ(out.take(), Calls {}) << "no show while the session is locked";
    EXPECT_TRUE(out.noted("idle, but the session is locked"));

    // The unlock counts as input, though the source has said nothing since.
    clock.advance(10'000);
    host.lockChanged(false);
    EXPECT_EQ(out.take(), Calls { "wake 3000" });
    clock.advance(3000);
    host.wake();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, AfterTheUnlockTheShowWaitsAWholeTimeout)
{
    host.lockChanged(true);
    host.lockChanged(true); // said again: nothing new
    host.idled();
    EXPECT_EQ(out.take(), Calls {});
    host.resumed(); // the password
    clock.advance(500);
    host.lockChanged(false);
    EXPECT_EQ(out.take(), Calls {}) << "not idle: nothing to wait for";
    clock.advance(2000);
    host.idled(); // the source's timeout counts from the last key, before the unlock
    EXPECT_EQ(out.take(), Calls { "wake 1000" });
    clock.advance(1000);
    host.wake();
    EXPECT_EQ(out.take(), Calls { "start" });
}

TEST_F(HostTest, TheLockSignalEndsARunningShow)
{
    host.lockRequested(); // no show: nothing to end
    EXPECT_EQ(out.take(), Calls {});
    host.idled();
    host.lockRequested();
    EXPECT_EQ(out.take(), (Calls { "start", "end" }));
    host.showEnded();
    EXPECT_FALSE(host.locked()) << "only the lock's report counts as locked";
    EXPECT_EQ(out.take(), Calls {});
}

TEST_F(HostTest, LockAfterAsksOnceTheShowHasRunThatLong)
{
    host.setLockAfter(milliseconds(10'000));
    host.idled();
    EXPECT_EQ(out.take(), (Calls { "start", "wake 10000" }));
    clock.advance(4000);
    host.wake(); // early
    EXPECT_EQ(out.take(), Calls { "wake 6000" });
    clock.advance(6000);
    host.wake();
    EXPECT_EQ(out.take(), (Calls { "lock", "wake 5000" }));
    EXPECT_TRUE(out.noted("asked logind's session c1 to lock"));
    host.lockRequested(); // logind's signal for the host's own request
    EXPECT_EQ(out.take(), Calls {}) << "the signal alone is no lock";
    clock.advance(2000);
    host.lockChanged(true);
    EXPECT_EQ(out.take(), Calls { "end" });
    clock.advance(3000);
    host.wake(); // the answer's time is up, but the lock came
    host.showEnded();
    EXPECT_EQ(out.take(), Calls {});
    EXPECT_FALSE(out.noted("no locker answered"));
}

TEST_F(HostTest, LockAfterGoesOnWithTheShowWhenNoLockerAnswers)
{
    host.setLockAfter(milliseconds(10'000));
    host.idled();
    clock.advance(10'000);
    host.wake();
    host.lockRequested();
    clock.advance(4999);
    host.wake();
    EXPECT_EQ(out.take(), (Calls { "start", "wake 10000", "lock", "wake 5000", "wake 1" }));
    clock.advance(1);
    host.wake();
    EXPECT_EQ(out.take(), Calls {});
    EXPECT_TRUE(out.noted("no locker answered within 5 s"));
    EXPECT_TRUE(host.showing());
    clock.advance(60'000);
    host.wake(); // asked once in a show
    EXPECT_EQ(out.take(), Calls {});
    host.lockRequested(); // another's request now
    EXPECT_EQ(out.take(), Calls { "end" });

    // The next show asks again.
    host.showEnded();
    host.resumed();
    host.idled();
    clock.advance(10'000);
    host.wake();
    EXPECT_EQ(out.take(), (Calls { "start", "wake 10000", "lock", "wake 5000" }));
}

TEST_F(HostTest, LockAfterWhereNobodyTakesTheRequest)
{
    out.locker.clear();
    host.setLockAfter(milliseconds(10'000));
    host.idled();
    clock.advance(10'000);
    host.wake();
    EXPECT_EQ(out.take(), (Calls { "start", "wake 10000", "lock" }));
    EXPECT_TRUE(out.noted("nobody in this session takes a request to lock"));
    EXPECT_TRUE(host.showing());
}

} // namespace
