// A user at a KWin desktop, and the eyes that watch it: input through
// KWin's fake-input interface (one device for the whole run, as a real
// keyboard and mouse would be), screenshots through its ScreenShot2
// interface on the session bus. KWin offers both to any client only when it
// runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 and
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.
//
// Reads one command a line on standard input; every answer is zero or more
// lines of data, then "ok" or "error ...". Input is answered once KWin has
// read it (a round trip).
//   move X Y      the pointer to X,Y of the workspace
//   click         press and release of the left button
//   key CODE      press and release of the key of that evdev code
//                 (<linux/input-event-codes.h>: 30 is A)
//   shot FILE     the whole workspace into FILE (PNG); prints its size

#include "wayland-fake-input-client-protocol.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

namespace {

constexpr uint32_t kButtonLeft = 0x110;
constexpr uint32_t kPressed = 1;
constexpr uint32_t kReleased = 0;
// keyboard_key came with the interface's fourth version.
constexpr uint32_t kFakeInputVersion = 4;

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
}

class Probe {
public:
    ~Probe()
    {
        if (m_input)
            org_kde_kwin_fake_input_destroy(m_input);
        if (m_display)
            wl_display_disconnect(m_display);
    }

    // start: the fake-input device there; an error text when it is not.
    QString start()
    {
        m_display = wl_display_connect(nullptr);
        if (!m_display)
            return QStringLiteral("no Wayland display");
        wl_registry* registry = wl_display_get_registry(m_display);
        static const wl_registry_listener listener = { &Probe::global, [](void*, wl_registry*, uint32_t) {} };
        wl_registry_add_listener(registry, &listener, this);
        wl_display_roundtrip(m_display);
        wl_registry_destroy(registry);
        if (!m_input)
            return QStringLiteral("KWin offers no fake input of version %1").arg(kFakeInputVersion);
        org_kde_kwin_fake_input_authenticate(m_input, "kwin_probe", "end-to-end tests");
        return roundTrip();
    }

    QString run(const QStringList& words)
    {
        const QString& command = words.value(0);
        if (command == QLatin1String("move") && words.size() == 3) {
            org_kde_kwin_fake_input_pointer_motion_absolute(
                m_input, wl_fixed_from_int(words[1].toInt()), wl_fixed_from_int(words[2].toInt()));
            return roundTrip();
        }
        if (command == QLatin1String("click") && words.size() == 1) {
            org_kde_kwin_fake_input_button(m_input, kButtonLeft, kPressed);
            org_kde_kwin_fake_input_button(m_input, kButtonLeft, kReleased);
            return roundTrip();
        }
        if (command == QLatin1String("key") && words.size() == 2) {
            bool number = false;
            const uint code = words[1].toUInt(&number);
            if (!number)
                return QStringLiteral("no key code: ") + words[1];
            org_kde_kwin_fake_input_keyboard_key(m_input, code, kPressed);
            org_kde_kwin_fake_input_keyboard_key(m_input, code, kReleased);
            return roundTrip();
        }
        if (command == QLatin1String("shot") && words.size() == 2)
            return shot(words[1]);
        return QStringLiteral("unknown command");
    }

private:
    static void global(
        void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* probe = static_cast<Probe*>(data);
        if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0
            && version >= kFakeInputVersion)
            probe->m_input = static_cast<org_kde_kwin_fake_input*>(
                wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kFakeInputVersion));
    }

    QString roundTrip()
    {
        return wl_display_roundtrip(m_display) < 0 ? QStringLiteral("KWin went away") : QString();
    }

    // shot: KWin writes the picture into a pipe, as raw pixels that the
    // reply describes; the pipe is read to its end on a thread of its own,
    // whatever KWin does first, the reply or the writing.
    static QString shot(const QString& file)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
        std::vector<char> data;
        std::thread reader([&data, fd = fds[0]] {
            char chunk[65536];
            ssize_t n = 0;
            while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
                data.insert(data.end(), chunk, chunk + std::max<ssize_t>(n, 0));
            close(fd);
        });
        // Once the call is made, KWin holds the only writing end: every
        // copy here (the descriptor and the message that carries it) goes
        // with this block, and KWin's closing ends the reader.
        const QDBusMessage reply = [writer = fds[1]] {
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin.ScreenShot2"),
                QStringLiteral("/org/kde/KWin/ScreenShot2"), QStringLiteral("org.kde.KWin.ScreenShot2"),
                QStringLiteral("CaptureWorkspace"));
            const QVariantMap options { { QStringLiteral("include-cursor"), false },
                { QStringLiteral("native-resolution"), true } };
            call << options << QVariant::fromValue(QDBusUnixFileDescriptor(writer));
            close(writer);
            return QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
        }();
        reader.join();
        if (reply.type() == QDBusMessage::ErrorMessage)
            return reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
        const auto results = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        const int width = results.value(QStringLiteral("width")).toInt();
        const int height = results.value(QStringLiteral("height")).toInt();
        const qsizetype stride = results.value(QStringLiteral("stride")).toInt();
        const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toInt());
        if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw") || width <= 0
            || height <= 0 || stride < width || std::ssize(data) < stride * height) {
            QStringList described;
            for (auto it = results.cbegin(); it != results.cend(); ++it)
                described << it.key() + QLatin1Char('=') + it.value().toString();
            return QStringLiteral("a screenshot of %1 bytes that the reply does not describe: %2")
                .arg(data.size())
                .arg(described.join(QLatin1Char(' ')));
        }
        const QImage image(reinterpret_cast<const uchar*>(data.data()), width, height, stride, format);
        if (!image.save(file, "PNG"))
            return QStringLiteral("cannot write ") + file;
        say(QStringLiteral("%1 %2").arg(width).arg(height));
        return {};
    }

    wl_display* m_display = nullptr;
    org_kde_kwin_fake_input* m_input = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    if (!QDBusConnection::sessionBus().isConnected()) {
        say(QStringLiteral("error no session bus"));
        return 1;
    }
    Probe probe;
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
    return 0;
}
