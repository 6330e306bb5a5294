// The lane tick against its edge cases on a 9600 x 7200 twip display, with a
// scripted random source and pictures whose sizes are known by file name.

#include "show/Lanes.h"

#include "fakes/ScriptedEnv.h"
#include "show/FirstFrame.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using show::Box;
using show::PictureRef;
using show::SizeTwips;
using show::Stage;
using Source = PictureRef::Source;

using fakes::ScriptedEnv;

// The lane tests' pictures, by file name.
ScriptedEnv laneEnv()
{
    // A name missing from this table, such as x.bmp in the test of empty pictures, gives a picture
    // of no size. The tallest entry, d.bmp at 4500, stays under 4800, two thirds of the display's
    // height, so a picture loaded from this table does not park the other lane's next one. A test
    // that needs that raises a box's height itself.
    ScriptedEnv env;
    env.sizes = {
        { "a.bmp", { 3000, 2000 } },
        { "b.bmp", { 3000, 2000 } },
        { "c.bmp", { 2400, 1800 } },
        { "d.bmp", { 6000, 4500 } },
        { "e.bmp", { 1500, 1200 } },
    };
    return env;
}

// Lets one table or loop run the same case through both lanes, which mirror each other in
// direction but differ in some of their tests.
enum class Lane { First, Second };

// True means that this tick began a new pass; a tick that merely moved, parked or shifted a
// picture gives false.
bool tickLane(Stage& stage, Lane lane, ScriptedEnv& env)
{
    return lane == Lane::First ? show::firstLaneTick(stage, env) : show::secondLaneTick(stage, env);
}

// The lane's own picture box and the other lane's, named here and not taken
// from the lane table, so that a wrong row shows.
Box& own(Stage& s, Lane lane)
{
    return lane == Lane::First ? s.picdisplay : s.picdisplay2;
}
Box& other(Stage& s, Lane lane)
{
    return lane == Lane::First ? s.picdisplay2 : s.picdisplay;
}

const char* laneName(Lane lane)
{
    return lane == Lane::First ? "first lane" : "second lane";
}

// Boxes start with the same back colour as the stage of laneStage, so a test that wants to see the
// colour taken over must change the stage's colour first.
Box picture(double L, double T, double W, double H, const char* file)
{
    return { L, T, W, H, PictureRef::fromFile(file), 0x00336699 };
}
Box icon(double L, double T, const PictureRef& p)
{
    return { L, T, 480, 480, p, 0x00336699 };
}

// Both pictures outside the display, each between its icons, list order,
// cursor on entry 1, step 50. The leading icons have not met.
Stage laneStage()
{
    // The icons are placed by the rule the ticks use, so a tick with step 0 changes nothing. For
    // the first lane: -3200 + 3000 + 200 = 0 leading, -3200 - 200 - 480 = -3880 trailing, and a
    // top of 1000 + 2000 / 2 - 240 = 1760. For the second: 10280 - 680 = 9600 leading and 10280 +
    // 3000 + 200 = 13480 trailing.
    Stage s;
    s.List1 = { "a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp" };
    s.Label1 = "50";
    s.Label4 = "0";
    // The cursor is the entry shown last, counted from 0. With 1 here, the next new pass of either
    // lane in list order takes entry 2, c.bmp.
    s.Label5 = "1";
    s.backColor = 0x00336699;
    s.picdisplay = picture(-3200, 1000, 3000, 2000, "a.bmp");
    s.picdisplay2 = picture(10280, 4000, 3000, 2000, "b.bmp");
    s.pic1 = icon(0, 1760, PictureRef::pool(Source::Picture2, 3));
    s.pic3 = icon(-3880, 1760, PictureRef::pool(Source::Picture2, 3));
    s.pic2 = icon(9600, 4760, PictureRef::pool(Source::Picture1, 2));
    s.pic4 = icon(13480, 4760, PictureRef::pool(Source::Picture1, 2));
    return s;
}

// Makes the lane's pass-over test hold at its next tick whatever the step.
void endPass(Stage& s, Lane lane)
{
    // The lanes read different boxes for this test: the first its trailing icon, the second its
    // picture's own left edge. Moving the wrong one would have no effect. A new pass puts these
    // boxes back at the entry side, so this must be called again before each further pass.
    if (lane == Lane::First)
        s.pic3.L = 20000;
    else
        s.picdisplay2.L = -20000;
}

// Where the two leading icons stand: not met yet, just met, or long past
// each other (the first lane's leading icon ends at pic1.L + 480).
enum class Icons { Apart, Met, Passed };

void placeLeadingIcons(Stage& s, Icons icons)
{
    // The icons have met when pic1.L + 480 is greater than pic2.L. With pic1 at 4000 its right
    // edge is 4480, so pic2 at 4480 only touches and counts as apart, while 4479 counts as met.
    // Passed uses 8000 against 1000, where the same comparison still holds.
    s.pic1.L = icons == Icons::Passed ? 8000 : 4000;
    s.pic2.L = icons == Icons::Apart ? 4480 : icons == Icons::Met ? 4479 : 1000;
}

