#include "desktop/BlankerInhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <cstdlib>

namespace desktop {

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";

// Only a session bus that is already there: asking for one where none runs
// would have the bus library start a daemon of its own.
bool sessionBusAvailable()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime
        && QFileInfo(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus")).exists();
}

} // namespace

BlankerInhibit::BlankerInhibit(QObject* parent)
    : QObject(parent)
{ }

void BlankerInhibit::inhibit()
{
    if (!sessionBusAvailable())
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
    m_cookie = 0;
    QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
}

} // namespace desktop
