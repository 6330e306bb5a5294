/*
 * Decides when a show starts and ends from a few flags that the event methods set. Most events
 * lead to consider(), which checks every condition before start(); setActive() goes to start()
 * directly and heeds only the lock. end() merely asks for the end: m_showing stays true until
 * showEnded() reports it. The output holds one pending wake, used for the hold before a show and
 * for the --lock-after steps during one, and wake() tells the two apart by m_showing.
 */
#include "idle/Host.h"

#include "idle/Lock.h"

namespace idle {

using std::chrono::milliseconds;

namespace {

std::string secondsText(milliseconds time)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(time).count()) + " s";
}

} // namespace

// A hold that ends at the present moment is no hold, so the first idled() can start a show at
// once.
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

// m_spent is left alone, so consider() starts another show only if input, simulated activity or an
// unlock cleared it while this one ran.
void Host::showEnded()
{
    m_showing = false;
    m_ending = false;
    m_lockAsk = LockAsk::Done;
    consider();
}

void Host::inhibitionChanged()
{
    consider();
}

void Host::simulateActivity()
{
    // With a timeout of 300 s, activity at 1000 s holds the show off until 1300 s. If a show is
    // still running, consider() below returns at once; when showEnded() comes at 1002 s, it asks
    // for a wake 298 s later.
    m_heldUntil = m_clock.now() + m_timeout;
    m_spent = false;
    if (m_showing)
        end("");
    consider();
}

void Host::setActive(bool active)
{
    if (active && !m_showing && m_locked)
        m_output.note("asked for a show, but the session is locked: no show");
    else if (active && !m_showing)
        start();
    else if (!active && m_showing)
        end("");
}

void Host::lockChanged(bool locked)
{
    // A source may report the same state twice; without this return, a repeated "unlocked" would
    // push the hold further out.
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (locked) {
        m_output.note("the session is locked: no show until it is unlocked");
        if (m_showing)
            end("the show ends with the lock");
        return;
    }
    // The unlock is input: the next show comes a whole timeout later.
    m_heldUntil = m_clock.now() + m_timeout;
    m_spent = false;
    m_output.note("the session is unlocked: idle time counts from zero");
    consider();
}

void Host::lockRequested()
{
    // A request that the host made itself ends the show only once the lock
    // is reported: logind sends the signal whether or not a locker listens.
    if (!m_showing || m_ending || m_lockAsk == LockAsk::Asked)
        return;
    end("the session was asked to lock: the show ends");
}

void Host::wake()
{
    if (m_showing)
        lockStep();
    else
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
    if (m_locked) {
        m_output.note("idle, but the session is locked: no show");
        return;
    }
    const milliseconds now = m_clock.now();
    if (now < m_heldUntil) {
        m_output.wakeAfter(m_heldUntil - now);
        return;
    }
    // Asked last, since the answer may need a call to another process. No wake is set when the
    // show is held off: the next try comes with inhibitionChanged() or another event.
    if (m_inhibition.inhibited()) {
        m_output.note("idle, but an inhibitor holds the show off");
        return;
    }
    start();
}

void Host::start()
{
    m_showing = true;
    m_ending = false;
    m_spent = true;
    m_startedAt = m_clock.now();
    m_output.startShow();
    // Done makes lockStep() do nothing, so a wake left over from an earlier hold has no effect on
    // a show without --lock-after.
    m_lockAsk = m_lockAfter ? LockAsk::Waiting : LockAsk::Done;
    if (m_lockAfter)
        m_output.wakeAfter(*m_lockAfter);
}

void Host::end(const std::string& why)
{
    if (m_ending)
        return;
    m_ending = true;
    if (!why.empty())
        m_output.note(why);
    m_lockAsk = LockAsk::Done;
    m_output.endShow();
}

// With --lock-after: once the show has run that long, ask for the lock, and
// give the locker kLockAnswerTime to report it.
void Host::lockStep()
{
    const milliseconds now = m_clock.now();
    if (m_lockAsk == LockAsk::Waiting) {
        // An early wake only asks for the remainder: for a show started at 100 s with 60 s to run,
        // a wake at 150 s asks for 10 s more.
        const milliseconds due = m_startedAt + *m_lockAfter;
        if (now < due) {
            m_output.wakeAfter(due - now);
            return;
        }
        const std::string asked = m_output.requestLock();
        if (asked.empty()) {
            m_output.note("the show has run " + secondsText(*m_lockAfter)
                + ", but nobody in this session takes a request to lock: the show goes on");
            m_lockAsk = LockAsk::Done;
            return;
        }
        m_output.note("the show has run " + secondsText(*m_lockAfter) + ": asked " + asked + " to lock");
        m_lockAsk = LockAsk::Asked;
        m_lockAskedAt = now;
        m_output.wakeAfter(kLockAnswerTime);
    } else if (m_lockAsk == LockAsk::Asked) {
        const milliseconds due = m_lockAskedAt + kLockAnswerTime;
        if (now < due) {
            m_output.wakeAfter(due - now);
            return;
        }
        // A lock reported in time ends the show through lockChanged() and sets Done, so this point
        // means that none was reported.
        m_output.note("no locker answered within " + secondsText(kLockAnswerTime)
            + ": the session is not locked, and the show goes on");
        m_lockAsk = LockAsk::Done;
    }
}

} // namespace idle
