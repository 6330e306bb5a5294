#include "units/Twips.h"

#include <gtest/gtest.h>

namespace {

TEST(Twips, RoundToTheNearestPixel)
{
    const struct {
        double twips;
        int pixels;
    } rows[] = { { 0, 0 }, { 7, 0 }, { 7.5, 1 }, { 8, 1 }, { 15, 1 }, { 22, 1 }, { 23, 2 }, { 9600, 640 },
        { -7, 0 }, { -8, -1 } };
    for (const auto& row : rows)
        EXPECT_EQ(units::twipsToPixels(row.twips), row.pixels) << row.twips;
}

// A box's edges are rounded, not its size: boxes that touch in twips touch in
// pixels, with no gap and no overlap, wherever the shared edge falls.
TEST(Twips, BoxesThatTouchInTwipsTouchInPixels)
{
    for (double left = 0; left < 30; left += 1) {
        const QRect first = units::twipsToPixels(left, 0, 22, 22);
        const QRect second = units::twipsToPixels(left + 22, 0, 22, 22);
        EXPECT_EQ(first.right() + 1, second.left()) << left;
    }
    EXPECT_EQ(units::twipsToPixels(15, 30, 150, 300), QRect(1, 2, 10, 20));
}

} // namespace
