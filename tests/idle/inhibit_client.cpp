// A player that asks the session not to start a screen saver: one command a
// line on standard input ("inhibit", "uninhibit COOKIE", "quit"), each
// answered on standard output ("cookie N", "ok", or "error ..."). It leaves
// the bus when it ends, however it ends.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QString>
#include <cstdio>
#include <iostream>
#include <string>

int main()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::printf("error no session bus\n");
        return 1;
    }
    const auto call = [](const char* method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
            QString::fromLatin1(method));
    };
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
        if (line == "inhibit") {
            QDBusMessage message = call("Inhibit");
            message << QStringLiteral("test-player") << QStringLiteral("playing a film");
            const QDBusReply<uint> reply = bus.call(message);
            if (reply.isValid())
                std::printf("cookie %u\n", reply.value());
            else
                std::printf("error %s\n", qPrintable(reply.error().message()));
        } else if (line.starts_with("uninhibit ")) {
            QDBusMessage message = call("UnInhibit");
            message << static_cast<uint>(std::stoul(line.substr(10)));
            const QDBusMessage reply = bus.call(message);
            std::printf(reply.type() == QDBusMessage::ErrorMessage ? "error %s\n" : "ok\n",
                qPrintable(reply.errorMessage()));
        } else {
            std::printf("error unknown command\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
