/*
 * Sets a property of the shell over the session bus to close its overview, and watches the same
 * property to learn when it opens again. leave() stores the callback and subscribes before it
 * sends; propertiesChanged() later filters the signals and runs the callback.
 */
#include "desktop/ShellOverview.h"

#include "process/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace desktop {

namespace {

const char* const kShell = "org.gnome.Shell";
const char* const kPath = "/org/gnome/Shell";
const char* const kProperties = "org.freedesktop.DBus.Properties";
const char* const kOverviewActive = "OverviewActive";

} // namespace

ShellOverview::ShellOverview(QObject* parent)
    : QObject(parent)
{ }

void ShellOverview::leave(std::function<void()> opened)
{
    // Without a bus the callback is dropped and will not be called.
    if (!process::sessionBusAvailable())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The watch first: the overview's opening after the request is seen.
    m_opened = std::move(opened);
    bus.connect(QString::fromLatin1(kShell), QString::fromLatin1(kPath), QString::fromLatin1(kProperties),
        QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage set = QDBusMessage::createMethodCall(QString::fromLatin1(kShell), QString::fromLatin1(kPath),
        QString::fromLatin1(kProperties), QStringLiteral("Set"));
    // Set has the signature ssv: a bare bool would go out as b, so it is wrapped in a variant.
    set << QString::fromLatin1(kShell) << QString::fromLatin1(kOverviewActive)
        << QVariant::fromValue(QDBusVariant(false));
    // Nothing is started for it: without a shell the bus answers with an
    // error, which nobody reads.
    set.setAutoStartService(false);
    bus.send(set);
}

void ShellOverview::propertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // The signal's first argument names the interface whose properties changed; calling an empty
    // std::function would throw.
    if (interface != QLatin1String(kShell) || !m_opened)
        return;
    const auto active = changed.find(QString::fromLatin1(kOverviewActive));
    // A change to false, such as the one leave() asks for, is passed over.
    if (active != changed.end() && active->toBool())
        m_opened();
}

} // namespace desktop
