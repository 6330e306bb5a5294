/*
 * With a viewport, clips a box to the stage: x -30 gives source x 30.
 */
#include "wayland/BoxView.h"

namespace wayland {

BoxView boxView(QRect box, QSize stage, bool viewport)
{
    const QRect visible = viewport ? box & QRect(QPoint(0, 0), stage) : box;
    return { visible, QRect(visible.topLeft() - box.topLeft(), visible.size()) };
}

} // namespace wayland