TEST(LaneTick, MovesOneStepOrThreeInTheFastPhase)
{
    // The fast phase begins when the picture's centre is strictly past the far edge. First lane:
    // 8100 + 1500 = 9600 is still one step, 8101 gives 9601 and three steps, 8101 + 150 = 8251.
    // Second lane: -1500 + 1500 = 0 is one step, -1501 is three. Width counts through the centre,
    // so a 12000 wide picture at 3601 is already fast. Text that is no number, or empty, gives the
    // step 50, but a plain 0 is kept as 0.
    const struct {
        const char* name;
        Lane lane;
        const char* step;
        double L, W, T;
        double expectedL;
    } rows[] = {
        { "first lane, one step", Lane::First, "50", 1000, 3000, 1000, 1050 },
        { "first lane, centre on the far edge", Lane::First, "50", 8100, 3000, 1000, 8150 },
        { "first lane, centre a twip past it", Lane::First, "50", 8101, 3000, 1000, 8251 },
        { "first lane, wider than the display", Lane::First, "50", 3601, 12000, 1000, 3751 },
        { "first lane, step 100 in the fast phase", Lane::First, "100", 8101, 3000, 1000, 8401 },
        { "second lane, one step", Lane::Second, "50", 5000, 3000, 1000, 4950 },
        { "second lane, centre on the far edge", Lane::Second, "50", -1500, 3000, 1000, -1550 },
        { "second lane, centre a twip past it", Lane::Second, "50", -1501, 3000, 1000, -1651 },
        { "second lane, wider than the display", Lane::Second, "50", -5999, 12000, 1000, -6049 },
        { "second lane, step 100", Lane::Second, "100", 5000, 3000, 1000, 4900 },
        { "step 0", Lane::First, "0", 1000, 3000, 1000, 1000 },
        { "step with blanks", Lane::First, " 70 ", 1000, 3000, 1000, 1070 },
        { "step that is no number", Lane::First, "abc", 1000, 3000, 1000, 1050 },
        { "empty step text", Lane::Second, "", 5000, 3000, 1000, 4950 },
        { "parked picture", Lane::First, "50", 1000, 3000, 7200, 1000 },
        { "a twip above parked", Lane::Second, "50", 5000, 3000, 7199, 4950 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedEnv env = laneEnv();
        // The trailing icon of the first lane is left at -3880, far from its limit, so even the
        // rows in the fast phase do not end the pass. The second lane's farthest case, -6049 with
        // a width of 12000, still reaches well into the display.
        Stage s = laneStage();
        s.Label1 = row.step;
        own(s, row.lane).L = row.L;
        own(s, row.lane).W = row.W;
        // A top of 7200 means parked, and a parked picture does not move sideways. At 7199 it
        // still moves: the top is judged as the tick finds it, before the tick itself may park the
        // picture.
        own(s, row.lane).T = row.T;
        EXPECT_FALSE(tickLane(s, row.lane, env));
        EXPECT_EQ(own(s, row.lane).L, row.expectedL);
        // Moving must not fetch a picture; a load belongs to the start of a pass.
        EXPECT_EQ(env.loads, 0);
    }
}

TEST(LaneTick, PassEndsOnlyPastTheFarEdge)
{
    // Both limits are strict. The first lane ends when pic3.L is greater than 9600 - 200 = 9400.
    // The second ends when picdisplay2.L + 3000 + 880 is less than 0, so -3880 gives exactly 0 and
    // goes on, and -3881 ends it.
    const struct {
        const char* name;
        Lane lane;
        double pic3L, picdisplay2L;
        bool newPass;
    } rows[] = {
        // The first lane reads its trailing icon where the previous tick left it.
        { "first lane, trailing icon 200 inside the edge", Lane::First, 9400, 10280, false },
        { "first lane, a twip further", Lane::First, 9401, 10280, true },
        // 3000 wide, then 200 + 480 + 200 to the trailing icon's far side.
        { "second lane, trailing icon 200 beyond the edge", Lane::Second, -3880, -3880, false },
        { "second lane, a twip further", Lane::Second, -3880, -3881, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedEnv env = laneEnv();
        Stage s = laneStage();
        // Step 0 keeps the tick from moving the boxes across the limit that the row sets to the
        // twip.
        s.Label1 = "0";
        s.pic3.L = row.pic3L;
        s.picdisplay2.L = row.picdisplay2L;
        EXPECT_EQ(tickLane(s, row.lane, env), row.newPass);
        // The cursor shows the new pass independently of the return value: it goes from 1 to 2
        // when an entry is taken and stays put otherwise.
        EXPECT_EQ(s.Label5, row.newPass ? "2" : "1");
    }
}

TEST(LaneTick, NewPictureEntersAtItsEdgeWithANewIcon)
{
    // The first lane enters with its right edge on the display's left edge, so L is minus the
    // width: -2400. Its leading icon is at -2400 + 2400 + 200 = 200 and its trailing one at -2400
    // - 680 = -3080. The second enters at 9600 + 680 = 10280, which puts its leading icon right on
    // the edge at 9600. The icons' top is 0 + 900 - 240 = 660.
    const struct {
        const char* name;
        Lane lane;
        double L, leadingL, leadingT, trailingL;
        PictureRef icon;
    } rows[] = {
        // c.bmp is 2400 x 1800; list order starts it on the top edge.
        { "first lane", Lane::First, -2400, 200, 660, -3080, PictureRef::pool(Source::Picture2, 7) },
        { "second lane", Lane::Second, 10280, 9600, 660, 12880, PictureRef::pool(Source::Picture1, 4) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedEnv env = laneEnv();
        // The one draw picks the icon: 0.99 gives index 7 of the eight in Picture2 for the first
        // lane and index 4 of the five in Picture1 for the second. Both differ from the indexes 3
        // and 2 set up by laneStage, so an icon left unchanged would show.
        env.draws = { 0.99 };
        Stage s = laneStage();
        // Differs from the boxes' own colour, so the check below proves that a new picture takes
        // the stage's colour at that moment.
        s.backColor = 0x00ABCDEF;
        endPass(s, row.lane);
        ASSERT_TRUE(tickLane(s, row.lane, env));
        const Box& P = own(s, row.lane);
        const Box& leading = row.lane == Lane::First ? s.pic1 : s.pic2;
        const Box& trailing = row.lane == Lane::First ? s.pic3 : s.pic4;
        EXPECT_EQ(P.picture, PictureRef::fromFile("c.bmp"));
        EXPECT_EQ(P.W, 2400);
        EXPECT_EQ(P.H, 1800);
        EXPECT_EQ(P.L, row.L);
        EXPECT_EQ(P.T, 0);
        EXPECT_EQ(P.backColor, 0x00ABCDEFU);
        EXPECT_EQ(leading.L, row.leadingL);
        EXPECT_EQ(leading.T, row.leadingT);
        EXPECT_EQ(trailing.L, row.trailingL);
        EXPECT_EQ(trailing.T, row.leadingT);
        // One draw serves both icons of a lane, which therefore show the same picture.
        EXPECT_EQ(leading.picture, row.icon);
        EXPECT_EQ(trailing.picture, row.icon);
        EXPECT_EQ(env.log, "r"); // list order draws only the icon, without re-seeding
        EXPECT_EQ(s.Label5, "2");
    }
}

TEST(LaneTick, ListOrderIsOneCursorForBothLanes)
{
    ScriptedEnv env = laneEnv();
    Stage s = laneStage();
    // With step 0 the other lane's tick inside the loop cannot reach the end of its pass, so the
    // calls to endPass alone decide who takes the next entry.
    s.Label1 = "0";
    // The cursor starts at 1 and advances by one for whichever lane begins a pass. The lanes share
    // out the list between them: after e.bmp at 4 it wraps to a.bmp at 0. Consecutive passes of
    // one lane and alternating ones are mixed on purpose.
    const struct {
        Lane lane;
        const char* file;
        const char* cursor;
    } passes[] = {
        { Lane::First, "c.bmp", "2" },
        { Lane::First, "d.bmp", "3" },
        { Lane::Second, "e.bmp", "4" },
        { Lane::First, "a.bmp", "0" },
        { Lane::Second, "b.bmp", "1" },
        { Lane::Second, "c.bmp", "2" },
    };
    for (const auto& pass : passes) {
        SCOPED_TRACE(std::string(laneName(pass.lane)) + " shows " + pass.file);
        endPass(s, pass.lane);
        ASSERT_TRUE(tickLane(s, pass.lane, env));
        EXPECT_EQ(own(s, pass.lane).picture, PictureRef::fromFile(pass.file));
        EXPECT_EQ(s.Label5, pass.cursor);
        // The other lane's tick without a new pass leaves the cursor alone.
        const Lane otherLane = pass.lane == Lane::First ? Lane::Second : Lane::First;
        EXPECT_FALSE(tickLane(s, otherLane, env));
        EXPECT_EQ(s.Label5, pass.cursor);
    }
}

// The picture named as coming next is the one that the next new pass of
// either lane loads; in random order (for either lane) none is named.
TEST(LaneTick, UpcomingPictureIsWhatTheNextPassLoads)
{
    // If either lane reads the order flag as random, no name is given, because it is not known
    // which lane begins the next pass. The flag 1.0 is such a case: the first lane reads it as
    // list order, the second as random. An empty list gives an empty name too.
    const struct {
        const char* name;
        std::vector<std::string> list;
        const char* order;
        const char* cursor;
        const char* upcoming; // nullptr: none named
    } rows[] = {
        { "list order, the entry after the cursor", { "a.bmp", "b.bmp", "c.bmp" }, "0", "1", "c.bmp" },
        { "list order wraps after the last entry", { "a.bmp", "b.bmp", "c.bmp" }, "0", "2", "a.bmp" },
        { "one entry", { "a.bmp" }, "0", "0", "a.bmp" },
        { "no order line counts as list order", { "a.bmp", "b.bmp" }, "", "0", "b.bmp" },
        { "random order", { "a.bmp", "b.bmp" }, "1", "0", nullptr },
        { "random for the first lane only", { "a.bmp", "b.bmp" }, " 1 ", "0", nullptr },
        { "random for the second lane only", { "a.bmp", "b.bmp" }, "1.0", "0", nullptr },
        { "an empty list", {}, "0", "-1", nullptr },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string(row.name) + ", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            Stage s = laneStage();
            s.List1 = row.list;
            s.Label4 = row.order;
            s.Label5 = row.cursor;
            // Must be read before the tick, since the new pass moves the cursor on and the name
            // would then be that of the entry after it.
            const std::string upcoming = show::upcomingPicture(s);
            EXPECT_EQ(upcoming, row.upcoming ? row.upcoming : "");
            // Without a name there is nothing to compare with what the pass loads, so these rows
            // stop here.
            if (!row.upcoming)
                continue;
            endPass(s, lane);
            ASSERT_TRUE(tickLane(s, lane, env));
            EXPECT_EQ(own(s, lane).picture.file, upcoming);
        }
    }
}

TEST(LaneTick, ListOrderWithOneEntryAlwaysShowsIt)
{
    for (const Lane lane : { Lane::First, Lane::Second }) {
        SCOPED_TRACE(laneName(lane));
        ScriptedEnv env = laneEnv();
        Stage s = laneStage();
        s.List1 = { "e.bmp" };
        // The cursor already stands on the last entry, so each pass goes through the wrap: 0 + 1
        // is past the end and becomes 0 again.
        s.Label5 = "0";
        for (int pass = 0; pass < 3; ++pass) {
            endPass(s, lane);
            ASSERT_TRUE(tickLane(s, lane, env));
            EXPECT_EQ(own(s, lane).picture, PictureRef::fromFile("e.bmp"));
            EXPECT_EQ(s.Label5, "0");
        }
    }
}

TEST(LaneTick, RandomOrderReseedsBeforeEachOfItsTwoDraws)
{
    // The draws are used in the order top, entry, icon. A draw of 0.5 gives the top Int(7200 x 0.5
    // + 1) = 3601, and 0.3 of five entries gives Int(1.5) = 1, b.bmp. At the high end 0.99999
    // gives a top of 7200 and entry 4. The last row has 0.2 x 5 = 1, the picture the second lane
    // is showing: a repeat is accepted and not drawn again.
    const struct {
        const char* name;
        Lane lane;
        double topDraw, indexDraw, iconDraw;
        double T;
        const char* file;
        const char* cursor;
        PictureRef icon;
    } rows[] = {
        // b.bmp and a.bmp are 3000 x 2000: two thirds of them is 1333.33...
        { "first lane, middle", Lane::First, 0.5, 0.3, 0.99, 3601, "b.bmp", "1",
            PictureRef::pool(Source::Picture2, 7) },
        { "second lane, middle", Lane::Second, 0.5, 0.3, 0.99, 3601, "b.bmp", "1",
            PictureRef::pool(Source::Picture1, 4) },
        { "lowest draws", Lane::First, 0, 0, 0, 1, "a.bmp", "0", PictureRef::pool(Source::Picture2, 0) },
        // e.bmp is 1200 tall: from a top of 7200 it is pulled up to leave 800 above the bottom.
        { "highest draws, pulled up", Lane::Second, 0.99999, 0.99999, 0.99999, 6400, "e.bmp", "4",
            PictureRef::pool(Source::Picture1, 4) },
        { "repeats the other lane's picture", Lane::First, 0.5, 0.2, 0.5, 3601, "b.bmp", "1",
            PictureRef::pool(Source::Picture2, 4) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedEnv env = laneEnv();
        env.draws = { row.topDraw, row.indexDraw, row.iconDraw };
        Stage s = laneStage();
        s.Label4 = "1";
        endPass(s, row.lane);
        ASSERT_TRUE(tickLane(s, row.lane, env));
        // In the log S stands for a re-seed and r for a draw. The top and the entry each have a
        // re-seed just before them; the icon's draw follows without one. Swapping or merging these
        // steps would change which scripted value goes where.
        EXPECT_EQ(env.log, "SrSrr");
        EXPECT_EQ(own(s, row.lane).T, row.T);
        EXPECT_EQ(own(s, row.lane).picture, PictureRef::fromFile(row.file));
        // Random order also writes the cursor, so a later change to list order goes on from the
        // entry drawn here.
        EXPECT_EQ(s.Label5, row.cursor);
        EXPECT_EQ((row.lane == Lane::First ? s.pic1 : s.pic2).picture, row.icon);
    }
}

TEST(LaneTick, OrderFlagIsReadDifferentlyByEachLane)
{
    // The first lane trims blanks and then compares with the text 1, so 1.0 and 01 are list order
    // to it. The second compares the value, so both are random. The two lanes can thus run in
    // different orders under one flag.
    const struct {
        const char* flag;
        bool firstRandom, secondRandom;
    } rows[] = {
        { "1", true, true },
        { " 1 ", true, true },
        { "0", false, false },
        // The second lane takes the flag as a number, the first compares text.
        { "1.0", false, true },
        { "01", false, true },
        // An order flag that is not a number means list order.
        { "", false, false },
        { "x", false, false },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string("flag \"") + row.flag + "\", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            Stage s = laneStage();
            s.Label4 = row.flag;
            endPass(s, lane);
            ASSERT_TRUE(tickLane(s, lane, env));
            // The log tells the order used without looking at the picture: five marks for random
            // order, a single icon draw for list order.
            EXPECT_EQ(env.log, (lane == Lane::First ? row.firstRandom : row.secondRandom) ? "SrSrr" : "r");
            // The flag is only read; a tick must not write it back in a tidier form.
            EXPECT_EQ(s.Label4, row.flag);
        }
    }
}

TEST(LaneTick, NewPictureIsCutAndPulledUp)
{
    // A height above 7200 is cut to 7100, and the width stays as it was. Then, if the top plus two
    // thirds of the height is greater than 7200, the top is pulled up to 7200 less those two
    // thirds. At 5200 a height of 3000 ends at exactly 7200 and stays, while 3003 needs 2002 and
    // comes up to 5198. The cut comes first: 7200 - 7100 x 2 / 3 = 2466.67, from the cut height.
    const struct {
        const char* name;
        double H;
        bool random;
        double topDraw; // random order: the top is Int(7200 x draw + 1)
        double expectedH, expectedT;
    } rows[] = {
        // Strictly greater: a picture exactly as tall as the display is not cut.
        { "exactly the display's height", 7200, false, 0, 7200, 0 },
        { "a twip taller", 7201, false, 0, 7100, 0 },
        { "top 5200, exactly a third below", 3000, true, 0.7221, 3000, 5200 },
        { "top 5200, more than a third below", 3003, true, 0.7221, 3003, 5198 },
        { "top 7200, cut picture", 7201, true, 0.99999, 7100, 2466.6666666666665 },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string(row.name) + ", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            env.sizes["c.bmp"] = { 2000, row.H };
            // In list order the same c.bmp comes from the cursor, which goes from 1 to 2, so one
            // changed size serves both kinds of row.
            env.draws = { row.topDraw, 0.5 }; // 0.5 of five entries is c.bmp
            Stage s = laneStage();
            s.Label4 = row.random ? "1" : "0";
            endPass(s, lane);
            ASSERT_TRUE(tickLane(s, lane, env));
            ASSERT_EQ(own(s, lane).picture, PictureRef::fromFile("c.bmp"));
            EXPECT_EQ(own(s, lane).W, 2000);
            EXPECT_EQ(own(s, lane).H, row.expectedH);
            // Two thirds of 7100 has no exact binary value, hence a comparison that allows for
            // rounding.
            EXPECT_DOUBLE_EQ(own(s, lane).T, row.expectedT);
        }
    }
}

TEST(LaneTick, EmptyPictureKeepsTheBoxAtZeroSize)
{
    // The cursor ends at 0 in these rows: an empty list sets it there, and the two-entry list
    // wraps from 1 to 0. An entry that cannot be loaded is not skipped; the pass begins with it
    // and its name is kept in the box.
    const struct {
        const char* name;
        std::vector<std::string> list;
        const char* order;
        const char* cursor;
        double leadingT; // the box's top (0, or 1 from a random draw of 0) less half an icon
    } rows[] = {
        { "empty list, list order", {}, "0", "0", -240 },
        { "empty list, random order", {}, "1", "0", -239 },
        { "entry that does not load", { "x.bmp", "gone.bmp" }, "0", "0", -240 },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string(row.name) + ", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            Stage s = laneStage();
            s.List1 = row.list;
            s.Label4 = row.order;
            endPass(s, lane);
            ASSERT_TRUE(tickLane(s, lane, env));
            const Box& P = own(s, lane);
            EXPECT_EQ(P.picture, row.list.empty() ? PictureRef::empty() : PictureRef::fromFile("x.bmp"));
            EXPECT_EQ(P.W, 0);
            EXPECT_EQ(P.H, 0);
            // The first lane's entry position is minus the width, and with no width that is 0. The
            // second lane's is 10280 whatever the width.
            EXPECT_EQ(P.L, lane == Lane::First ? 0 : 10280);
            EXPECT_EQ(s.Label5, row.cursor);
            // The icons stand 200 twips either side of the empty box.
            const Box& leading = lane == Lane::First ? s.pic1 : s.pic2;
            const Box& trailing = lane == Lane::First ? s.pic3 : s.pic4;
            EXPECT_EQ(leading.L, lane == Lane::First ? 200 : 9600);
            EXPECT_EQ(trailing.L, lane == Lane::First ? -680 : 10480);
            EXPECT_EQ(leading.T, row.leadingT);
        }
    }
}

