#include "process/CloseRequests.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace process {

namespace {

int g_pipe[2] = { -1, -1 };

// Async-signal-safe: one byte into the pipe, errno kept.
extern "C" void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

CloseRequests::CloseRequests(QObject* parent)
    : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseRequests::readPipe);
    struct sigaction sa { };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : { SIGTERM, SIGHUP, SIGINT })
        ::sigaction(s, &sa, nullptr);
}

CloseRequests::~CloseRequests()
{
    struct sigaction sa { };
    sa.sa_handler = SIG_DFL;
    for (int s : { SIGTERM, SIGHUP, SIGINT })
        ::sigaction(s, &sa, nullptr);
}

void CloseRequests::readPipe()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit closeRequested(byte);
}

} // namespace process
