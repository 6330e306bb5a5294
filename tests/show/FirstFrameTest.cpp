// The first frame: settings applied, both slide pictures and their icons
// placed outside the display, the hidden cells written, and the gradient.

#include "show/FirstFrame.h"

#include "fakes/ScriptedEnv.h"
#include "show/Gradient.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using show::Box;
using show::PictureRef;
using show::Stage;

using fakes::ScriptedEnv;

// A 9600 x 7200 twip display (640 x 480 pixels); Rnd 0.5 once the draws
// run out.
ScriptedEnv frameEnv()
{
    ScriptedEnv env;
    env.afterDraws = 0.5;
    return env;
}

settings::ShowValues withPictures(std::vector<std::string> names)
{
    settings::ShowValues v;
    v.pictures = std::move(names);
    return v;
}

struct Loaded {
    Stage stage;
    show::LoadValues values;
    bool music = false;
};

Loaded load(const settings::ShowValues& v, ScriptedEnv& env)
{
    Loaded r;
    r.values = show::applySettings(r.stage, v);
    show::placeFirstPictures(r.stage, r.values, env);
    r.music = show::writeMusicCells(r.stage, v);
    show::parkFocusBox(r.stage, env);
    return r;
}

void expectIconsBeside(const Stage& s)
{
    const Box& P = s.picdisplay;
    const Box& Q = s.picdisplay2;
    EXPECT_DOUBLE_EQ(s.pic1.L, P.L + P.W + 200);
    EXPECT_DOUBLE_EQ(s.pic3.L + s.pic3.W, P.L - 200);
    EXPECT_DOUBLE_EQ(s.pic1.T, P.T + P.H / 2 - 240);
    EXPECT_DOUBLE_EQ(s.pic3.T, s.pic1.T);
    EXPECT_EQ(s.pic3.picture, s.pic1.picture);
    EXPECT_DOUBLE_EQ(s.pic2.L + s.pic2.W, Q.L - 200);
    EXPECT_DOUBLE_EQ(s.pic4.L, Q.L + Q.W + 200);
    EXPECT_DOUBLE_EQ(s.pic2.T, Q.T + Q.H / 2 - 240);
    EXPECT_DOUBLE_EQ(s.pic4.T, s.pic2.T);
    EXPECT_EQ(s.pic4.picture, s.pic2.picture);
}

TEST(FirstFrame, ListOrderTakesEntriesZeroAndOne)
{
    struct Case {
        std::vector<std::string> names;
        std::string firstFile, secondFile, cursor;
    };
    const std::vector<Case> cases = {
        { { "a.bmp" }, "a.bmp", "a.bmp", "0" },
        { { "a.bmp", "b.bmp" }, "a.bmp", "b.bmp", "1" },
        { { "a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp" }, "a.bmp", "b.bmp", "1" },
    };
    for (const Case& c : cases) {
        ScriptedEnv env = frameEnv();
        for (const auto& n : c.names)
            env.sizes[n] = { 3000, 1500 };
        env.draws = { 0.25, 0.5, 0.75, 0.125 };
        settings::ShowValues v = withPictures(c.names);
        v.hasOpRandom = true;
        v.opRandom = 0;
        Loaded r = load(v, env);
        SCOPED_TRACE(c.names.size());
        const Stage& s = r.stage;
        EXPECT_EQ(s.picdisplay.picture, PictureRef::fromFile(c.firstFile));
        EXPECT_EQ(s.picdisplay2.picture, PictureRef::fromFile(c.secondFile));
        EXPECT_EQ(s.Label5, c.cursor);
        EXPECT_EQ(s.Label4, "0");
        EXPECT_EQ(s.Label7, "999999");
        // Rnd 0.25 for the first top, 0.5 for pic1's icon, 0.75 for the second top, 0.125 for pic2's icon.
        EXPECT_DOUBLE_EQ(s.picdisplay.T, std::floor((7200 - 1500) * 0.25 + 1));
        EXPECT_DOUBLE_EQ(s.picdisplay.L, -3000 - 200);
        EXPECT_EQ(s.pic1.picture, PictureRef::pool(PictureRef::Source::Picture2, 4));
        EXPECT_DOUBLE_EQ(s.picdisplay2.T, std::floor((7200 - 1500) * 0.75 + 1));
        EXPECT_DOUBLE_EQ(s.picdisplay2.L, 9600 + 200 + 480);
        EXPECT_EQ(s.pic2.picture, PictureRef::pool(PictureRef::Source::Picture1, 0));
        EXPECT_DOUBLE_EQ(s.pic1.L, 0); // pic1 stands at the display's left edge
        EXPECT_DOUBLE_EQ(s.picfocus.T, 7200 + 10);
        EXPECT_EQ(env.log, "SrrSrr");
        expectIconsBeside(s);
    }
}

