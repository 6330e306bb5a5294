/*
 * Runs the show as a child process and tells the host and onActive how it fares. A show that
 * cannot start reaches the host through errorOccurred, one that ran through finished(). Both paths
 * lead to showEnded(), and stop() cuts them off before it ends the process.
 */
#include "idle/ShowRunner.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace idle {

ShowRunner::ShowRunner(QString show, QObject* parent)
    : QObject(parent)
    , m_show(std::move(show))
{
    m_process.setProgram(m_show);
    m_process.setArguments({ QStringLiteral("/s") });
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // A host that dies however it dies takes its show with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(&m_process, &QProcess::finished, this, &ShowRunner::finished);
    // QProcess emits no finished() for a process that never started, so that case is handled here.
    // A crash comes through both signals, and passing it on here would report the end twice.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        note("the show " + m_show.toStdString() + " did not start: " + m_process.errorString().toStdString());
        if (m_host)
            m_host->showEnded();
    });
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, [this] {
        if (m_host)
            m_host->wake();
    });
}

ShowRunner::~ShowRunner()
{
    // In run() the Host is destroyed before this runner, so m_host may dangle here; stop()
    // disconnects before it waits and so never calls it.
    stop(std::chrono::milliseconds(500));
}

void ShowRunner::startShow()
{
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return; // errorOccurred has told the host
    note("show started: " + m_show.toStdString() + " /s, pid " + std::to_string(m_process.processId()));
    if (onActive)
        onActive(true);
}

void ShowRunner::endShow()
{
    // Only asks the show to end; the host hears of it later, from finished().
    if (m_process.state() != QProcess::NotRunning)
        m_process.terminate();
}

void ShowRunner::wakeAfter(std::chrono::milliseconds delay)
{
    // Starting a running timer restarts it, so a new delay replaces the pending one.
    m_wake.start(delay);
}

void ShowRunner::note(const std::string& line)
{
    std::fprintf(stderr, "tsukimi3-idle: %s\n", line.c_str());
    std::fflush(stderr);
}

void ShowRunner::stop(std::chrono::milliseconds grace)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Otherwise finished() would run inside waitForFinished() and call onActive and the host
    // during shutdown.
    m_process.disconnect(this);
    m_process.terminate();
    if (!m_process.waitForFinished(static_cast<int>(grace.count()))) {
        m_process.kill();
        m_process.waitForFinished(500);
    }
    note("show ended with the host");
}

void ShowRunner::finished(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        note("show ended by signal " + std::to_string(exitCode) + "; waiting again");
    else
        note("show ended, status " + std::to_string(exitCode));
    if (onActive)
        onActive(false);
    if (m_host)
        m_host->showEnded();
}

} // namespace idle
