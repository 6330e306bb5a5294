/*
 * Looks at the environment's address first, then for the bus entry in the runtime folder; an empty
 * variable counts as unset.
 */
#include "process/SessionBus.h"

#include <QFileInfo>
#include <QString>
#include <cstdlib>

namespace process {

bool sessionBusAvailable()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime
        && QFileInfo(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus")).exists();
}

} // namespace process
