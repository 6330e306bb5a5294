#pragma once

// The show's first frame, built while the window still lies off the screen:
// the settings applied to the stage, the two slide pictures and their four
// icons placed outside the display, the hidden cells written.

#include "settings/SettingsFile.h"
#include "show/Stage.h"

#include <cstdint>

namespace show {

// What the load works out from the show reader's values and hands on to its
// later steps and to the gradient; it lives only while the load runs.
struct LoadValues {
    std::uint32_t backColor = 0; // opBackColor as a number; 0 when absent or no number
    std::string orderFlag; // Label4's text: "1", "0", or empty when the file had no opRandom line
};

// Fills the lists and applies the two keys that act at once (background
// colour, speed text); returns what the rest of the load works with.
LoadValues applySettings(Stage& stage, const settings::ShowValues& values);

// Whether the load draws the gradient: opBackColor2's character is "1".
inline bool drawsGradient(const settings::ShowValues& values)
{
    return values.opBackColor2 == "1";
}

// What the first frame's background is, read from the settings alone: the
// colour as the stage takes it (00BBGGRR) and whether the gradient is drawn.
// The program's start and the show's own Wayland surfaces put it up before
// the load runs.
struct FirstLook {
    std::uint32_t backColor = 0;
    bool gradient = false;
    bool operator==(const FirstLook&) const = default;
};
FirstLook firstLook(const settings::ShowValues& values);

// Chooses, loads and places both slide pictures and their icons, and writes
// the picture order and the picture cursor.
void placeFirstPictures(Stage& stage, const LoadValues& values, Env& env);

// Writes the music mode (opRmusic's character) and the music position; true
// when the music player is to be started (a mode that is not 0; an absent
// mode counts as 0).
bool writeMusicCells(Stage& stage, const settings::ShowValues& values);

// Parks the focus box just below the display.
void parkFocusBox(Stage& stage, Env& env);

} // namespace show
