#include "process/Terminate.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace process {

namespace {
std::function<void(int)> g_hook;
} // namespace

void setTerminateHook(std::function<void(int)> hook)
{
    g_hook = std::move(hook);
}

void terminateNow(int status)
{
    if (g_hook) {
        g_hook(status);
        return;
    }
    // Pending window-system requests go out first: a restored pointer must reach the server.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace process
