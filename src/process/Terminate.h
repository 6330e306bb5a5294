#pragma once

// Ending the program at once: pending window-system requests are sent (a
// restored pointer must reach the server), then the process ends without
// running any further handler, destructor or event.

#include <functional>

namespace process {

// Ends the process with status. Where a test has installed a hook, the hook
// runs instead and the call returns.
void terminateNow(int status);

// For tests: replaces the ending with hook (an empty hook restores it).
void setTerminateHook(std::function<void(int)> hook);

} // namespace process
