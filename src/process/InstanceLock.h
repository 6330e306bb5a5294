#pragma once

// The previous-instance flag: an exclusive lock on a file in the user's
// runtime folder, taken before any window exists and held until the process
// ends (the kernel drops it then, however the process ends).

#include <string>

namespace process {

// The lock file: $XDG_RUNTIME_DIR/tsukimi3.lock, or, without a usable runtime
// folder, tsukimi3-<uid>.lock in the system's temporary folder.
std::string instanceLockPath();

// True when another instance holds the lock. Otherwise this process now holds
// it, for the rest of its life. A lock file that cannot be opened at all
// counts as no other instance (the program still runs).
bool anotherInstanceRuns();

} // namespace process
