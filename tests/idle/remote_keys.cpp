// A user at a GNOME desktop, through mutter's remote-desktop interface: opens
// a remote-desktop session, prints "ready" once it has started, and for each
// line "key KEYSYM" on standard input (the keysym in hexadecimal, as
// <xkbcommon/xkbcommon-keysyms.h> names it) presses and releases that key,
// for "move DX DY" moves the pointer by DX, DY (logical pixels), and for
// "click" presses and releases the left button, answering "ok" or
// "error ...". The session ends with the program: mutter
// closes it when its caller leaves the bus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QString>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

QDBusMessage sessionCall(const QString& session, const char* method)
{
    return QDBusMessage::createMethodCall(kService, session,
        QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), QString::fromLatin1(method));
}

bool answer(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::printf("error %s\n", qPrintable(reply.errorMessage()));
        return false;
    }
    return true;
}

} // namespace

int main()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::printf("error no session bus\n");
        return 1;
    }
    const QDBusReply<QDBusObjectPath> created = bus.call(QDBusMessage::createMethodCall(kService,
        QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kService, QStringLiteral("CreateSession")));
    if (!created.isValid()) {
        std::printf("error %s\n", qPrintable(created.error().message()));
        return 1;
    }
    const QString session = created.value().path();
    if (!answer(bus.call(sessionCall(session, "Start"))))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        bool ok = true;
        if (line.starts_with("key ")) {
            const auto keysym = static_cast<uint>(std::stoul(line.substr(4), nullptr, 16));
            for (const bool pressed : { true, false }) {
                QDBusMessage press = sessionCall(session, "NotifyKeyboardKeysym");
                press << keysym << pressed;
                ok = ok && answer(bus.call(press));
            }
        } else if (line.starts_with("move ")) {
            double dx = 0, dy = 0;
            std::istringstream(line.substr(5)) >> dx >> dy;
            QDBusMessage move = sessionCall(session, "NotifyPointerMotionRelative");
            move << dx << dy;
            ok = answer(bus.call(move));
        } else if (line == "click") {
            // BTN_LEFT, as <linux/input-event-codes.h> numbers it.
            for (const bool pressed : { true, false }) {
                QDBusMessage press = sessionCall(session, "NotifyPointerButton");
                press << 0x110 << pressed;
                ok = ok && answer(bus.call(press));
            }
        } else {
            std::printf("error unknown command\n");
            std::fflush(stdout);
            continue;
        }
        if (ok)
            std::printf("ok\n");
        std::fflush(stdout);
    }
    bus.call(sessionCall(session, "Stop"));
    return 0;
}
