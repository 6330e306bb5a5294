#pragma once

// The pointer's display count, as the system keeps it.

namespace desktop {

// ShowCursor: adds 1 (show) or -1 (hide) to the pointer's display count and
// returns the new count. While the count is below zero the pointer is blank
// over every window of the program. Starts at 0. GUI thread only; needs the
// application object.
int ShowCursor(bool show);

} // namespace desktop
