#pragma once

// The display as the system sees it: its size in twips, the conversion of
// twips to pixels, and the pointer's display count.

#include <QRect>

class QScreen;
class QWidget;

namespace platform {

// Twips to logical pixels, 15 twips a pixel, rounded to the nearest pixel.
int twipsToPixels(double twips);
QRect twipsToPixels(double L, double T, double W, double H);

// The primary screen's geometry in logical pixels; the show covers it.
QRect primaryScreenGeometry();

// True where the window system places every top-level window itself and
// ignores positions asked for (Wayland): a window that is to cover a screen
// asks to be full screen on that screen instead.
bool compositorPlacesWindows();

// True under Xwayland (X11 through a Wayland compositor).
bool underXwayland();

// False where a message box over the show cannot take the keyboard itself
// and the show's windows keep it for the box (Wayland, Xwayland).
bool messageBoxTakesKeyboard();

// Shows the window full screen on the screen: the window is given to the
// screen before it is shown, so that it appears there and nowhere else.
void showFullScreenOn(QWidget& window, QScreen* screen);

// ShowCursor: adds 1 (show) or -1 (hide) to the pointer's display count and
// returns the new count. While the count is below zero the pointer is blank
// over every window of the program. Starts at 0. GUI thread only; needs the
// application object.
int ShowCursor(bool show);

// Sends pending requests to the window system now (used before the process
// ends at once, so that a restored pointer reaches the server).
void flushWindowSystem();

} // namespace platform
