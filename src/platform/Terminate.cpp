#include "platform/Terminate.h"

#include "platform/Display.h"

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
std::function<void(int)> g_hook;
std::vector<std::function<void()>> g_steps;
} // namespace

void setTerminateHook(std::function<void(int)> hook)
{
    g_hook = std::move(hook);
}

void atTerminate(std::function<void()> step)
{
    g_steps.push_back(std::move(step));
}

void terminateNow(int status)
{
    if (g_hook) {
        g_hook(status);
        return;
    }
    for (auto it = g_steps.rbegin(); it != g_steps.rend(); ++it)
        (*it)();
    flushWindowSystem();
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace platform
