// What a box's subsurface shows of it: the part on the stage's output.

#include "wayland/BoxView.h"

#include <gtest/gtest.h>

namespace {

// The visible part is in the stage's coordinates, the source the same part in the box's own: a box
// 300 wide at -120 shows 180 pixels from the stage's 0, taken from 120 on in the box. Without a
// viewport nothing is cut off.
TEST(BoxView, PartOnTheOutput)
{
    const QSize stage(1280, 720);
    const struct {
        QRect box;
        bool viewport;
        QRect visible, source;
        const char* why;
    } cases[] = {
        { QRect(100, 50, 300, 200), true, QRect(100, 50, 300, 200), QRect(0, 0, 300, 200), "all in view" },
        { QRect(-120, 50, 300, 200), true, QRect(0, 50, 180, 200), QRect(120, 0, 180, 200),
            "beyond the left" },
        { QRect(1100, 600, 300, 200), true, QRect(1100, 600, 180, 120), QRect(0, 0, 180, 120),
            "beyond the right and the bottom" },
        { QRect(-50, -40, 1400, 800), true, QRect(0, 0, 1280, 720), QRect(50, 40, 1280, 720),
            "over all of it" },
        { QRect(1300, 50, 300, 200), true, QRect(), QRect(), "wholly beyond" },
        { QRect(-120, 50, 300, 200), false, QRect(-120, 50, 300, 200), QRect(0, 0, 300, 200),
            "no viewport: all of the box" },
    };
    for (const auto& c : cases) {
        const wayland::BoxView view = wayland::boxView(c.box, stage, c.viewport);
        // Emptiness is compared first, since empty rectangles may differ in position and still
        // mean the same; for a box wholly beyond the stage the source is left unchecked.
        EXPECT_EQ(view.visible.isEmpty(), c.visible.isEmpty()) << c.why;
        if (!c.visible.isEmpty()) {
            EXPECT_EQ(view.visible, c.visible) << c.why;
            EXPECT_EQ(view.source, c.source) << c.why;
        }
    }
}

} // namespace
