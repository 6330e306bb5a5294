#include "desktop/ShellOverview.h"

#include "process/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>
#include <QVariant>

namespace desktop {

void leaveOverview()
{
    if (!process::sessionBusAvailable())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    const QString shell = QStringLiteral("org.gnome.Shell");
    QDBusMessage set = QDBusMessage::createMethodCall(shell, QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << shell << QStringLiteral("OverviewActive") << QVariant::fromValue(QDBusVariant(false));
    // Nothing is started for it: without a shell the bus answers with an
    // error, which nobody reads.
    set.setAutoStartService(false);
    bus.send(set);
}

} // namespace desktop
