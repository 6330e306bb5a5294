#pragma once

// The part of a box that its subsurface shows: only what lies on the
// stage's output, cut from the box's buffer by its viewport. A box beyond
// the output's edges would widen the stage's surface, and the compositor
// would draw all of the output again at every move. Without a viewport the
// whole box shows.

#include <QRect>

namespace wayland {

struct BoxView {
    QRect visible; // in the stage's pixels: where the subsurface goes
    QRect source; // in the box's buffer: what it shows
};

BoxView boxView(QRect box, QSize stage, bool viewport);

} // namespace wayland
