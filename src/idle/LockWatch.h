#pragma once

// The session's lock as the host hears it, from the source it picked
// (idle/Lock.h), and the request to lock for --lock-after. logind is on the
// system bus (at DBUS_SYSTEM_BUS_ADDRESS where that is set), the desktops'
// interfaces on the session bus. QtDBus is private: no header here
// includes it.

#include "idle/Host.h"
#include "idle/Lock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <string>

namespace idle {

class LockWatch : public QObject {
    Q_OBJECT
public:
    explicit LockWatch(QObject* parent = nullptr);

    // Looks for the caller's session in logind and says what the session
    // offers. sessionBus: null without one; desktopScreenSaver: another
    // program owns org.freedesktop.ScreenSaver there.
    LockOffers open(const BusView* sessionBus, bool desktopScreenSaver);
    // logind's object of the session, for the log; empty when none.
    std::string session() const { return m_session.toStdString(); }

    // Tells the host the lock as it is now, then as it changes.
    void start(LockSource source, Host& host);

    // logind's Session.Lock, else the desktop's org.freedesktop.ScreenSaver
    // Lock: whom it asked, or empty when neither took the request.
    std::string requestLock();

private slots:
    void logindLock();
    void logindChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void activeChanged(bool active);

private:
    bool lockedHint() const;

    Host* m_host = nullptr;
    QString m_session;
    bool m_desktopScreenSaver = false;
};

} // namespace idle
