#pragma once

// The program's message box over a show on layer surfaces, where no window
// can stand above the show: the same box, drawn off the screen with its
// caption above it into a panel of the show's own connection, and answered
// through it (keys and clicks reach the box as they would on the screen).

#include "wayland/LayerShow.h"

#include <QString>

namespace show {

// Shows text over the show and returns once the box has been answered; the
// show goes on meanwhile.
void layerMessageBox(wayland::LayerShow& layers, const QString& text);

} // namespace show