TEST(FirstFrame, RandomOrderDrawsBothIndicesAfterReseeds)
{
    ScriptedEnv env = frameEnv();
    std::vector<std::string> names = { "a.bmp", "b.bmp", "c.bmp", "d.bmp" };
    for (const auto& n : names)
        env.sizes[n] = { 1500, 1500 };
    // i, first top, pic1 icon, j, second top, pic2 icon
    env.draws = { 0.99, 0.0, 0.999, 0.99, 0.0, 0.999 };
    settings::ShowValues v = withPictures(names);
    v.hasOpRandom = true;
    v.opRandom = 1;
    Loaded r = load(v, env);
    EXPECT_EQ(r.stage.picdisplay.picture, PictureRef::fromFile("d.bmp"));
    EXPECT_EQ(r.stage.picdisplay2.picture, PictureRef::fromFile("d.bmp")); // j may equal i
    EXPECT_EQ(r.stage.Label5, "3");
    EXPECT_EQ(r.stage.Label4, "1");
    EXPECT_EQ(env.log,
        "SrSrr"
        "SrSrr");
    EXPECT_DOUBLE_EQ(r.stage.picdisplay.T, 1); // Int(x * 0 + 1)
    EXPECT_EQ(r.stage.pic1.picture, PictureRef::pool(PictureRef::Source::Picture2, 7));
    EXPECT_EQ(r.stage.pic2.picture, PictureRef::pool(PictureRef::Source::Picture1, 4));
    expectIconsBeside(r.stage);
}

TEST(FirstFrame, TallPictureIsCutAndParksTheSecond)
{
    struct Case {
        double firstH;
        double expectFirstH;
        bool secondParked;
    };
    // SH = 7200; two thirds of it is 4800.
    const std::vector<Case> cases = {
        { 9000, 7100, true }, // taller than the display: cut to SH - 100
        { 7201, 7100, true }, // one twip taller: cut
        { 7200, 7200, true }, // exactly SH: not cut
        { 4801, 4801, true }, // just over two thirds: parks the second
        { 4800, 4800, false }, // exactly two thirds: does not
    };
    for (const Case& c : cases) {
        ScriptedEnv env = frameEnv();
        env.sizes["tall.bmp"] = { 2000, c.firstH };
        env.sizes["b.bmp"] = { 2000, 1000 };
        Loaded r = load(withPictures({ "tall.bmp", "b.bmp" }), env);
        SCOPED_TRACE(c.firstH);
        EXPECT_DOUBLE_EQ(r.stage.picdisplay.H, c.expectFirstH);
        // At least two thirds of the uncut picture lies above the bottom edge.
        EXPECT_LE(r.stage.picdisplay.T + c.firstH / 3 * 2, 7200);
        if (c.secondParked)
            EXPECT_DOUBLE_EQ(r.stage.picdisplay2.T, 7200);
        else
            EXPECT_LT(r.stage.picdisplay2.T, 7200);
        expectIconsBeside(r.stage);
    }
}

