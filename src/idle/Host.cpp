/*
 * Keeps the idle, spent and showing flags and lets consider() weigh them after events that could
 * make a show due. setActive(true) goes straight to start(), past idle time, hold and inhibitors.
 * Ending is only a request: m_showing stays true until showEnded() reports it.
 */
#include "idle/Host.h"

namespace idle {

using std::chrono::milliseconds;

Host::Host(const Clock& clock, Inhibition& inhibition, HostOutput& output, milliseconds timeout)
    : m_clock(clock)
    , m_inhibition(inhibition)
    , m_output(output)
    , m_timeout(timeout)
    , m_heldUntil(clock.now())
{ }

void Host::idled()
{
    m_idle = true;
    consider();
}

void Host::resumed()
{
    m_idle = false;
    m_spent = false;
}

void Host::showEnded()
{
    m_showing = false;
    consider();
}

void Host::inhibitionChanged()
{
    consider();
}

void Host::simulateActivity()
{
    // Set before endShow(), so that a showEnded() called from within it already meets the hold.
    m_heldUntil = m_clock.now() + m_timeout;
    m_spent = false;
    if (m_showing)
        m_output.endShow();
    consider();
}

void Host::setActive(bool active)
{
    if (active && !m_showing)
        start();
    else if (!active && m_showing)
        m_output.endShow();
}

void Host::wake()
{
    consider();
}

milliseconds Host::activeTime() const
{
    return m_showing ? m_clock.now() - m_startedAt : milliseconds(0);
}

void Host::consider()
{
    if (m_showing || !m_idle || m_spent)
        return;
    const milliseconds now = m_clock.now();
    // With a timeout of 300 s and activity simulated at 1000 s, idling at 1100 s asks for a wake
    // after 200 s.
    if (now < m_heldUntil) {
        m_output.wakeAfter(m_heldUntil - now);
        return;
    }
    if (m_inhibition.inhibited()) {
        m_output.note("idle, but an inhibitor holds the show off");
        return;
    }
    start();
}

void Host::start()
{
    m_showing = true;
    m_spent = true;
    m_startedAt = m_clock.now();
    m_output.startShow();
}

} // namespace idle
