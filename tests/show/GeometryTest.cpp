// The show's geometry at the ratios a screen may have: the stage in logical
// pixels and twips, boxes and bands in device pixels, and the pointer in
// twips. At a whole ratio the device frame is the ratio-1 frame with every
// pixel repeated; at a fractional one nothing leaves a seam or a gap.

#include "show/Geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

show::Box box(double L, double T, double W, double H)
{
    show::Box b;
    b.L = L;
    b.T = T;
    b.W = W;
    b.H = H;
    return b;
}

using show::BandFill;
using show::Box;
using show::PixelRect;
using show::StageGeometry;

struct ScreenCase {
    double ratio;
    int deviceWidth, deviceHeight;
    int width, height; // logical
};

TEST(StageGeometry, ScaledScreenIsTheLogicalStageTheLanesSee)
{
    const ScreenCase cases[] = {
        { 1, 1920, 1080, 1920, 1080 }, { 1.25, 1920, 1080, 1536, 864 }, { 1.5, 1920, 1080, 1280, 720 },
        { 2, 1920, 1080, 960, 540 }, { 2, 1366, 768, 683, 384 },
        { 1.5, 1366, 768, 911, 512 }, // 910.67 rounds up
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.ratio);
        const StageGeometry g = StageGeometry::ofDeviceScreen(c.deviceWidth, c.deviceHeight, c.ratio);
        EXPECT_EQ(g.width(), c.width);
        EXPECT_EQ(g.height(), c.height);
        EXPECT_EQ(g.SW(), c.width * 15.0);
        EXPECT_EQ(g.SH(), c.height * 15.0);
        // The window covers the screen, in device pixels, within the rounding.
        EXPECT_NEAR(g.deviceWidth(), c.deviceWidth, 1);
        EXPECT_NEAR(g.deviceHeight(), c.deviceHeight, 1);
    }
}

TEST(StageGeometry, RatioThatIsNoScaleCountsAsOne)
{
    for (const double ratio : { 0.0, -2.0, 1.0 / 128, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity() })
        EXPECT_EQ(StageGeometry(100, 50, ratio).ratio(), 1) << ratio;
}

TEST(StageGeometry, WholeRatioRepeatsEveryPixelOfTheUnscaledFrame)
{
    const StageGeometry unscaled(960, 540, 1);
    for (const double ratio : { 2.0, 3.0 }) {
        const StageGeometry scaled(960, 540, ratio);
        const int r = static_cast<int>(ratio);
        const auto repeated = [r](PixelRect p) {
            return PixelRect { p.x * r, p.y * r, p.width * r, p.height * r };
        };
        // Boxes at odd twips, whose edges round both ways.
        for (const Box& b : { box(240, 120, 4005, 5385), box(9367, 2168, 480, 480), box(-1000, 7, 22, 8) })
            EXPECT_EQ(scaled.deviceBox(b), repeated(unscaled.deviceBox(b)));
        const std::vector<BandFill> bands = unscaled.gradient(0x602000);
        const std::vector<BandFill> scaledBands = scaled.gradient(0x602000);
        ASSERT_EQ(scaledBands.size(), bands.size());
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(scaledBands[i].rect, repeated(bands[i].rect)) << i;
            EXPECT_EQ(scaledBands[i].blue, bands[i].blue) << i;
        }
    }
}

TEST(StageGeometry, BandsCoverTheStageWithoutSeamOrGapAtEveryRatio)
{
    for (const double ratio : { 1.0, 1.25, 1.5, 1.75, 2.0 }) {
        SCOPED_TRACE(ratio);
        const StageGeometry g = StageGeometry::ofDeviceScreen(1920, 1080, ratio);
        const std::vector<BandFill> bands = g.gradient(0xFFFFFF);
        ASSERT_FALSE(bands.empty());
        int next = 0;
        for (const BandFill& band : bands) {
            EXPECT_EQ(band.rect.y, next); // no gap, no overlap
            EXPECT_GT(band.rect.height, 0);
            EXPECT_EQ(band.rect.x, 0);
            EXPECT_EQ(band.rect.width, g.deviceWidth());
            next = band.rect.bottom();
        }
        EXPECT_EQ(next, g.deviceHeight()); // the last band is cut at the bottom edge
        // 100 twips are 6 2/3 logical pixels: every band but the cut last
        // one is 6 or 7 of them.
        for (std::size_t i = 0; i + 1 < bands.size(); ++i) {
            EXPECT_GE(bands[i].rect.height, int(std::floor(6 * ratio))) << i;
            EXPECT_LE(bands[i].rect.height, int(std::ceil(7 * ratio))) << i;
        }
    }
}

TEST(StageGeometry, BandsDarkenAndStopAsTheColourSays)
{
    const StageGeometry g(100, 20, 1.5);
    const std::vector<BandFill> bands = g.gradient(0x020305); // red 5, green 3, blue 2
    ASSERT_EQ(bands.size(), 3U); // 300 twips: bands at 0, 100, 200
    EXPECT_EQ(
        (std::vector<int> { bands[0].red, bands[1].red, bands[2].red }), (std::vector<int> { 5, 3, 1 }));
    EXPECT_EQ((std::vector<int> { bands[0].green, bands[1].green, bands[2].green }),
        (std::vector<int> { 3, 1, 1 }));
    EXPECT_EQ(
        (std::vector<int> { bands[0].blue, bands[1].blue, bands[2].blue }), (std::vector<int> { 2, 2, 2 }));
    // A value beyond 00FFFFFF gives components beyond 255: clamped where drawn.
    EXPECT_EQ(g.gradient(0x7FFFFFFF).front().blue, 255);
}

TEST(StageGeometry, TouchingBoxesTouchInDevicePixels)
{
    // Two boxes that meet at a twip that is no whole pixel, and a box's
    // image against the box it covers.
    for (const double ratio : { 1.0, 1.25, 1.5, 2.0 }) {
        SCOPED_TRACE(ratio);
        const StageGeometry g(1280, 720, ratio);
        const Box left = box(100, 100, 4007, 300), right = box(4107, 100, 500, 300);
        EXPECT_EQ(g.deviceBox(left).right(), g.deviceBox(right).x);
        for (const Box& b : { left, right, box(7, 7, 480, 480) }) {
            const PixelRect box = g.deviceBox(b), image = g.boxImage(b);
            EXPECT_GE(image.width, box.width);
            EXPECT_GE(image.height, box.height);
        }
        // A picture fills its box when the box took its size.
        const Box sized = box(0, 0, 480, 480);
        EXPECT_EQ(g.pictureArea(480, 480), g.deviceBox(sized));
    }
}

TEST(StageGeometry, PointerPositionsInTwips)
{
    struct Case {
        double ratio;
        int device; // a device pixel from the stage's origin
        int logical;
        float twips;
    };
    const Case cases[] = {
        { 1, 101, 101, 1515 },
        { 1.25, 101, 81, 1215 }, // 80.8
        { 1.5, 101, 67, 1005 }, // 67.33
        { 2, 101, 51, 765 }, // 50.5 rounds away from zero, as Qt rounds
        { 2, 1919, 960, 14400 },
    };
    for (const Case& c : cases) {
        const StageGeometry g(1920, 1080, c.ratio);
        EXPECT_EQ(g.logical(c.device), c.logical) << c.ratio << " " << c.device;
        EXPECT_EQ(StageGeometry::twips(g.logical(c.device)), c.twips) << c.ratio << " " << c.device;
    }
}

} // namespace