TEST(LaneTick, OverlapMovesAboveOrBelowTheOtherPicture)
{
    // P is the ticking lane's picture, Q the other's. P moves when the icons have met and its top
    // lies from QT up to, but not including, QT + QH. A top of 3600 or more goes above, to QT -
    // PH: 3000 - 1000 = 2000. A smaller one goes below, to QT + QH = 5000. If above would be
    // negative, as 1000 - 1500 is, P gets 0 and Q moves down to PH, 1500.
    const struct {
        const char* name;
        double PT, PH, QT, QH;
        Icons icons;
        double expectedPT, expectedQT;
        double otherLeadingT; // the other lane's leading icon, centred on Q at the end of the tick
    } rows[] = {
        { "top exactly at half the display moves above", 3600, 1000, 3000, 2000, Icons::Met, 2000, 3000,
            3760 },
        { "top a twip above half moves below", 3599, 1000, 3000, 2000, Icons::Met, 5000, 3000, 3760 },
        { "top on the other's top, upper half", 3000, 1000, 3000, 2000, Icons::Met, 5000, 3000, 3760 },
        { "top on the other's top, lower half", 4000, 1000, 4000, 2000, Icons::Met, 3000, 4000, 4760 },
        { "top on the other's bottom edge", 5000, 1000, 3000, 2000, Icons::Met, 5000, 3000, 3760 },
        { "leading icons have not met", 3600, 1000, 3000, 2000, Icons::Apart, 3600, 3000, 3760 },
        { "pictures long past each other", 3600, 1000, 3000, 2000, Icons::Passed, 2000, 3000, 3760 },
        { "only the lower part in the other's band", 2500, 1000, 3000, 2000, Icons::Met, 2500, 3000, 3760 },
        { "sticks out above: the other is pushed down", 3600, 1500, 1000, 3000, Icons::Met, 0, 1500, 2760 },
        { "moved below, exactly a third hangs below", 3000, 1800, 2000, 4000, Icons::Met, 6000, 2000, 3760 },
        { "moved below and parked", 3000, 1803, 2000, 4000, Icons::Met, 7200, 2000, 3760 },
        { "parked picture lifted above", 7200, 1500, 6000, 1500, Icons::Met, 4500, 6000, 6510 },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string(row.name) + ", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            Stage s = laneStage();
            // With step 0 only the vertical rules act, and the icons' places are exactly those set
            // next.
            s.Label1 = "0";
            // The meeting test reads the icons as they stood before this tick. The picture's own
            // position set below would put its icon elsewhere, for instance 1000 + 3000 + 200 =
            // 4200 for the first lane, and the row with icons apart would then count as met.
            placeLeadingIcons(s, row.icons);
            own(s, lane).L = lane == Lane::First ? 1000 : 5000;
            own(s, lane).T = row.PT;
            own(s, lane).H = row.PH;
            other(s, lane).T = row.QT;
            other(s, lane).H = row.QH;
            EXPECT_FALSE(tickLane(s, lane, env));
            EXPECT_EQ(own(s, lane).T, row.expectedPT);
            EXPECT_EQ(other(s, lane).T, row.expectedQT);
            // A tick also lines up the other lane's leading icon with its picture, at QT + QH / 2
            // - 240. When Q is pushed down to 1500 with a height of 3000, that gives 2760, so the
            // icon follows in the same tick.
            EXPECT_EQ((lane == Lane::First ? s.pic2 : s.pic1).T, row.otherLeadingT);
        }
    }
}

