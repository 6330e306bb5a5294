/*
 * Asks the session bus service to hold off blanking and keeps the cookie from its answer, which
 * release() hands back to end the inhibition. The request is asynchronous, so m_wanted records
 * whether it still stands when the answer arrives.
 */
#include "desktop/BlankerInhibit.h"

#include "process/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace desktop {

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";

} // namespace

BlankerInhibit::BlankerInhibit(QObject* parent)
    : QObject(parent)
{ }

void BlankerInhibit::inhibit()
{
    if (!process::sessionBusAvailable())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_wanted = true;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("TSUKIMI3") << QStringLiteral("ほしぞらｽｸﾘｰﾝｾｰﾊﾞｰ is showing");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<unsigned int> reply = *w;
        w->deleteLater();
        if (reply.isError())
            return; // no such service: the desktop has no blanker to hold off
        m_cookie = reply.value();
        // A release() that came before this answer found the cookie still 0 and sent nothing, so
        // the inhibition is given back here.
        if (!m_wanted)
            release();
    });
}

void BlankerInhibit::release()
{
    m_wanted = false;
    if (m_cookie == 0)
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Cleared before the call, so a second release() sends nothing. The call itself waits 500 ms
    // at most.
    m_cookie = 0;
    QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
}

} // namespace desktop
