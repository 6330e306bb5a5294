#pragma once

// The show's first frame, built while the window still lies off the screen:
// the settings applied to the stage, the two slide pictures and their four
// icons placed outside the display, the hidden cells written.

#include "settings/SettingsFile.h"
#include "show/Stage.h"

#include <cstdint>

namespace show {

// What the load keeps from the settings file only while it runs.
struct LoadValues {
    std::string gradientFlag; // "1" draws the gradient
    std::uint32_t backColor = 0;
    std::string orderFlag; // "1", "0", or empty when the file had no order line
    std::string musicMode; // "0", "1", "2", or empty
};

// Fills the lists and applies the two keys that act at once (background
// colour, speed text); returns what the rest of the load uses.
LoadValues applySettings(Stage& stage, const settings::ShowValues& values);

// Chooses, loads and places both slide pictures and their icons, and writes
// the picture order and the picture cursor.
void placeFirstPictures(Stage& stage, const LoadValues& values, Env& env);

// Writes the music mode and the music position; true when the music player
// is to be started (a mode that is not 0; an absent mode counts as 0).
bool writeMusicCells(Stage& stage, const LoadValues& values);

// Parks the focus box just below the display.
void parkFocusBox(Stage& stage, Env& env);

} // namespace show
