/*
 * Ranks the idle sources and turns polled idle times into idled and resumed events. IdlePoll
 * remembers the last reading and the state it reported, so a long idle spell gives one Idled, not
 * one for each poll.
 */
#include "idle/Sources.h"

#include <algorithm>

namespace idle {

using std::chrono::milliseconds;

Source chooseSource(const Offers& offers)
{
    if (offers.extIdleNotify)
        return Source::ExtIdleNotify;
    if (offers.kdeIdle)
        return Source::KdeIdle;
    if (offers.mutterIdleMonitor)
        return Source::MutterIdleMonitor;
    if (offers.xScreenSaver)
        return Source::XScreenSaver;
    return Source::None;
}

const char* sourceName(Source source)
{
    switch (source) {
    case Source::ExtIdleNotify:
        return "the compositor's ext-idle-notify-v1";
    case Source::KdeIdle:
        return "the compositor's org_kde_kwin_idle";
    case Source::MutterIdleMonitor:
        return "GNOME's org.gnome.Mutter.IdleMonitor";
    case Source::XScreenSaver:
        return "the X server's XScreenSaver extension, polled";
    case Source::None:
        break;
    }
    return "nothing";
}

IdlePoll::IdlePoll(milliseconds timeout)
    : m_timeout(timeout)
{ }

IdlePoll::Step IdlePoll::observe(milliseconds idleTime)
{
    constexpr milliseconds kSecond { 1000 };
    Step step;
    // An idle time shorter than the last one seen: input came in between.
    const bool input = idleTime < m_last;
    m_last = idleTime;
    // After 305000 ms, a reading of 400 ms gives Resumed. A reading that dropped but is still past
    // the timeout also gives Resumed now, and Idled at the next poll if no input follows.
    if (m_idle && input) {
        m_idle = false;
        step.event = Event::Resumed;
    } else if (!m_idle && idleTime >= m_timeout) {
        m_idle = true;
        step.event = Event::Idled;
    }
    // With a timeout of 300 s, a reading of 120 s plans the next poll in 180 s; 299.5 s would
    // leave half a second, which is raised to one.
    step.next = m_idle ? kSecond : std::max(kSecond, m_timeout - idleTime);
    return step;
}

} // namespace idle
