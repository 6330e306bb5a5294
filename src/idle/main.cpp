// tsukimi3-idle: starts "TSUKIMI3.SCR /s" once the session has been idle for
// the timeout, waits for the show to end, and waits again.

#include "idle/Arguments.h"
#include "idle/GnomeInhibition.h"
#include "idle/Host.h"
#include "idle/LockWatch.h"
#include "idle/MutterIdle.h"
#include "idle/PlasmaInhibition.h"
#include "idle/ScreenSaverService.h"
#include "idle/SessionBus.h"
#include "idle/SessionLock.h"
#include "idle/ShowRunner.h"
#include "idle/Timeout.h"
#include "idle/WaylandIdle.h"
#include "idle/X11Idle.h"
#include "process/CloseRequests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace idle;
using std::chrono::milliseconds;

void say(const std::string& line)
{
    std::fprintf(stderr, "tsukimi3-idle: %s\n", line.c_str());
    std::fflush(stderr);
}

// Readings count from the steady clock's own epoch, so only the difference between two of them
// means anything; setting the system's time does not shift it.
class SteadyClock : public Clock {
public:
    milliseconds now() const override
    {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

// GNOME's idle delay, where the session is GNOME's and gsettings answers.
std::optional<int> gnomeDelay()
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktop || !isGnomeDesktop(desktop))
        return std::nullopt;
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
        { QStringLiteral("get"), QStringLiteral("org.gnome.desktop.session"), QStringLiteral("idle-delay") });
    // The wait also fails when gsettings cannot be started. After three seconds without an end the
    // delay counts as unset, and the QProcess destructor kills what still runs.
    if (!gsettings.waitForFinished(3000) || gsettings.exitCode() != 0)
        return std::nullopt;
    return parseIdleDelay(gsettings.readAllStandardOutput().toStdString());
}

// The idle sources that the session offers; those that are open stay open
// for the one that is chosen.
struct Sources {
    WaylandIdle wayland;
    X11Idle x11;
    MutterIdle mutter;
    Offers offers;
};

// The inhibitors as the mode has them: the served table, or the desktop's.
struct Inhibitors {
    InhibitorTable table;
    NoInhibition none;
    GnomeInhibition gnome;
    PlasmaInhibition plasma;

    // The reference points into this struct, which therefore has to outlive the host that is built
    // with it.
    Inhibition& of(InhibitorMode mode)
    {
        if (mode == InhibitorMode::Serve)
            return table;
        if (mode == InhibitorMode::AskGnome)
            return gnome;
        if (mode == InhibitorMode::AskPlasma)
            return plasma;
        return none;
    }
    void tell(InhibitorMode mode, Host& host)
    {
        // Both signals are connected in every mode. Plasma's stays silent unless watch() has
        // subscribed to the bus signal behind it.
        QObject::connect(&gnome, &GnomeInhibition::changed, [&host] { host.inhibitionChanged(); });
        if (mode == InhibitorMode::AskPlasma)
            plasma.watch();
        QObject::connect(&plasma, &PlasmaInhibition::changed, [&host] { host.inhibitionChanged(); });
    }
};

// False when the chosen source cannot watch.
bool startSource(Sources& sources, Source source, milliseconds timeout, Host& host)
{
    if (source == Source::ExtIdleNotify || source == Source::KdeIdle)
        return sources.wayland.start(source, timeout, host);
    if (source == Source::MutterIdleMonitor)
        return sources.mutter.start(timeout, host);
    // What remains is the X server, since run() has already turned Source::None away. Its start()
    // reports no failure, hence the plain true.
    sources.x11.start(timeout, host);
    return true;
}

// The session is named for logind alone, and the last part appears only when a delay was given: 60
// adds "after 60 s of show".
std::string lockLine(LockSource source, const LockWatch& lock, std::optional<int> lockAfter)
{
    std::string line = std::string("the lock from ") + lockSourceName(source);
    if (source == LockSource::Logind)
        line += " " + lock.session();
    if (lockAfter)
        line += "; the session is asked to lock after " + std::to_string(*lockAfter) + " s of show";
    return line;
}

