#pragma once

// The host's decisions: when a show starts and when it is ended. It hears
// the idle source, the show's process, the inhibitors and the callers of the
// screen-saver interface, and tells its output what to do. Plain C++ with a
// clock passed in, so that a test drives it through an afternoon at once.
//
// A show starts when the session has been idle for the timeout, nothing
// inhibits it, no show runs, and no show has run yet in this idle time: a
// show that ends while the session still seems idle (it crashed, or a caller
// ended it) is not started again until input has come and the session has
// been idle again.

#include "idle/Inhibitors.h"
#include "idle/Sources.h"

#include <chrono>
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
};

class Host : public IdleListener {
public:
    Host(const Clock& clock, Inhibition& inhibition, HostOutput& output, std::chrono::milliseconds timeout);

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
    void wake();

    bool showing() const { return m_showing; }
    // How long the running show has run; 0 when none runs.
    std::chrono::milliseconds activeTime() const;

private:
    void consider();
    void start();

    const Clock& m_clock;
    Inhibition& m_inhibition;
    HostOutput& m_output;
    std::chrono::milliseconds m_timeout;
    bool m_idle = false; // as the source last said
    bool m_spent = false; // a show has run in this idle time
    bool m_showing = false; // asked to start, not yet ended
    std::chrono::milliseconds m_heldUntil { 0 }; // simulated activity holds the show off until then
    std::chrono::milliseconds m_startedAt { 0 };
};

} // namespace idle
