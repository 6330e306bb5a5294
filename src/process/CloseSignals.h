#pragma once

// Close requests from the system as bytes in a pipe: SIGTERM, SIGHUP and
// SIGINT each write their number there, from the program's first step on,
// so that a request that comes while the program is still starting waits
// for the windows instead of ending the process mid-way. CloseRequests
// reads the pipe on the GUI thread.

namespace process {

// Installs the handlers once and gives the pipe's reading end (non-blocking),
// or -1 where no pipe could be made (the handlers are then the system's).
int closeSignalPipe();

// For a module of the program, which has this library's state of its own:
// the reading end that the program's start got from closeSignalPipe(), whose
// handlers write into it; closeSignalPipe() gives it from then on.
void adoptCloseSignalPipe(int readEnd);

// The system's handlers again.
void restoreCloseSignals();

} // namespace process
