/*
 * Asks the session manager over the session bus whether idling is inhibited, anew on each call,
 * and passes its two inhibitor signals on as one changed(). That signal carries no state, so a
 * listener has to call inhibited() to learn the answer.
 */
#include "idle/GnomeInhibition.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>

namespace idle {

namespace {

const char* const kService = "org.gnome.SessionManager";
const char* const kPath = "/org/gnome/SessionManager";
const char* const kInterface = "org.gnome.SessionManager";

} // namespace

GnomeInhibition::GnomeInhibition(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const char* signal : { "InhibitorAdded", "InhibitorRemoved" })
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
            QString::fromLatin1(kInterface), QString::fromLatin1(signal), this, SLOT(inhibitorChanged()));
}

bool GnomeInhibition::inhibited()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
        QString::fromLatin1(kPath), QString::fromLatin1(kInterface), QStringLiteral("IsInhibited"));
    call << kGnomeInhibitIdle;
    // Blocks the calling thread for up to 1000 ms; a timeout gives an invalid reply, which counts
    // as not inhibited.
    const QDBusReply<bool> reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 1000);
    return reply.isValid() && reply.value();
}

void GnomeInhibition::inhibitorChanged()
{
    emit changed();
}

} // namespace idle
