// A user at a GNOME Shell desktop, and the eyes that watch it, on the
// shell's private session bus. GNOME Shell gives screenshots and its list of
// windows only to callers it knows by a well-known name, so this owns those
// names (org.gnome.Screenshot, and the desktop portal's backend for the
// windows); keys go through mutter's remote-desktop interface, whose session
// is there for the program's whole life, as a keyboard would be.
//
// Reads one command a line on standard input; every answer is zero or more
// lines of data, then "ok" or "error ...":
//   key KEYSYM             press and release the key (hexadecimal keysym)
//   shot FILE              the whole screen into FILE (PNG)
//   pixel X Y              the screen's pixel at X,Y as "R G B"
//   windows                a line for each window: focused (1/0), hidden
//                          (1/0), width, height, application id, title
//   overview [0|1]         whether the overview is open ("1"/"0"); with an
//                          argument, opens or leaves it first
// A file written for "pixel" goes into the folder named by the first
// argument, which the shell must be able to write.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString kShell = QStringLiteral("org.gnome.Shell");

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

// error: the reply's error text, or an empty string when it is none.
QString error(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
    return {};
}

class Probe {
public:
    Probe(QDBusConnection bus, QString folder)
        : m_bus(std::move(bus))
        , m_folder(std::move(folder))
    { }

    // start: the names owned and the remote-desktop session started; an
    // error text when something is missing.
    QString start()
    {
        // The shell learns of a new owner of a name it watches from the
        // bus, after the name is taken; its first answer to this caller may
        // still refuse. Keys come first, and screenshots are asked for
        // again until they are given (see shot()).
        for (const char* name : { "org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gnome" }) {
            if (!m_bus.registerService(QString::fromLatin1(name)))
                return QStringLiteral("cannot own ") + QString::fromLatin1(name);
        }
        const QDBusReply<QDBusObjectPath> created = m_bus.call(
            QDBusMessage::createMethodCall(kRemoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                kRemoteDesktop, QStringLiteral("CreateSession")));
        if (!created.isValid())
            return created.error().message();
        m_session = created.value().path();
        return error(m_bus.call(sessionCall("Start")));
    }

    QString run(const QStringList& words)
    {
        const QString& command = words.value(0);
        if (command == QLatin1String("key") && words.size() == 2)
            return key(words[1].toUInt(nullptr, 16));
        if (command == QLatin1String("shot") && words.size() == 2)
            return shot(words[1]);
        if (command == QLatin1String("pixel") && words.size() == 3)
            return pixel(words[1].toInt(), words[2].toInt());
        if (command == QLatin1String("windows") && words.size() == 1)
            return windows();
        if (command == QLatin1String("overview") && words.size() <= 2)
            return overview(words.value(1));
        return QStringLiteral("unknown command");
    }