TEST(LaneTick, ParksAPictureWithMoreThanAThirdBelowTheDisplay)
{
    // Parking starts when the top plus two thirds of the height is greater than 7200: 5200 + 2000
    // stays, 5201 + 2000 parks. Unlike a new picture, one under way is not pulled up but sent to
    // 7200, where it waits.
    const struct {
        const char* name;
        double T, expectedT;
    } rows[] = {
        // 3000 tall: two thirds of it are 2000 twips.
        { "exactly a third below", 5200, 5200 },
        { "a twip more", 5201, 7200 },
        { "already parked", 7200, 7200 },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string(row.name) + ", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            // The leading icons have not met in this stage, so the overlap rule stays out of it,
            // even though the first lane's picture at 5200 has its top within the second's band of
            // 4000 to 6000.
            Stage s = laneStage();
            own(s, lane).L = lane == Lane::First ? 1000 : 5000;
            own(s, lane).H = 3000;
            own(s, lane).T = row.T;
            EXPECT_FALSE(tickLane(s, lane, env));
            EXPECT_EQ(own(s, lane).T, row.expectedT);
        }
    }
}

TEST(LaneTick, NewPictureIsParkedWhileTheOtherFillsTwoThirds)
{
    // Two thirds of 7200 is 4800, and the limit is strict. One twip more sends the new picture to
    // 7200 instead of its entry top of 0. Its icons go along: 7200 + 900 - 240 = 7860.
    const struct {
        const char* name;
        double QH;
        double T, leadingT; // c.bmp is 1800 tall
    } rows[] = {
        { "other exactly two thirds of the display", 4800, 0, 660 },
        { "a twip taller", 4801, 7200, 7860 },
    };
    for (const auto& row : rows) {
        for (const Lane lane : { Lane::First, Lane::Second }) {
            SCOPED_TRACE(std::string(row.name) + ", " + laneName(lane));
            ScriptedEnv env = laneEnv();
            Stage s = laneStage();
            other(s, lane).H = row.QH;
            endPass(s, lane);
            ASSERT_TRUE(tickLane(s, lane, env));
            EXPECT_EQ(own(s, lane).T, row.T);
            EXPECT_EQ((lane == Lane::First ? s.pic1 : s.pic2).T, row.leadingT);
            EXPECT_EQ(s.Label5, "2"); // the pass has begun all the same
        }
    }
}

