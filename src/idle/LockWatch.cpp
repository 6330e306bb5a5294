/*
 * Talks over D-Bus to whatever keeps the session's lock and passes what it hears to the Host.
 * open() has to come first: it stores the session's object path and whether the desktop's screen
 * saver can be asked. start() then subscribes to the chosen source and reports a lock that is
 * already on; from there the slots forward each change. requestLock() goes by what open() stored,
 * not by the source that was chosen. The method calls block the calling thread, each for at most
 * two seconds.
 */
#include "idle/LockWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QVariant>

namespace idle {

namespace {

const char* const kLogind = "org.freedesktop.login1";
const char* const kManagerPath = "/org/freedesktop/login1";
const char* const kManager = "org.freedesktop.login1.Manager";
const char* const kSession = "org.freedesktop.login1.Session";
const char* const kProperties = "org.freedesktop.DBus.Properties";

// The session's interface on the session bus: service, object, interface.
struct ScreenSaver {
    const char* service;
    const char* path;
    const char* interface;
};
const ScreenSaver kGnome { "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver" };
const ScreenSaver kDesktop { "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
    "org.freedesktop.ScreenSaver" };

QDBusMessage saverCall(const ScreenSaver& saver, const char* method)
{
    return QDBusMessage::createMethodCall(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
        QString::fromLatin1(saver.interface), QString::fromLatin1(method));
}

// The object of one of logind's sessions, or empty.
QString sessionBy(QDBusConnection& system, const char* method, const QVariant& argument)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kLogind),
        QString::fromLatin1(kManagerPath), QString::fromLatin1(kManager), QString::fromLatin1(method));
    call << argument;
    // An error reply and a timeout both make the reply invalid and so give an empty path, which
    // findSession() takes as the sign to try its next way.
    const QDBusReply<QDBusObjectPath> reply = system.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value().path() : QString();
}

// The caller's session: the one its environment names, else logind's
// "auto" (the caller's own, or for a host started as a user service outside
// every session, the user's graphical one), else the one of its process.
QString findSession()
{
    QDBusConnection system = QDBusConnection::systemBus();
    if (!system.isConnected())
        return {};
    // An id that logind does not know is no dead end: the empty result leads on to "auto".
    const QByteArray id = qgetenv("XDG_SESSION_ID");
    QString session;
    if (!id.isEmpty())
        session = sessionBy(system, "GetSession", QString::fromUtf8(id));
    if (session.isEmpty())
        session = sessionBy(system, "GetSession", QStringLiteral("auto"));
    // The method takes a 32-bit unsigned number, and D-Bus matches argument types exactly.
    // applicationPid() returns a 64-bit value, which would be sent as another type without the
    // cast.
    if (session.isEmpty())
        session = sessionBy(system, "GetSessionByPID",
            QVariant::fromValue(static_cast<uint>(QCoreApplication::applicationPid())));
    return session;
}

} // namespace

LockWatch::LockWatch(QObject* parent)
    : QObject(parent)
{ }

LockOffers LockWatch::open(const BusView* sessionBus, bool desktopScreenSaver)
{
    m_session = findSession();
    // Kept for requestLock(), which may fall back on the desktop's screen saver even when logind
    // is the source being watched.
    m_desktopScreenSaver = sessionBus && desktopScreenSaver;
    LockOffers offers;
    offers.logindSession = !m_session.isEmpty();
    offers.gnomeScreenSaver = sessionBus && sessionBus->hasOwner(kGnome.service);
    offers.desktopScreenSaver = m_desktopScreenSaver;
    return offers;
}

void LockWatch::start(LockSource source, Host& host)
{
    // Set before the subscriptions, because the slots drop what they hear while it is null. Only
    // the address is kept, so the host must outlive the signals.
    m_host = &host;
    if (source == LockSource::Logind) {
        QDBusConnection system = QDBusConnection::systemBus();
        // Subscribing comes before reading the present state, so that a change between the two is
        // not lost. If the same state then arrives both ways, Host::lockChanged() ignores the
        // second report.
        system.connect(QString::fromLatin1(kLogind), m_session, QString::fromLatin1(kSession),
            QStringLiteral("Lock"), this, SLOT(logindLock()));
        system.connect(QString::fromLatin1(kLogind), m_session, QString::fromLatin1(kProperties),
            QStringLiteral("PropertiesChanged"), this,
            SLOT(logindChanged(QString, QVariantMap, QStringList)));
        // Only a lock needs reporting here, since the host starts out as unlocked.
        if (lockedHint())
            host.lockChanged(true);
        return;
    }
    if (source != LockSource::GnomeScreenSaver && source != LockSource::DesktopScreenSaver)
        return;
    const ScreenSaver& saver = source == LockSource::GnomeScreenSaver ? kGnome : kDesktop;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(QString::fromLatin1(saver.service), QString::fromLatin1(saver.path),
        QString::fromLatin1(saver.interface), QStringLiteral("ActiveChanged"), this,
        SLOT(activeChanged(bool)));
    // Read after the subscription for the same reason as with logind. A call that fails reports
    // nothing and leaves the host unlocked.
    const QDBusReply<bool> active = bus.call(saverCall(saver, "GetActive"), QDBus::Block, 2000);
    if (active.isValid() && active.value())
        host.lockChanged(true);
}

std::string LockWatch::requestLock()
{
    if (!m_session.isEmpty()) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kLogind), m_session, QString::fromLatin1(kSession), QStringLiteral("Lock"));
        const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
        // A reply means only that the request was taken, not that the session is locked; the host
        // waits for the lock to be reported. An error or a timeout falls through to the desktop's
        // screen saver.
        if (reply.type() == QDBusMessage::ReplyMessage)
            return "logind's session " + m_session.toStdString();
    }
    if (m_desktopScreenSaver) {
        const QDBusMessage reply
            = QDBusConnection::sessionBus().call(saverCall(kDesktop, "Lock"), QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return "the desktop's org.freedesktop.ScreenSaver";
    }
    return {};
}

void LockWatch::logindLock()
{
    if (m_host)
        m_host->lockRequested();
}

void LockWatch::logindChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    // PropertiesChanged is one signal for all interfaces of the object, so its first argument has
    // to be checked.
    if (!m_host || interface != QLatin1String(kSession))
        return;
    // The signal carries new values in changed, but only names in invalidated. A hint that is
    // merely named there has to be fetched again; one in neither says nothing about the lock.
    const auto hint = changed.find(QStringLiteral("LockedHint"));
    if (hint != changed.end())
        m_host->lockChanged(hint->toBool());
    else if (invalidated.contains(QStringLiteral("LockedHint")))
        m_host->lockChanged(lockedHint());
}

void LockWatch::activeChanged(bool active)
{
    if (m_host)
        m_host->lockChanged(active);
}

bool LockWatch::lockedHint() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kLogind), m_session, QString::fromLatin1(kProperties), QStringLiteral("Get"));
    call << QString::fromLatin1(kSession) << QStringLiteral("LockedHint");
    // Get wraps the property's value in a variant, which is why the bool is unpacked in two steps.
    // A read that fails counts as not locked.
    const QDBusReply<QDBusVariant> reply = QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

} // namespace idle
