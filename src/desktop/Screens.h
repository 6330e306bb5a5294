#pragma once

// The screens as the show and the windows see them.

#include <QRect>

class QScreen;
class QWidget;

namespace desktop {

// The primary screen's geometry in logical pixels; the show covers it.
QRect primaryScreenGeometry();

// Shows the window full screen on the screen: the window is given to the
// screen before it is shown, so that it appears there and nowhere else.
void showFullScreenOn(QWidget& window, QScreen* screen);

} // namespace desktop
