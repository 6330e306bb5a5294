/*
 * Asks Plasma's power management over the session bus whether something inhibits the screen's idle
 * actions, and passes its change signal on as changed(). Each inhibited() call fetches the answer
 * anew and nothing is cached, so the signal is only a cue to ask again.
 */
#include "idle/PlasmaInhibition.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>

namespace idle {

namespace {

// Service, object and interface all bear the one name.
const char* const kService = "org.kde.Solid.PowerManagement.PolicyAgent";
const char* const kPath = "/org/kde/Solid/PowerManagement/PolicyAgent";

} // namespace

PlasmaInhibition::PlasmaInhibition(QObject* parent)
    : QObject(parent)
{ }

void PlasmaInhibition::watch()
{
    // The slot takes no arguments, so whatever the signal carries is dropped.
    QDBusConnection::sessionBus().connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
        QString::fromLatin1(kService), QStringLiteral("InhibitionsChanged"), this,
        SLOT(inhibitionsChanged()));
}

bool PlasmaInhibition::inhibited()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
        QString::fromLatin1(kPath), QString::fromLatin1(kService), QStringLiteral("HasInhibition"));
    call << kPlasmaChangeScreenSettings;
    // Blocks the calling thread for at most 1000 ms; an error or a timeout makes the reply
    // invalid.
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
    return reply.isValid() && reply.value();
}

void PlasmaInhibition::inhibitionsChanged()
{
    emit changed();
}

} // namespace idle
