// A stand-in for the desktop's screen locker on a private session bus: it
// owns org.freedesktop.ScreenSaver, as Plasma's locker does, and prints
// every call made on it ("Inhibit TSUKIMI3 ...", "Lock", "GetActive"), and
// the departure of a caller that holds an inhibitor. Lock locks it only
// with --locks-on-request. With --plasma it also keeps Plasma's power
// management (org.kde.Solid.PowerManagement.PolicyAgent) with one
// inhibition of the screen's idle actions. Commands on standard input, one
// a line, each answered "done COMMAND": "lock" and "unlock" (ActiveChanged),
// "inhibit" and "uninhibit" (the PolicyAgent's inhibition).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

using InhibitionList = QList<QPair<QString, QString>>;

} // namespace

class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(bool locksOnRequest)
        : m_locksOnRequest(locksOnRequest)
    {
        m_watcher.setConnection(QDBusConnection::sessionBus());
        m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [](const QString& name) { print("Gone " + name.toStdString()); });
    }

    void setLocked(bool locked)
    {
        m_active = locked;
        emit ActiveChanged(locked);
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        m_watcher.addWatchedService(message().service());
        print("Inhibit " + application.toStdString() + " " + reason.toStdString());
        return 42;
    }
    void UnInhibit(uint cookie) { print("UnInhibit " + std::to_string(cookie)); }
    void Lock()
    {
        print("Lock");
        if (m_locksOnRequest && !m_active)
            setLocked(true);
    }
    bool GetActive()
    {
        print("GetActive");
        return m_active;
    }
    bool SetActive(bool active)
    {
        print(std::string("SetActive ") + (active ? "true" : "false"));
        return false;
    }
    void SimulateUserActivity() { print("SimulateUserActivity"); }

signals:
    void ActiveChanged(bool active);

private:
    QDBusServiceWatcher m_watcher;
    bool m_locksOnRequest = false;
    bool m_active = false;
};

class PolicyAgent : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement.PolicyAgent")
public:
    void setInhibited(bool inhibited)
    {
        m_inhibited = inhibited;
        InhibitionList added;
        QStringList removed;
        if (inhibited)
            added.append({ QStringLiteral("firefox"), QStringLiteral("video-playing") });
        else
            removed.append(QStringLiteral("firefox"));
        emit InhibitionsChanged(added, removed);
    }

public slots:
    bool HasInhibition(uint types)
    {
        // The one inhibition is of the screen's idle actions.
        const bool answer = m_inhibited && (types & 4) != 0;
        print("HasInhibition " + std::to_string(types) + (answer ? " yes" : " no"));
        return answer;
    }

signals:
    // Plasma's a(ss): application and reason of each added one.
    void InhibitionsChanged(const QList<QPair<QString, QString>>& added, const QStringList& removed);

private:
    bool m_inhibited = false;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    qDBusRegisterMetaType<QPair<QString, QString>>();
    qDBusRegisterMetaType<InhibitionList>();
    FakeScreenSaver saver(args.contains(QStringLiteral("--locks-on-request")));
    PolicyAgent agent;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, exported)
        || !bus.registerObject(QStringLiteral("/ScreenSaver"), &saver, exported)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
        return 1;
    if (args.contains(QStringLiteral("--plasma"))
        && (!bus.registerObject(
                QStringLiteral("/org/kde/Solid/PowerManagement/PolicyAgent"), &agent, exported)
            || !bus.registerService(QStringLiteral("org.kde.Solid.PowerManagement.PolicyAgent"))))
        return 1;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            input.setEnabled(false);
            return;
        }
        if (command == "lock" || command == "unlock")
            saver.setLocked(command == "lock");
        else if (command == "inhibit" || command == "uninhibit")
            agent.setInhibited(command == "inhibit");
        print("done " + command);
    });
    print("Ready");
    return QCoreApplication::exec();
}

#include "fake_screensaver.moc"
