#pragma once

// Where the idle time comes from: the best source that the session offers,
// picked once at start. The Wayland protocols come first (on Xwayland the X
// server sees only the input of X clients), then GNOME's idle monitor (it
// notifies, on either window system), then the X server's own idle time.

#include <chrono>

namespace idle {

enum class Source { ExtIdleNotify, KdeIdle, MutterIdleMonitor, XScreenSaver, None };

// What the session offers; each adapter fills in its own.
struct Offers {
    bool extIdleNotify = false; // the compositor's ext_idle_notifier_v1
    bool kdeIdle = false; // the compositor's org_kde_kwin_idle
    bool mutterIdleMonitor = false;
    bool xScreenSaver = false; // the X server's MIT-SCREEN-SAVER extension
};

Source chooseSource(const Offers& offers);

// The source's name for the log line.
const char* sourceName(Source source);

// Told by a source when the session has been idle for the timeout, and when
// input comes after that.
class IdleListener {
public:
    virtual ~IdleListener() = default;
    virtual void idled() = 0;
    virtual void resumed() = 0;
};

// Which of the two a poll of the idle time shows, and when to poll next:
// for a source that does not notify. Never sooner than a second; while the
// session is active, when the timeout would be reached without input; while
// idle, every second, so that input is seen soon.
class IdlePoll {
public:
    enum class Event { None, Idled, Resumed };
    struct Step {
        Event event = Event::None;
        std::chrono::milliseconds next { 0 };
    };

    explicit IdlePoll(std::chrono::milliseconds timeout);
    // idleTime: the time since the last input, as the source reports it.
    Step observe(std::chrono::milliseconds idleTime);

private:
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_last { 0 };
    bool m_idle = false;
};

} // namespace idle