TEST(FirstFrame, NoPicturesGivesEmptyBoxesAndIcons)
{
    ScriptedEnv env = frameEnv();
    Loaded r = load(settings::ShowValues {}, env);
    const Stage& s = r.stage;
    EXPECT_EQ(s.picdisplay.picture, PictureRef::empty());
    EXPECT_EQ(s.picdisplay2.picture, PictureRef::empty());
    EXPECT_DOUBLE_EQ(s.picdisplay.W, 0);
    EXPECT_DOUBLE_EQ(s.picdisplay2.H, 0);
    EXPECT_EQ(s.Label5, "-1");
    EXPECT_EQ(s.Label4, ""); // no order line
    EXPECT_EQ(s.Label1, ""); // no speed line
    EXPECT_EQ(s.Label6, "");
    EXPECT_FALSE(r.music);
    EXPECT_NE(s.pic1.picture, PictureRef::empty());
    EXPECT_NE(s.pic2.picture, PictureRef::empty());
    expectIconsBeside(s);
}

TEST(FirstFrame, KeysThatActAtOnce)
{
    struct Case {
        bool hasColour;
        std::string colourText;
        std::uint32_t expect;
    };
    const std::vector<Case> cases = {
        { true, "16711680", 16711680u }, { true, "blue", 0u }, // no number counts as 0
        { false, "", 0u }, // no line: black
    };
    for (const Case& c : cases) {
        ScriptedEnv env = frameEnv();
        settings::ShowValues v;
        v.hasOpBackColor = c.hasColour;
        v.opBackColor = c.colourText;
        v.hasOpSpeed = true;
        v.opSpeed = "75";
        v.hasOpRmusic = true;
        v.opRmusic = "1";
        Loaded r = load(v, env);
        SCOPED_TRACE(c.colourText);
        const Stage& s = r.stage;
        EXPECT_EQ(s.backColor, c.expect);
        for (const Box* b :
            { &s.pic1, &s.pic2, &s.pic3, &s.pic4, &s.picfocus, &s.picdisplay, &s.picdisplay2 })
            EXPECT_EQ(b->backColor, c.expect);
        EXPECT_EQ(s.Label1, "75");
        EXPECT_EQ(s.Label6, "1");
        EXPECT_TRUE(r.music);
    }
}

TEST(FirstFrame, MusicModeZeroOrMissingDoesNotStart)
{
    for (const char* mode : { "0", "x", "" }) {
        Stage s;
        settings::ShowValues v;
        v.hasOpRmusic = *mode != '\0';
        v.opRmusic = mode;
        EXPECT_FALSE(show::writeMusicCells(s, v)) << mode;
        EXPECT_EQ(s.Label7, "999999");
    }
}

TEST(Gradient, BandsDarkenByTwoAndStop)
{
    // From white: band k has 255 - 2k in each component, down to 1.
    auto white = show::gradientBands(16777215, 12700);
    ASSERT_EQ(white.size(), 128u); // y = 0, 100, ..., 12700
    for (std::size_t k = 0; k < white.size(); ++k) {
        const int expect = std::max(255 - 2 * static_cast<int>(k), 1);
        EXPECT_EQ(white[k], (show::Band { static_cast<int>(k) * 100, expect, expect, expect })) << k;
    }
    EXPECT_EQ(white[127].red, 1);

    // An odd component stops at 1, an even one at 2; 0, 1 and 2 never change.
    // Colour 00BBGGRR: red 7, green 8, blue 2.
    auto mixed = show::gradientBands(7 + 8 * 256 + 2 * 65536, 1000);
    ASSERT_EQ(mixed.size(), 11u);
    const int reds[] = { 7, 5, 3, 1, 1 };
    const int greens[] = { 8, 6, 4, 2, 2 };
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(mixed[k].red, reds[k]);
        EXPECT_EQ(mixed[k].green, greens[k]);
        EXPECT_EQ(mixed[k].blue, 2);
    }
    auto black = show::gradientBands(0, 7200);
    EXPECT_EQ(black.size(), 73u);
    EXPECT_EQ(black.back(), (show::Band { 7200, 0, 0, 0 }));
}

} // namespace
