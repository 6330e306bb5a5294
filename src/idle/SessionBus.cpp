/*
 * Answers who owns a name on the session bus; the connection is tested once, in the constructor,
 * and later queries rely on that result.
 */
#include "idle/SessionBus.h"

#include "process/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QString>

namespace idle {

SessionBus::SessionBus()
    : m_connected(process::sessionBusAvailable() && QDBusConnection::sessionBus().isConnected())
{ }

bool SessionBus::hasOwner(std::string_view name) const
{
    // A null interface, like a failed connection, reads as no owner.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return m_connected && bus
        && bus->isServiceRegistered(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
               .value();
}

} // namespace idle
