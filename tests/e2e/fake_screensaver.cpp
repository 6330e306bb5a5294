// A stand-in for the desktop's blanker on a private session bus: answers the
// freedesktop screen-saver interface and prints every call, and the release
// of an inhibition when its caller leaves the bus.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <cstdio>

// Takes the screen saver's name on the session bus and turns what happens there into lines on
// standard output, which a test can read. main() prints "Ready" only after both the name and the
// object are registered, so a caller should wait for it. Inhibit also puts its caller under watch,
// and "Gone" follows when that caller leaves the bus. Lines are flushed at once, since output to a
// pipe is otherwise held back.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    FakeScreenSaver()
    {
        m_watcher.setConnection(QDBusConnection::sessionBus());
        m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [](const QString& name) {
            std::printf("Gone %s\n", qPrintable(name));
            std::fflush(stdout);
        });
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        // message() is valid only during a call that came over the bus; its service() is the
        // caller's own bus name.
        m_watcher.addWatchedService(message().service());
        std::printf("Inhibit %s %s\n", qPrintable(application), reason.toUtf8().constData());
        std::fflush(stdout);
        return 42;
    }
    void UnInhibit(uint cookie)
    {
        std::printf("UnInhibit %u\n", cookie);
        std::fflush(stdout);
    }

private:
    QDBusServiceWatcher m_watcher;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FakeScreenSaver saver;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))
        || !bus.registerObject(
            QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots))
        return 1;
    std::printf("Ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fake_screensaver.moc"
