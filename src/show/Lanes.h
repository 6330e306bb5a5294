#pragma once

// The two slide lanes: one engine and a table of two rows. The first lane
// (Timer1) carries picdisplay from left to right, the second (Timer2) carries
// picdisplay2 from right to left; each tick moves the lane's picture, keeps the
// two pictures apart, parks and releases them, begins a new pass when the
// picture has crossed the display and puts the icons beside the pictures.
// Every value is read from the stage when it is used and written back at once.

#include "show/Stage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace show {

// One row of the lane table: what makes a lane the first or the second.
// P is the lane's own picture box, Q the other lane's.
struct LaneParams {
    int intervalMs; // the interval of the timer that drives the lane
    Box Stage::*own; // P
    Box Stage::*other; // Q
    double direction; // +1 when P.L grows, -1 when it shrinks
    Box Stage::*leading;
    Box Stage::*trailing;
    Box Stage::*otherLeading;
    Box Stage::*otherTrailingInLine; // kept in line with the other leading icon; null when not

    bool (*fastPhase)(const Box& P, Env& env);
    // Read before this tick's icons are placed: the trailing icon stands where
    // the previous tick left it.
    bool (*passOver)(const Box& P, const Box& trailing, Env& env);
    bool (*randomOrder)(std::string_view orderFlag);
    double (*entryLeft)(const Box& P, const Box& leading, Env& env);
    // Where this lane puts the other lane's picture when it releases it.
    double (*releaseLeft)(const Stage& stage, const Box& Q, Env& env);
    double (*leadingLeft)(const Box& P, const Box& leading);
    double (*trailingLeft)(const Box& P, const Box& leading);

    PictureRef::Source iconPool; // the pool that feeds the leading icon
    int iconPoolMembers; // members 0 .. iconPoolMembers - 1
};

// [0] the first lane (Timer1, 50 ms), [1] the second lane (Timer2, 30 ms).
extern const std::array<LaneParams, 2> kLanes;
inline const LaneParams& firstLane()
{
    return kLanes[0];
}
inline const LaneParams& secondLane()
{
    return kLanes[1];
}

// One lane tick. Returns true when a new pass began in it (the lane's box then
// holds a newly loaded picture).
bool tick(Stage& stage, const LaneParams& lane, Env& env);
inline bool firstLaneTick(Stage& stage, Env& env)
{
    return tick(stage, firstLane(), env);
}
inline bool secondLaneTick(Stage& stage, Env& env)
{
    return tick(stage, secondLane(), env);
}

// The picture file that the next new pass of either lane loads, where that
// is known: in list order the entry after the cursor (wrapping to entry 0);
// empty in random order (for either lane), and for an entry that is empty.
std::string upcomingPicture(const Stage& stage);

// The six boxes a tick can change, in the order of LaneBox.
enum class LaneBox : std::uint8_t { picdisplay, picdisplay2, pic1, pic2, pic3, pic4 };
inline constexpr int kLaneBoxCount = 6;
using LaneBoxes = std::array<Box, kLaneBoxCount>;

LaneBoxes laneBoxes(const Stage& stage);
Box& box(Stage& stage, LaneBox which);
const Box& box(const Stage& stage, LaneBox which);

// What a tick changed, one bit per LaneBox (bit i for LaneBox i).
struct LaneChanges {
    std::uint8_t geometry = 0; // L, T, W or H
    std::uint8_t look = 0; // picture or background colour
    bool any() const { return (geometry | look) != 0; }
    bool has(LaneBox b) const { return ((geometry | look) >> static_cast<int>(b)) & 1U; }
};

// Compares the boxes as they were before a tick with the stage after it.
LaneChanges changesSince(const LaneBoxes& before, const Stage& after);

} // namespace show