// Builds the host's parts as locals in the order in which they refer to each other, then stays in
// the event loop until the session ends or a signal comes. Returns 1 when the host cannot start,
// otherwise the loop's exit code.
int run(const Arguments& args)
{
    const std::string display = sessionDisplay();
    // Comes before the bus and the idle sources are opened, so that a second host leaves without
    // having touched them.
    if (anotherHostRuns(sessionLockPath(display))) {
        say("another tsukimi3-idle runs in this session (" + display + ")");
        return 1;
    }
    const QString show = args.show.empty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSUKIMI3.SCR"))
        : QString::fromStdString(args.show);
    // Checked at the start, so that a wrong path is reported now and not at the first idle time.
    if (!QFileInfo(show).isExecutable()) {
        say("no show to start: " + show.toStdString() + " is not an executable file");
        return 1;
    }
    // GNOME's delay is read even when the command line sets the timeout, because the log line
    // shows it beside the chosen figure.
    const TimeoutChoice timeoutChoice = chooseTimeout(args.timeoutSeconds, gnomeDelay());
    const int timeout = timeoutChoice.seconds;

    SessionBus bus;
    Sources sources;
    // The result can be ignored: the choice below goes by the flags in offers, which start out
    // false.
    sources.wayland.open(sources.offers);
    sources.offers.mutterIdleMonitor = bus.connected() && bus.hasOwner("org.gnome.Mutter.IdleMonitor");
    sources.offers.xScreenSaver = sources.x11.open();
    const Source source = chooseSource(sources.offers);
    if (source == Source::None) {
        say("no idle time in this session: no compositor notifies it, no GNOME, no X server");
        return 1;
    }

    // A null pointer stands for having no session bus.
    const InhibitorMode mode = chooseInhibitorMode(bus.connected() ? &bus : nullptr);
    SteadyClock clock;
    Inhibitors inhibitors;
    ShowRunner runner(show);
    // Widened before multiplying: 3,000,000 s would be 3,000,000,000 ms, too much for a 32-bit
    // int.
    const milliseconds ms(std::int64_t { timeout } * 1000);
    Host host(clock, inhibitors.of(mode), runner, ms);
    // The runner and the host need each other. The host takes the runner in its constructor, so
    // the runner can learn of its host only afterwards, and must before the first show.
    runner.setHost(host);
    inhibitors.tell(mode, host);

    // The lock: another program's org.freedesktop.ScreenSaver is the desktop's.
    LockWatch lock;
    // In Serve mode the name is meant to be this process's own, and without a bus there is none to
    // ask; in the other modes it counts as the desktop's.
    const bool desktopScreenSaver = mode != InhibitorMode::Serve && mode != InhibitorMode::NoBus;
    const LockSource lockSource
        = chooseLockSource(lock.open(bus.connected() ? &bus : nullptr, desktopScreenSaver));
    if (args.lockAfterSeconds)
        host.setLockAfter(milliseconds(std::int64_t { *args.lockAfterSeconds } * 1000));
    runner.onRequestLock = [&lock] { return lock.requestLock(); };
    // Constructed in every mode, but the name is claimed only in Serve mode; in the others
    // onActive stays empty and no show is announced.
    ScreenSaverService service(inhibitors.table, host);
    if (mode == InhibitorMode::Serve) {
        // A failure here does not end the host. It keeps the table it was built with, and only the
        // log tells that the other owner's inhibitors are missing from it.
        if (service.serve())
            runner.onActive = [&service](bool active) { service.announceActive(active); };
        else
            say("org.freedesktop.ScreenSaver was taken meanwhile: its owner's inhibitors are not seen");
    }

    // The lock as it is now comes first: no show starts in a locked session.
    lock.start(lockSource, host);
    if (!startSource(sources, source, ms, host)) {
        say(std::string("idle time from ") + sourceName(source) + " could not be watched");
        return 1;
    }
    say(std::string("idle time from ") + sourceName(source) + "; the show after " + std::to_string(timeout)
        + " s (" + timeoutChoice.why + "): " + show.toStdString());
    say(std::string("inhibitors ") + inhibitorModeName(mode));
    say(lockLine(lockSource, lock, args.lockAfterSeconds));

    // The show is stopped before the loop is told to exit: stop() waits up to 500 ms and then
    // kills it, so it does not outlive the host.
    const auto sessionEnded = [&runner] {
        say("the session has ended");
        runner.stop(milliseconds(500));
        QCoreApplication::exit(0);
    };
    // Both connections are watched, whichever source was chosen.
    QObject::connect(&sources.wayland, &WaylandIdle::lost, sessionEnded);
    QObject::connect(&sources.x11, &X11Idle::lost, sessionEnded);
    process::CloseRequests closeRequests;
    // Being asked to end is no failure, so this path also exits with 0, after the same grace for
    // the show.
    QObject::connect(&closeRequests, &process::CloseRequests::closeRequested, [&runner](int signalNumber) {
        say("ending on signal " + std::to_string(signalNumber));
        runner.stop(milliseconds(500));
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Skips the program's name. With an argc of 0 both ends are argv itself and the list is empty;
    // with 3 it holds two arguments.
    std::vector<std::string> list(argv + (argc > 0 ? 1 : 0), argv + argc);
    const Arguments args = parseArguments(list);
    // Help, version and a usage error are answered before any application object exists. The
    // error's 2 keeps a wrong command line apart from the 1 that run() returns when it cannot
    // start.
    switch (args.action) {
    case Arguments::Action::Help:
        std::fputs(usageText().c_str(), stdout);
        return 0;
    case Arguments::Action::Version:
        std::printf("tsukimi3-idle 1.00\n");
        return 0;
    case Arguments::Action::Error:
        std::fprintf(stderr, "tsukimi3-idle: %s\nTry 'tsukimi3-idle --help'.\n", args.error.c_str());
        return 2;
    case Arguments::Action::Run:
        break;
    }
    // Has to exist before run(), which uses the application's folder, processes, timers and the
    // event loop, and it outlives all of run()'s locals.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tsukimi3-idle"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.00"));
    return run(args);
}
