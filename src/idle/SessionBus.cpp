#include "idle/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QString>
#include <cstdlib>

namespace idle {

bool sessionBusAvailable()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime
        && QFileInfo(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus")).exists();
}

SessionBus::SessionBus()
    : m_connected(sessionBusAvailable() && QDBusConnection::sessionBus().isConnected())
{ }

bool SessionBus::hasOwner(std::string_view name) const
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return m_connected && bus
        && bus->isServiceRegistered(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
               .value();
}

} // namespace idle
