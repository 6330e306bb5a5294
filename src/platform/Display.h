#pragma once

// The display as the system sees it: its size in twips, the conversion of
// twips to pixels, and the pointer's display count.

#include <QRect>

class QScreen;

namespace platform {

// Twips to logical pixels, 15 twips a pixel, rounded to the nearest pixel.
int twipsToPixels(double twips);
QRect twipsToPixels(double L, double T, double W, double H);

// The primary screen's geometry in logical pixels; the show covers it.
QRect primaryScreenGeometry();

// ShowCursor: adds 1 (show) or -1 (hide) to the pointer's display count and
// returns the new count. While the count is below zero the pointer is blank
// over every window of the program. Starts at 0. GUI thread only; needs the
// application object.
int ShowCursor(bool show);

// Sends pending requests to the window system now (used before the process
// ends at once, so that a restored pointer reaches the server).
void flushWindowSystem();

} // namespace platform
