// A stand-in for GNOME on a private session bus: the idle monitor of
// org.gnome.Mutter.IdleMonitor, the session manager's inhibitors, GNOME's
// own org.gnome.ScreenSaver, and the owner of org.freedesktop.ScreenSaver.
// Driven by one command a line on standard input: "idle" fires the idle
// watches, "active" the watches for input, "inhibit" and "uninhibit" set the
// idle inhibitor, "lock" and "unlock" GNOME's screen shield. Every call and
// command is printed on standard output.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <string>

namespace {

// Exports three objects on the session bus and turns lines of input into their signals. main
// registers the objects before the names, so a client that sees a name finds its object in place,
// and prints "Ready" after both. From then on one event loop serves bus calls and input alike, so
// the watches and the inhibited flag need no lock. Output is flushed line by line, since a pipe
// would otherwise hold it back from a waiting reader.
void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

class IdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    void fireIdle()
    {
        // Idle watches stay after they fire, so each "idle" command reports them again; the
        // interval is stored but plays no part.
        for (const auto& [id, interval] : m_idle)
            emit WatchFired(id);
    }
    void fireActive()
    {
        // Watches for input fire once. The set is emptied before the first signal, so the loop
        // walks its own copy and a watch added meanwhile waits for the next "active".
        const std::set<uint> fired = std::exchange(m_active, {});
        for (uint id : fired)
            emit WatchFired(id);
    }

public slots:
    uint AddIdleWatch(qulonglong interval)
    {
        print("AddIdleWatch " + std::to_string(interval));
        // Both kinds of watch draw ids from one counter, starting at 1, so an id names a single
        // watch across the two containers.
        m_idle[++m_next] = interval;
        return m_next;
    }
    uint AddUserActiveWatch()
    {
        print("AddUserActiveWatch");
        m_active.insert(++m_next);
        return m_next;
    }
    void RemoveWatch(uint id)
    {
        print("RemoveWatch " + std::to_string(id));
        // The id does not tell its kind, so both are tried; erasing an absent id does nothing.
        m_idle.erase(id);
        m_active.erase(id);
    }
    qulonglong GetIdletime() { return 0; }

signals:
    void WatchFired(uint id);

private:
    std::map<uint, qulonglong> m_idle;
    std::set<uint> m_active;
    uint m_next = 0;
};

class SessionManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")
public:
    void setInhibited(bool inhibited)
    {
        // Set before the signal goes out, so a client that reacts by calling IsInhibited gets the
        // new state.
        m_inhibited = inhibited;
        const QDBusObjectPath inhibitor(QStringLiteral("/org/gnome/SessionManager/Inhibitor1"));
        if (inhibited)
            emit InhibitorAdded(inhibitor);
        else
            emit InhibitorRemoved(inhibitor);
    }

public slots:
    bool IsInhibited(uint flags)
    {
        // Only a query with the bit 8 set can get a yes: while inhibited, 8 and 12 do, 4 does not.
        const bool answer = m_inhibited && (flags & 8) != 0;
        print("IsInhibited " + std::to_string(flags) + (answer ? " yes" : " no"));
        return answer;
    }

signals:
    void InhibitorAdded(const QDBusObjectPath& inhibitor);
    void InhibitorRemoved(const QDBusObjectPath& inhibitor);

private:
    bool m_inhibited = false;
};

// GNOME's screen shield, down over the session while it is locked.
class GnomeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")
public:
    void setActive(bool active)
    {
        m_active = active;
        emit ActiveChanged(active);
    }

public slots:
    bool GetActive()
    {
        print("GetActive");
        return m_active;
    }

signals:
    void ActiveChanged(bool active);

private:
    bool m_active = false;
};

// The name's owner on GNOME: a proxy that passes inhibitors on to the
// session manager. Whoever calls it is printed.
class ScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString& application, const QString&)
    {
        print("ScreenSaver.Inhibit " + application.toStdString());
        return 7;
    }
    void UnInhibit(uint) { }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<QDBusObjectPath>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    IdleMonitor monitor;
    SessionManager manager;
    ScreenSaver saver;
    GnomeScreenSaver shield;
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    if (!bus.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor, exported)
        || !bus.registerObject(QStringLiteral("/org/gnome/SessionManager"), &manager, exported)
        || !bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, exported)
        || !bus.registerObject(QStringLiteral("/org/gnome/ScreenSaver"), &shield, exported)
        || !bus.registerService(QStringLiteral("org.gnome.ScreenSaver"))
        || !bus.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"))
        || !bus.registerService(QStringLiteral("org.gnome.SessionManager"))
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
        return 1;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            QCoreApplication::quit();
            return;
        }
        if (command == "idle")
            monitor.fireIdle();
        else if (command == "active")
            monitor.fireActive();
        else if (command == "inhibit" || command == "uninhibit")
            manager.setInhibited(command == "inhibit");
        else if (command == "lock" || command == "unlock")
            shield.setActive(command == "lock");
        print("done " + command);
    });
    print("Ready");
    return QCoreApplication::exec();
}

#include "fake_gnome.moc"