    void stop() { m_bus.call(sessionCall("Stop")); }

private:
    QDBusMessage sessionCall(const char* method) const
    {
        return QDBusMessage::createMethodCall(kRemoteDesktop, m_session,
            QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), QString::fromLatin1(method));
    }

    QString key(uint keysym)
    {
        for (const bool pressed : { true, false }) {
            QDBusMessage press = sessionCall("NotifyKeyboardKeysym");
            press << keysym << pressed;
            const QString failed = error(m_bus.call(press));
            if (!failed.isEmpty())
                return failed;
        }
        return {};
    }

    // screenshot: METHOD of the shell's screenshot interface with ARGS and
    // no flash, into FILE. The shell refuses until it has seen this caller
    // own org.gnome.Screenshot: asked again for up to two seconds then.
    QString screenshot(const QString& method, QVariantList args, const QString& file)
    {
        args << false << file;
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
            QStringLiteral("/org/gnome/Shell/Screenshot"), QStringLiteral("org.gnome.Shell.Screenshot"),
            method);
        call.setArguments(args);
        QString failed;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const QDBusMessage reply = m_bus.call(call);
            failed = error(reply);
            if (failed.isEmpty())
                return reply.arguments().value(0).toBool() ? QString()
                                                           : QStringLiteral("the shell took no screenshot");
            if (!reply.errorName().endsWith(QLatin1String("AccessDenied")))
                return failed;
            QThread::msleep(50);
        }
        return failed;
    }

    QString shot(const QString& file)
    {
        return screenshot(QStringLiteral("Screenshot"), { false }, QDir().absoluteFilePath(file));
    }

    QString pixel(int x, int y)
    {
        const QString file = m_folder + QStringLiteral("/pixel.png");
        const QString failed = screenshot(QStringLiteral("ScreenshotArea"), { x, y, 1, 1 }, file);
        if (!failed.isEmpty())
            return failed;
        const QImage image(file);
        QFile::remove(file);
        if (image.isNull())
            return QStringLiteral("unreadable screenshot");
        const QRgb rgb = image.pixel(0, 0);
        say(QStringLiteral("%1 %2 %3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb)));
        return {};
    }

    QString windows()
    {
        const QDBusMessage reply
            = m_bus.call(QDBusMessage::createMethodCall(kShell, QStringLiteral("/org/gnome/Shell/Introspect"),
                QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("GetWindows")));
        const QString failed = error(reply);
        if (!failed.isEmpty())
            return failed;
        // a{ta{sv}}: Qt's D-Bus demarshals it by hand.
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginMap();
        while (!list.atEnd()) {
            qulonglong id = 0;
            QVariantMap properties;
            list.beginMapEntry();
            list >> id >> properties;
            list.endMapEntry();
            say(QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(int(properties.value(QStringLiteral("has-focus")).toBool()))
                    .arg(int(properties.value(QStringLiteral("is-hidden")).toBool()))
                    .arg(properties.value(QStringLiteral("width")).toUInt())
                    .arg(properties.value(QStringLiteral("height")).toUInt())
                    .arg(properties.value(QStringLiteral("wm-class")).toString())
                    .arg(properties.value(QStringLiteral("title")).toString()));
        }
        list.endMap();
        return {};
    }

    QString overview(const QString& wanted)
    {
        const QString interface = QStringLiteral("org.freedesktop.DBus.Properties");
        if (!wanted.isEmpty()) {
            QDBusMessage set = QDBusMessage::createMethodCall(
                kShell, QStringLiteral("/org/gnome/Shell"), interface, QStringLiteral("Set"));
            set << kShell << QStringLiteral("OverviewActive")
                << QVariant::fromValue(QDBusVariant(wanted == QLatin1String("1")));
            const QString failed = error(m_bus.call(set));
            if (!failed.isEmpty())
                return failed;
        }
        QDBusMessage get = QDBusMessage::createMethodCall(
            kShell, QStringLiteral("/org/gnome/Shell"), interface, QStringLiteral("Get"));
        get << kShell << QStringLiteral("OverviewActive");
        const QDBusMessage reply = m_bus.call(get);
        const QString failed = error(reply);
        if (!failed.isEmpty())
            return failed;
        say(reply.arguments().value(0).value<QDBusVariant>().variant().toBool() ? QStringLiteral("1")
                                                                                : QStringLiteral("0"));
        return {};
    }

    QDBusConnection m_bus;
    QString m_folder;
    QString m_session;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || argc != 2) {
        say(QStringLiteral("error no session bus, or no folder given"));
        return 1;
    }
    Probe probe(bus, QString::fromLocal8Bit(argv[1]));
    QString failed = probe.start();
    say(failed.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error ") + failed);
    std::fflush(stdout);
    if (!failed.isEmpty())
        return 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        failed = probe.run(QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts));
        say(failed.isEmpty() ? QStringLiteral("ok") : QStringLiteral("error ") + failed);
        std::fflush(stdout);
    }
    probe.stop();
    return 0;
}
