#pragma once

// The host's decisions: when a show starts and when it is ended. It hears
// the idle source, the show's process, the inhibitors, the session's lock
// and the callers of the screen-saver interface, and tells its output what
// to do. Plain C++ with a clock passed in, so that a test drives it through
// an afternoon at once.
//
// A show starts when the session has been idle for the timeout, nothing
// inhibits it, the session is not locked, no show runs, and no show has run
// yet in this idle time: a show that ends while the session still seems idle
// (it crashed, or a caller ended it) is not started again until input has
// come and the session has been idle again. The lock ends a running show;
// after the unlock, idle time counts from zero.

#include "idle/Inhibitors.h"
#include "idle/Sources.h"

#include <chrono>
#include <optional>
#include <string>

namespace idle {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::milliseconds now() const = 0; // steady: only differences count
};

class HostOutput {
public:
    virtual ~HostOutput() = default;
    virtual void startShow() = 0;
    virtual void endShow() = 0;
    // Host::wake() is to be called after this long (a later call replaces it).
    virtual void wakeAfter(std::chrono::milliseconds delay) = 0;
    virtual void note(const std::string& line) = 0;
    // Asks the session to lock; whom it asked ("logind's session 2"), or
    // empty when nobody in the session takes the request.
    virtual std::string requestLock() = 0;
};

class Host : public IdleListener {
public:
    Host(const Clock& clock, Inhibition& inhibition, HostOutput& output, std::chrono::milliseconds timeout);

    // Once a show has run this long, the host asks the session to lock.
    void setLockAfter(std::chrono::milliseconds lockAfter) { m_lockAfter = lockAfter; }

    void idled() override;
    void resumed() override;
    // The show's process has ended, however it ended.
    void showEnded();
    // An inhibitor came or went.
    void inhibitionChanged();
    // A caller's SimulateUserActivity: counts as input; ends a running show.
    void simulateActivity();
    // A caller's SetActive: true starts a show now, false ends it.
    void setActive(bool active);
    // The session's lock as its source reports it.
    void lockChanged(bool locked);
    // logind's Lock signal: somebody asked the session to lock.
    void lockRequested();
    void wake();

    bool showing() const { return m_showing; }
    bool locked() const { return m_locked; }
    // How long the running show has run; 0 when none runs.
    std::chrono::milliseconds activeTime() const;

private:
    // Where the running show stands with --lock-after.
    enum class LockAsk { Waiting, Asked, Done };

    void consider();
    void start();
    void end(const std::string& why);
    void lockStep();

    const Clock& m_clock;
    Inhibition& m_inhibition;
    HostOutput& m_output;
    std::chrono::milliseconds m_timeout;
    std::optional<std::chrono::milliseconds> m_lockAfter;
    bool m_idle = false; // as the source last said
    bool m_spent = false; // a show has run in this idle time
    bool m_showing = false; // asked to start, not yet ended
    bool m_ending = false; // the running show was asked to end
    bool m_locked = false; // as the lock's source last said
    // Simulated activity or an unlock holds the show off until then.
    std::chrono::milliseconds m_heldUntil { 0 };
    std::chrono::milliseconds m_startedAt { 0 };
    LockAsk m_lockAsk = LockAsk::Done;
    std::chrono::milliseconds m_lockAskedAt { 0 };
};

} // namespace idle
