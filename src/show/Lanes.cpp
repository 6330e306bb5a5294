// The lane table and the lane tick: movement, overlap avoidance, parking,
// the new pass with its picture and the placement of the icons.

#include "show/Lanes.h"

#include "settings/Text.h"
#include "show/Numbers.h"

namespace show {

namespace {

constexpr double kIconHalf = 240; // half an icon's height: centres it on a picture

// A step text that is not a number moves at 50, as at start-up.
double stepOf(const Stage& stage)
{
    return settings::numberOf(stage.Label1).value_or(50.0);
}

// The cursor cell only ever holds a whole number written by the show;
// anything else is read as its whole part, a text that is no number as 0.
long long cursorOf(const Stage& stage)
{
    const double v = Int(valueOf(stage.Label5));
    return (v >= -1e15 && v <= 1e15) ? static_cast<long long>(v) : 0;
}

// Crossing condition: the second lane's leading icon has reached the first's.
bool crossing(const Stage& stage)
{
    return stage.pic2.L < stage.pic1.L + stage.pic1.W;
}

// P's top lies within Q's band: Q's top included, its bottom excluded.
bool overlaps(const Box& P, const Box& Q)
{
    return P.T >= Q.T && P.T < Q.T + Q.H;
}

void move(Stage& stage, const LaneParams& lane, Env& env)
{
    Box& P = stage.*lane.own;
    // A parked picture does not move: its pass waits until the other lane releases it.
    if (!(P.T < env.SH()))
        return;
    const double s = stepOf(stage);
    P.L = lane.fastPhase(P, env) ? P.L + lane.direction * (s * 3) : P.L + lane.direction * s;
}

// A picture whose top comes into the other's band in the lower half jumps
// above it; where it would then stick out above the display, the other
// picture is pushed down by as much.
void overlapAbove(Stage& stage, const LaneParams& lane, Env& env)
{
    Box& P = stage.*lane.own;
    Box& Q = stage.*lane.other;
    if (!(P.T >= env.SH() / 2 && overlaps(P, Q) && crossing(stage)))
        return;
    P.T = Q.T - P.H;
    if (P.T < 0) {
        Q.T = Q.T + P.T * (-1);
        P.T = 0;
    }
}

// In the upper half it jumps below; the parking check catches a picture
// pushed off the bottom.
void overlapBelow(Stage& stage, const LaneParams& lane, Env& env)
{
    Box& P = stage.*lane.own;
    const Box& Q = stage.*lane.other;
    if (P.T < env.SH() / 2 && overlaps(P, Q) && crossing(stage))
        P.T = Q.T + Q.H;
}

// Strictly greater: a picture with exactly a third of its height below the
// display stays where it is.
void checkParking(Stage& stage, const LaneParams& lane, Env& env)
{
    Box& P = stage.*lane.own;
    if (P.T + P.H / 3 * 2 > env.SH())
        P.T = env.SH();
}

struct Choice {
    long long k;
    double t;
};

// Random order re-seeds before each of its two draws; list order walks on
// from the picture either lane took last and starts new pictures at the top.
Choice choosePicture(const Stage& stage, Env& env, bool randomOrder, long long c)
{
    const auto n = static_cast<long long>(stage.List1.size());
    if (randomOrder) {
        env.reseed();
        const double t = Int(env.SH() * env.rnd() + 1);
        env.reseed();
        return { static_cast<long long>(Int(static_cast<double>(n) * env.rnd())), t };
    }
    long long k = c + 1;
    if (k > n - 1)
        k = 0;
    return { k, 0 };
}

// A tall other picture leaves no room: the new one waits below the display.
// Strictly greater: exactly two thirds of the display does not park it.
void entryParking(Stage& stage, const LaneParams& lane, Env& env)
{
    Box& P = stage.*lane.own;
    const Box& Q = stage.*lane.other;
    if (Q.H > env.SH() / 3 * 2)
        P.T = env.SH();
}

// Every new pass frees the other lane's parked picture: it comes back
// vertically centred, just outside its own entry edge.
void releaseOther(Stage& stage, const LaneParams& lane, Env& env)
{
    Box& Q = stage.*lane.other;
    if (!(Q.T >= env.SH()))
        return;
    Q.T = (env.SH() - Q.H) / 2;
    Q.L = lane.releaseLeft(stage, Q, env);
}

long long beginPass(Stage& stage, const LaneParams& lane, Env& env, bool randomOrder, long long c)
{
    Box& P = stage.*lane.own;
    const Choice choice = choosePicture(stage, env, randomOrder, c);
    loadPicture(P, Stage::entry(stage.List1, choice.k), env);
    P.L = lane.entryLeft(P, stage.*lane.leading, env);
    P.T = choice.t;
    P.backColor = stage.backColor;
    // Strictly greater: a picture exactly as tall as the display keeps its
    // height. The width is never limited.
    if (P.H > env.SH())
        P.H = env.SH() - 100;
    if (P.T + P.H / 3 * 2 > env.SH())
        P.T = env.SH() - P.H / 3 * 2;
    if (P.T < 0)
        P.T = 0;
    entryParking(stage, lane, env);
    releaseOther(stage, lane, env);
    // The leading icon gets a new image from its pool, drawn without re-seeding.
    (stage.*lane.leading).picture
        = PictureRef::pool(lane.iconPool, static_cast<int>(Int(lane.iconPoolMembers * env.rnd())));
    return choice.k;
}

// Each lane puts its own icons beside its picture and re-centres the other
// lane's leading icon on the other picture, which this tick may have moved.
// Each write reads only the pictures and what was written before it.
void placeIcons(Stage& stage, const LaneParams& lane)
{
    const Box& P = stage.*lane.own;
    const Box& Q = stage.*lane.other;
    Box& leading = stage.*lane.leading;
    Box& trailing = stage.*lane.trailing;
    Box& otherLeading = stage.*lane.otherLeading;
    leading.L = lane.leadingLeft(P, leading);
    leading.T = P.T + P.H / 2 - kIconHalf;
    otherLeading.T = Q.T + Q.H / 2 - kIconHalf;
    if (lane.otherTrailingInLine)
        (stage.*lane.otherTrailingInLine).T = otherLeading.T;
    trailing.T = leading.T;
    trailing.backColor = leading.backColor;
    trailing.L = lane.trailingLeft(P, leading);
    trailing.picture = leading.picture;
}

} // namespace

const std::array<LaneParams, 2> kLanes { {
    {
        .intervalMs = 50,
        .own = &Stage::picdisplay,
        .other = &Stage::picdisplay2,
        .direction = +1,
        .leading = &Stage::pic1,
        .trailing = &Stage::pic3,
        .otherLeading = &Stage::pic2,
        .otherTrailingInLine = &Stage::pic4,
        .fastPhase = [](const Box& P, Env& env) { return env.SW() < P.L + P.W / 2; },
        .passOver = [](const Box&, const Box& trailing, Env& env) { return trailing.L + 200 > env.SW(); },
        .randomOrder = [](std::string_view flag) { return settings::trimmedOfSpaces(flag) == "1"; },
        .entryLeft = [](const Box& P, const Box&, Env&) { return 0 - P.W; },
        .releaseLeft = [](const Stage& stage, const Box&, Env& env) { return env.SW() + 210 + stage.pic2.W; },
        .leadingLeft = [](const Box& P, const Box&) { return P.L + P.W + 200; },
        .trailingLeft = [](const Box& P, const Box& leading) { return leading.L - P.W - 400 - leading.W; },
        .iconPool = PictureRef::Source::Picture2,
        .iconPoolMembers = kPoolSize,
    },
    {
        .intervalMs = 30,
        .own = &Stage::picdisplay2,
        .other = &Stage::picdisplay,
        .direction = -1,
        .leading = &Stage::pic2,
        .trailing = &Stage::pic4,
        .otherLeading = &Stage::pic1,
        .otherTrailingInLine = nullptr,
        .fastPhase = [](const Box& P, Env&) { return P.L + P.W / 2 < 0; },
        .passOver
        = [](const Box& P, const Box& trailing, Env&) { return P.L + P.W + 200 + trailing.W + 200 < 0; },
        // An order flag that is not a number means list order.
        .randomOrder = [](std::string_view flag) { return settings::numberOf(flag) == 1.0; },
        .entryLeft = [](const Box&, const Box& leading, Env& env) { return env.SW() + 200 + leading.W; },
        .releaseLeft = [](const Stage& stage, const Box& Q, Env&) { return (0 - 210) - Q.W - stage.pic2.W; },
        .leadingLeft = [](const Box& P, const Box& leading) { return P.L - 200 - leading.W; },
        .trailingLeft = [](const Box& P, const Box& leading) { return leading.L + P.W + 400 + leading.W; },
        .iconPool = PictureRef::Source::Picture1,
        .iconPoolMembers = 5,
    },
} };

bool tick(Stage& stage, const LaneParams& lane, Env& env)
{
    move(stage, lane, env);
    overlapAbove(stage, lane, env);
    overlapBelow(stage, lane, env);
    checkParking(stage, lane, env);
    // The order flag and the cursor are read at every tick, new pass or not.
    const bool randomOrder = lane.randomOrder(stage.Label4);
    long long c = cursorOf(stage);
    const bool newPass = lane.passOver(stage.*lane.own, stage.*lane.trailing, env);
    if (newPass)
        c = beginPass(stage, lane, env, randomOrder, c);
    stage.Label5 = decimal(c);
    placeIcons(stage, lane);
    return newPass;
}

std::string upcomingPicture(const Stage& stage)
{
    for (const LaneParams& lane : kLanes)
        if (lane.randomOrder(stage.Label4))
            return {};
    long long k = cursorOf(stage) + 1;
    if (k > static_cast<long long>(stage.List1.size()) - 1)
        k = 0;
    return Stage::entry(stage.List1, k);
}

namespace {
constexpr LaneBox kAllBoxes[kLaneBoxCount] = { LaneBox::picdisplay, LaneBox::picdisplay2, LaneBox::pic1,
    LaneBox::pic2, LaneBox::pic3, LaneBox::pic4 };
}

Box& box(Stage& stage, LaneBox which)
{
    switch (which) {
    case LaneBox::picdisplay:
        return stage.picdisplay;
    case LaneBox::picdisplay2:
        return stage.picdisplay2;
    case LaneBox::pic1:
        return stage.pic1;
    case LaneBox::pic2:
        return stage.pic2;
    case LaneBox::pic3:
        return stage.pic3;
    case LaneBox::pic4:
        break;
    }
    return stage.pic4;
}

const Box& box(const Stage& stage, LaneBox which)
{
    return box(const_cast<Stage&>(stage), which);
}

LaneBoxes laneBoxes(const Stage& stage)
{
    LaneBoxes boxes;
    for (const LaneBox b : kAllBoxes)
        boxes[static_cast<std::size_t>(b)] = box(stage, b);
    return boxes;
}

LaneChanges changesSince(const LaneBoxes& before, const Stage& after)
{
    LaneChanges changes;
    for (const LaneBox b : kAllBoxes) {
        const Box& was = before[static_cast<std::size_t>(b)];
        const Box& now = box(after, b);
        const auto bit = static_cast<std::uint8_t>(1U << static_cast<unsigned>(b));
        if (was.L != now.L || was.T != now.T || was.W != now.W || was.H != now.H)
            changes.geometry = static_cast<std::uint8_t>(changes.geometry | bit);
        if (was.picture != now.picture || was.backColor != now.backColor)
            changes.look = static_cast<std::uint8_t>(changes.look | bit);
    }
    return changes;
}

} // namespace show