TEST(LaneTick, NewPassReleasesTheOtherLanesParkedPicture)
{
    // Release puts the other picture in the middle, (7200 - 2000) / 2 = 2600, and back outside its
    // entry side: 9600 + 690 = 10290 for the second lane's, -3000 - 690 = -3690 for the first's.
    // Only a top of 7200 counts as parked; at 7199 nothing is moved. With a height of 5000 the new
    // picture is parked, yet the other comes back at 1100, so the two never wait for each other.
    const struct {
        const char* name;
        Lane lane;
        double QT, QH;
        double expectedQT, expectedQL, ownT;
        double otherLeadingT;
    } rows[] = {
        { "first lane releases", Lane::First, 7200, 2000, 2600, 10290, 0, 3360 },
        { "second lane releases", Lane::Second, 7200, 2000, 2600, -3690, 0, 3360 },
        { "first lane, a twip above parked", Lane::First, 7199, 2000, 7199, 10280, 0, 7959 },
        { "second lane, a twip above parked", Lane::Second, 7199, 2000, 7199, -3200, 0, 7959 },
        // Entry parking comes first, and the other picture is still released.
        { "first lane parks its own and releases", Lane::First, 7200, 5000, 1100, 10290, 7200, 3360 },
        { "second lane parks its own and releases", Lane::Second, 7200, 5000, 1100, -3690, 7200, 3360 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedEnv env = laneEnv();
        Stage s = laneStage();
        other(s, row.lane).T = row.QT;
        other(s, row.lane).H = row.QH;
        endPass(s, row.lane);
        ASSERT_TRUE(tickLane(s, row.lane, env));
        EXPECT_EQ(other(s, row.lane).T, row.expectedQT);
        EXPECT_EQ(other(s, row.lane).L, row.expectedQL);
        EXPECT_EQ(own(s, row.lane).T, row.ownT);
        if (row.lane == Lane::First) {
            EXPECT_EQ(s.pic2.T, row.otherLeadingT);
            EXPECT_EQ(s.pic4.T, row.otherLeadingT); // the first lane keeps pic4 in line with pic2
        } else {
            EXPECT_EQ(s.pic1.T, row.otherLeadingT);
            EXPECT_EQ(s.pic3.T, 1760); // the second lane sets no part of pic3
        }
    }
}

TEST(LaneTick, TallPictureHoldsBackEveryNewPictureOfTheOtherLane)
{
    ScriptedEnv env = laneEnv();
    Stage s = laneStage();
    s.Label1 = "0";
    // The first lane's picture stands still and begins no pass of its own here, so the condition
    // lasts through all three passes of the second lane.
    s.picdisplay.H = 5000; // more than two thirds of 7200
    for (const char* cursor : { "2", "3", "4" }) {
        SCOPED_TRACE(cursor);
        // Even a parked picture's pass can end here, because endPass sets its left edge directly
        // and the pass-over test does not ask whether it is parked.
        endPass(s, Lane::Second);
        ASSERT_TRUE(tickLane(s, Lane::Second, env));
        EXPECT_EQ(s.picdisplay2.T, 7200);
        EXPECT_EQ(s.Label5, cursor);
        EXPECT_FALSE(tickLane(s, Lane::First, env));
        // An ordinary tick of the first lane does not release the waiting picture; that takes a
        // new pass.
        EXPECT_EQ(s.picdisplay2.T, 7200);
    }
    // The tall picture's lane begins its next pass and lets the waiting one in;
    // e.bmp (1200 tall) from entry 0 comes back centred.
    endPass(s, Lane::First);
    ASSERT_TRUE(tickLane(s, Lane::First, env));
    EXPECT_EQ(s.picdisplay.picture, PictureRef::fromFile("a.bmp"));
    // (7200 - 1200) / 2 = 3000. The height used is that of e.bmp, the last one loaded while
    // waiting; c.bmp and d.bmp were replaced without being let in.
    EXPECT_EQ(s.picdisplay2.T, 3000);
    EXPECT_EQ(s.picdisplay2.L, 10290);
}

TEST(LaneTick, ReleasedPictureResumesFromItsEntrySide)
{
    // Release leaves the picture 690 outside its edge, and its own next tick takes one step of 50
    // from there: 10290 - 50 = 10240 and -3690 + 50 = -3640. That tick also brings both icons into
    // line, such as 10240 - 680 = 9560 and 10240 + 3000 + 200 = 13440.
    const struct {
        const char* name;
        Lane releasing;
        double L, leadingL, trailingL, iconsT;
    } rows[] = {
        { "second lane's picture", Lane::First, 10240, 9560, 13440, 3360 },
        { "first lane's picture", Lane::Second, -3640, -440, -4320, 3360 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedEnv env = laneEnv();
        Stage s = laneStage();
        other(s, row.releasing).T = 7200;
        endPass(s, row.releasing);
        ASSERT_TRUE(tickLane(s, row.releasing, env));
        const Lane released = row.releasing == Lane::First ? Lane::Second : Lane::First;
        // The release itself does not place both icons in full; after this tick of the released
        // lane they can be checked as a set.
        EXPECT_FALSE(tickLane(s, released, env));
        EXPECT_EQ(own(s, released).L, row.L);
        EXPECT_EQ(own(s, released).T, 2600);
        const Box& leading = released == Lane::First ? s.pic1 : s.pic2;
        const Box& trailing = released == Lane::First ? s.pic3 : s.pic4;
        EXPECT_EQ(leading.L, row.leadingL);
        EXPECT_EQ(trailing.L, row.trailingL);
        EXPECT_EQ(leading.T, row.iconsT);
        EXPECT_EQ(trailing.T, row.iconsT);
    }
}

TEST(LaneTick, StepZeroKeepsEverythingStill)
{
    ScriptedEnv env = laneEnv();
    Stage s = laneStage();
    s.Label1 = "0";
    // The copy is taken before the first tick, so a rounding drift or a single shift anywhere in
    // the 2000 ticks would show in the comparison.
    const show::LaneBoxes before = show::laneBoxes(s);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(show::firstLaneTick(s, env));
        EXPECT_FALSE(show::secondLaneTick(s, env));
    }
    EXPECT_FALSE(show::changesSince(before, s).any());
    EXPECT_EQ(s.Label5, "1");
    EXPECT_EQ(env.loads, 0);
    // No draw and no re-seed either: ticks that do nothing must not use up the random sequence.
    EXPECT_EQ(env.log, "");
}

TEST(LaneChanges, NamesTheBoxesATickMovedOrRepainted)
{
    using show::LaneBox;
    ScriptedEnv env = laneEnv();
    // Gives icon 7 at the new pass in place of 3. Were the same icon drawn again, its boxes would
    // not count as repainted and the mask below would not match.
    env.draws = { 0.99 };
    Stage s = laneStage();

    show::LaneBoxes before = show::laneBoxes(s);
    show::firstLaneTick(s, env);
    show::LaneChanges moved = show::changesSince(before, s);
    // Each box has a bit at its enum value, in one mask for geometry and another for looks. A
    // plain move sets geometry bits for the ticking lane's three boxes and no look bits, so
    // nothing needs repainting.
    for (const LaneBox b : { LaneBox::picdisplay, LaneBox::pic1, LaneBox::pic3 })
        EXPECT_TRUE(moved.geometry >> static_cast<int>(b) & 1) << static_cast<int>(b);
    for (const LaneBox b : { LaneBox::picdisplay2, LaneBox::pic2, LaneBox::pic4 })
        EXPECT_FALSE(moved.has(b)) << static_cast<int>(b);
    EXPECT_EQ(moved.look, 0);

    endPass(s, Lane::First);
    // The comparison needs a copy from just before the tick, and after endPass, or that helper's
    // own change to pic3 would be counted.
    before = show::laneBoxes(s);
    ASSERT_TRUE(show::firstLaneTick(s, env));
    const show::LaneChanges newPass = show::changesSince(before, s);
    // Compared as a whole mask, so a bit for a box of the other lane would fail it too.
    EXPECT_EQ(newPass.look,
        1 << static_cast<int>(LaneBox::picdisplay) | 1 << static_cast<int>(LaneBox::pic1)
            | 1 << static_cast<int>(LaneBox::pic3));

    s.Label1 = "0";
    before = show::laneBoxes(s);
    show::secondLaneTick(s, env);
    EXPECT_FALSE(show::changesSince(before, s).any());
}

// The show from its first frame: three pictures in list order, the first lane
// with A moving right from the left edge, the second with B moving left from
// the right edge, each timer ticking at its own interval.
class ShowFromFirstFrame : public testing::Test {
protected:
    ScriptedEnv env = laneEnv();
    Stage s;
    // Simulated time in milliseconds. It carries on from one runUntil call to the next, so the
    // times checked in a test count from the first frame.
    long long ms = 0;

    void SetUp() override
    {
        env.sizes = { { "A.bmp", { 3000, 1000 } }, { "B.bmp", { 3000, 1000 } }, { "C.bmp", { 3000, 1000 } } };
        // Tops of 1 and 5581, apart: neither picture moves up or down.
        env.draws = { 0, 0, 0.9, 0 };
        settings::ShowValues values;
        values.pictures = { "A.bmp", "B.bmp", "C.bmp" };
        values.hasOpRandom = true;
        values.opRandom = 0;
        values.hasOpSpeed = true;
        values.opSpeed = speed();
        show::placeFirstPictures(s, show::applySettings(s, values), env);
    }
    // Called from SetUp, when the object is complete, so a derived fixture's speed is used. From a
    // constructor it would be the base version.
    virtual const char* speed() const { return "50"; }

    // Runs the timers until the given time; true when a lane began a new pass.
    bool runUntil(long long untilMs, Lane& finished)
    {
        for (; ms < untilMs; ++ms) {
            for (const Lane lane : { Lane::First, Lane::Second }) {
                // Ticks fall on multiples of 50 and 30 ms, counted from ms + 1, so none happens at
                // time 0. Where both are due, as at 150, the first lane goes first.
                const long long interval = lane == Lane::First ? 50 : 30;
                if ((ms + 1) % interval == 0 && tickLane(s, lane, env)) {
                    finished = lane;
                    // The millisecond is counted before returning, so that ms is the time of the
                    // tick that ended the pass and the next call does not run that tick again.
                    ++ms;
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ShowFromFirstFrame, PicturesCrossInOppositeDirectionsAndTheNextPassShowsC)
{
    ASSERT_EQ(s.picdisplay.picture, PictureRef::fromFile("A.bmp"));
    ASSERT_EQ(s.picdisplay2.picture, PictureRef::fromFile("B.bmp"));
    EXPECT_EQ(s.picdisplay.T, 1);
    EXPECT_EQ(s.picdisplay2.T, 5581);
    Lane finished = Lane::First;
    // The assertion also makes sure that neither lane has started over, which the positions below
    // rely on.
    ASSERT_FALSE(runUntil(1000, finished));
    // After a second: 20 steps of the first lane, 33 of the second.
    EXPECT_EQ(s.picdisplay.L, -3200 + 1000);
    EXPECT_EQ(s.picdisplay2.L, 10280 - 1650);
    // The second lane is faster: 236 steps of 50 and 16 of 150 at 30 ms a tick.
    ASSERT_TRUE(runUntil(20000, finished));
    EXPECT_EQ(finished, Lane::Second);
    // The 236th step reaches -1520, where the centre is at -20 and the fast phase begins. Sixteen
    // steps of 150 then give -3920, below the limit of -3880. The second lane tests after moving,
    // so the pass ends within that same tick, at 7560 ms.
    EXPECT_EQ(ms, 252 * 30);
    EXPECT_EQ(s.picdisplay2.picture, PictureRef::fromFile("C.bmp"));
    EXPECT_EQ(s.Label5, "2");
    EXPECT_EQ(s.picdisplay.picture, PictureRef::fromFile("A.bmp"));
    // The first lane: 227 steps of 50 and 13 of 150 take its trailing icon
    // 200 twips inside the far edge; the pass ends at the next tick.
    ASSERT_TRUE(runUntil(20000, finished));
    EXPECT_EQ(finished, Lane::First);
    // The trailing icon stands at 10100 - 680 = 9420 after tick 240, past 9400, but the first lane
    // reads it before moving on, so it takes tick 241, at 12050 ms.
    EXPECT_EQ(ms, 241 * 50);
    // The first lane shows A again because the second has taken C from the shared list, and the
    // cursor wraps from 2 to 0.
    EXPECT_EQ(s.picdisplay.picture, PictureRef::fromFile("A.bmp"));
    EXPECT_EQ(s.Label5, "0");
}

class StillShowFromFirstFrame : public ShowFromFirstFrame {
    const char* speed() const override { return "0"; }
};

TEST_F(StillShowFromFirstFrame, StepZeroKeepsBothStill)
{
    // A minute covers 1200 ticks of the first lane and 2000 of the second. The first frame must
    // already have the icons where a tick would put them, or the very first tick would show as a
    // change.
    const show::LaneBoxes before = show::laneBoxes(s);
    Lane finished = Lane::First;
    EXPECT_FALSE(runUntil(60000, finished));
    EXPECT_FALSE(show::changesSince(before, s).any());
    EXPECT_EQ(s.Label5, "1");
}

} // namespace
