#pragma once

// One host per session: an exclusive lock on a file in the user's runtime
// folder named after the session's display, held for the life of the
// process (the kernel drops it however the process ends).

#include <string>

namespace idle {

// The display that names the session: $WAYLAND_DISPLAY, else $DISPLAY.
std::string sessionDisplay();

// The lock file: $XDG_RUNTIME_DIR/tsukimi3-idle-<display>.lock, or
// tsukimi3-idle-<uid>-<display>.lock in the system's temporary folder.
std::string sessionLockPath(const std::string& display);

// True when another host holds the lock; otherwise this process now holds
// it. A lock file that cannot be opened counts as no other host.
bool anotherHostRuns(const std::string& path);

} // namespace idle
