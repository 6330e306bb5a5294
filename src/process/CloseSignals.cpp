/*
 * Turns signals into bytes in a pipe whose ends are kept in g_pipe, so that the handler does no
 * more than one write.
 */
#include "process/CloseSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace process {

namespace {

int g_pipe[2] = { -1, -1 };
constexpr int kSignals[] = { SIGTERM, SIGHUP, SIGINT };

// Async-signal-safe: one byte into the pipe, errno kept.
extern "C" void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

int closeSignalPipe()
{
    if (g_pipe[0] >= 0)
        return g_pipe[0];
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and a reader can drain it
    // until read() fails.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return -1;
    }
    struct sigaction sa { };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
    return g_pipe[0];
}

void adoptCloseSignalPipe(int readEnd)
{
    // Only the reading end is set; a pipe already in place is kept.
    if (readEnd >= 0 && g_pipe[0] < 0)
        g_pipe[0] = readEnd;
}

void restoreCloseSignals()
{
    struct sigaction sa { };
    sa.sa_handler = SIG_DFL;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

} // namespace process
