// The boxes as layers of their own: what each tick asks of each layer.
// Only a box that moved is placed again, only one whose look changed gets
// another buffer, and a box of no size shows nothing.

#include "show/BoxLayers.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using show::BoxLayers;
using show::LaneBox;
using show::LayerUpdate;
using show::PictureRef;
using show::Stage;

// Drives BoxLayers with a stage of six boxes and checks which updates come back, each naming a box
// by index with flags for a new look and a new place. BoxLayers compares each stage with what it
// was given before, so a test first feeds it a baseline stage, then changes a box and updates the
// same object again. The expected rectangles are in pixels, the stage's boxes in twips at 15 to
// the pixel.
constexpr int index(LaneBox b)
{
    return static_cast<int>(b);
}

// Every box has a size and a picture, so all of them ask for something on a first update. The
// numbers are left, top, width and height: 1500, 150, 3000, 2250 becomes the pixel rectangle 100,
// 10, 200, 150.
Stage shownStage()
{
    Stage s;
    s.picdisplay = { 1500, 150, 3000, 2250, PictureRef::fromFile("a.bmp"), 0xFF };
    s.picdisplay2 = { 6000, 150, 1500, 1500, PictureRef::fromFile("b.bmp"), 0 };
    s.pic1 = { 600, 600, 480, 480, PictureRef::pool(PictureRef::Source::Picture1, 0), 0 };
    s.pic2 = { 900, 600, 480, 480, PictureRef::pool(PictureRef::Source::Picture1, 1), 0 };
    s.pic3 = { 1200, 600, 480, 480, PictureRef::pool(PictureRef::Source::Picture2, 0), 0 };
    s.pic4 = { 1500, 600, 480, 480, PictureRef::pool(PictureRef::Source::Picture2, 1), 0 };
    return s;
}

TEST(BoxLayers, TheFirstUpdateShowsAndPlacesEveryBox)
{
    BoxLayers layers;
    const std::vector<LayerUpdate> updates = layers.update(shownStage());
    ASSERT_EQ(updates.size(), std::size_t(show::kLaneBoxCount));
    for (int i = 0; i < show::kLaneBoxCount; ++i) {
        // Updates must come in box index order, since position i is expected to carry box i.
        EXPECT_EQ(updates[std::size_t(i)].box, i);
        EXPECT_TRUE(updates[std::size_t(i)].newLook);
        EXPECT_TRUE(updates[std::size_t(i)].place);
    }
    EXPECT_EQ(updates[0].rect, QRect(100, 10, 200, 150));
    EXPECT_TRUE(layers.update(shownStage()).empty()) << "an unchanged stage asks nothing";
}

TEST(BoxLayers, EachChangeAsksForItsOwnUpdateOnly)
{
    struct Case {
        const char* what;
        void (*change)(Stage&);
        // A default LayerUpdate stands for no update at all. Otherwise the rectangle is expected
        // even when only the look changed.
        LayerUpdate expected;
    };
    // Rounding is to the nearest pixel: pic1 moved from 600 to 605 is 40.33 and stays at 40, while
    // 608 is 40.53 and goes to 41.
    const Case cases[] = {
        { "a move by whole pixels", [](Stage& s) { s.picdisplay.L += 45; },
            { index(LaneBox::picdisplay), false, true, QRect(103, 10, 200, 150) } },
        { "a move within the pixel it rounds to", [](Stage& s) { s.pic1.L += 5; }, {} },
        { "a move that rounds to the next pixel", [](Stage& s) { s.pic1.L += 8; },
            { index(LaneBox::pic1), false, true, QRect(41, 40, 32, 32) } },
        { "another icon of the pool", [](Stage& s) { s.pic2.picture.member = 5; },
            { index(LaneBox::pic2), true, false, QRect(60, 40, 32, 32) } },
        { "another background colour", [](Stage& s) { s.pic3.backColor = 0x00FF00; },
            { index(LaneBox::pic3), true, false, QRect(80, 40, 32, 32) } },
        { "a new picture of another size in the same place",
            [](Stage& s) {
                s.picdisplay2.picture = PictureRef::fromFile("c.bmp");
                s.picdisplay2.W = 3000;
            },
            { index(LaneBox::picdisplay2), true, true, QRect(400, 10, 200, 100) } },
        { "a picture that becomes empty",
            [](Stage& s) {
                s.picdisplay.picture = PictureRef::empty();
                s.picdisplay.W = s.picdisplay.H = 0;
            },
            { index(LaneBox::picdisplay), true, true, QRect(100, 10, 0, 0) } },
        { "a box that shrinks to nothing with its picture", [](Stage& s) { s.pic4.W = 0; },
            { index(LaneBox::pic4), true, true, QRect(100, 40, 0, 32) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxLayers layers;
        Stage stage = shownStage();
        // Takes up the baseline; without it the next update would report every box instead of just
        // the changed one.
        layers.update(stage);
        c.change(stage);
        const std::vector<LayerUpdate> updates = layers.update(stage);
        if (c.expected == LayerUpdate {}) {
            EXPECT_TRUE(updates.empty());
            continue;
        }
        ASSERT_EQ(updates.size(), 1U);
        EXPECT_EQ(updates[0], c.expected);
    }
}

TEST(BoxLayers, ABoxThatComesBackFromNothingShowsItsLookAgain)
{
    BoxLayers layers;
    Stage stage = shownStage();
    layers.update(stage);
    // The picture and colour stay the same throughout, so the new look expected at the end comes
    // from the size alone: going to zero width drops what was shown, and coming back must supply
    // it again.
    stage.pic1.W = 0;
    layers.update(stage);
    stage.pic1.W = 480;
    const std::vector<LayerUpdate> updates = layers.update(stage);
    ASSERT_EQ(updates.size(), 1U);
    EXPECT_EQ(updates[0], (LayerUpdate { index(LaneBox::pic1), true, true, QRect(40, 40, 32, 32) }));
}

} // namespace
