// A stand-in for logind on a private system bus (DBUS_SYSTEM_BUS_ADDRESS):
// the manager finds one session, c1, for any caller, and the session
// answers Lock and Unlock as logind does, with its signal, and keeps a
// LockedHint. Every call is printed on standard output. Commands on
// standard input, one a line, each answered "done COMMAND": "lock" (the
// desktop's locker reports its lock: LockedHint true, and logind's Lock
// signal), "unlock" (LockedHint false, and Unlock), "signal-lock" (only the
// Lock signal, as when somebody runs "loginctl lock-session").

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

void emitSignal(const char* name)
{
    QDBusConnection::systemBus().send(
        QDBusMessage::createSignal(kSessionPath, kSessionInterface, QString::fromLatin1(name)));
}

} // namespace

class Manager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public slots:
    QDBusObjectPath GetSession(const QString& id)
    {
        print("GetSession " + id.toStdString());
        if (id != QLatin1String("c1") && id != QLatin1String("auto"))
            sendErrorReply(
                QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("No session"));
        return QDBusObjectPath(kSessionPath);
    }
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        print("GetSessionByPID " + std::to_string(pid));
        return QDBusObjectPath(kSessionPath);
    }
};

class Session : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    QString id() const { return QStringLiteral("c1"); }
    bool lockedHint() const { return m_locked; }

    void setLockedHint(bool locked)
    {
        m_locked = locked;
        QDBusMessage changed = QDBusMessage::createSignal(kSessionPath,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        changed << kSessionInterface << QVariantMap { { QStringLiteral("LockedHint"), locked } }
                << QStringList();
        QDBusConnection::systemBus().send(changed);
    }

public slots:
    // logind only passes the request on to the session's locker.
    void Lock()
    {
        print("Lock");
        emitSignal("Lock");
    }
    void Unlock()
    {
        print("Unlock");
        emitSignal("Unlock");
    }

private:
    bool m_locked = false;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    Manager manager;
    Session session;
    if (!bus.registerObject(
            QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots)
        || !bus.registerObject(
            kSessionPath, &session, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return 1;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            QCoreApplication::quit();
            return;
        }
        if (command == "lock" || command == "unlock")
            session.setLockedHint(command == "lock");
        if (command == "lock" || command == "signal-lock")
            emitSignal("Lock");
        else if (command == "unlock")
            emitSignal("Unlock");
        print("done " + command);
    });
    print("Ready");
    return QCoreApplication::exec();
}

#include "fake_logind.moc"
