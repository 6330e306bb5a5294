#include "idle/MutterIdle.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>

namespace idle {

namespace {

const char* const kService = "org.gnome.Mutter.IdleMonitor";
const char* const kPath = "/org/gnome/Mutter/IdleMonitor/Core";
const char* const kInterface = "org.gnome.Mutter.IdleMonitor";

QDBusMessage monitorCall(const char* method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method));
}

// A watch's id, or 0 when the call failed.
uint watchId(const QDBusMessage& call)
{
    const QDBusReply<uint> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value() : 0;
}

} // namespace

MutterIdle::MutterIdle(QObject* parent)
    : QObject(parent)
{ }

MutterIdle::~MutterIdle()
{
    for (uint id : { m_idleWatch, m_activeWatch }) {
        if (id == 0)
            continue;
        QDBusMessage call = monitorCall("RemoveWatch");
        call << id;
        QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    }
}

bool MutterIdle::start(std::chrono::milliseconds timeout, IdleListener& listener)
{
    m_listener = &listener;
    // Listening before the watch exists, so that none of its signals is missed.
    QDBusConnection::sessionBus().connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kInterface), QStringLiteral("WatchFired"), this, SLOT(watchFired(uint)));
    QDBusMessage call = monitorCall("AddIdleWatch");
    call << static_cast<qulonglong>(timeout.count());
    m_idleWatch = watchId(call);
    return m_idleWatch != 0;
}

void MutterIdle::watchFired(uint id)
{
    if (id == 0)
        return;
    if (id == m_idleWatch) {
        // A watch for input fires once and is gone: one for each idle time.
        m_activeWatch = watchId(monitorCall("AddUserActiveWatch"));
        m_listener->idled();
    } else if (id == m_activeWatch) {
        m_activeWatch = 0;
        m_listener->resumed();
    }
}

} // namespace idle
