/*
 * Ends the process through the installed hook, or else by _exit, which skips atexit handlers and
 * static destructors.
 */
#include "platform/Terminate.h"

#include "platform/Display.h"

#include <cstdio>
#include <unistd.h>

namespace platform {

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
    flushWindowSystem();
    // _exit does not flush stdio buffers, so pending output would be lost.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace platform
