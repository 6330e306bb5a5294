#pragma once

// The device-pixel ratio that Qt's X11 platform gives a screen, decided
// from the same inputs that Qt reads, for the backdrop, which stands on the
// screens before Qt is loaded and must draw the show's first frame at the
// scale the show will take:
//   - QT_SCALE_FACTOR, a factor for every screen;
//   - QT_SCREEN_SCALE_FACTORS, "name=factor" by screen name or a factor by
//     place in Qt's list of screens (the primary screen first), separated by
//     ';': a screen given a factor takes it instead of its DPI's, as soon as
//     any screen is given a factor other than 1;
//   - the DPI of the screen, over 96: Xft.dpi of the X resources, or
//     QT_FONT_DPI in its place, or the monitor's physical DPI where
//     QT_USE_PHYSICAL_DPI asks for it; rounded as
//     QT_SCALE_FACTOR_ROUNDING_POLICY says, never below 1; left out where
//     QT_ENABLE_HIGHDPI_SCALING is 0.
// Plain C++ with no Qt and no X: the caller reads the X resources and the
// monitors, and a test holds the rule against what Qt decides.

#include <functional>
#include <string>
#include <vector>

namespace backdrop {

struct ScaleScreen {
    // The names of the display's screens in Qt's order (the primary screen
    // first), as Qt names them: the monitors' names.
    std::vector<std::string> names;
    int place = 0; // the screen's place among them
    int xftDpi = 0; // Xft.dpi of the X resources, 0 where none
    double physicalDpi = 0; // from the monitor's size in millimetres, 0 where unknown
};

// Xft.dpi in the text of the X resources (the root window's
// RESOURCE_MANAGER), rounded as Qt rounds it; 0 where it is missing or no
// number above 0.
int xftDpi(const std::string& resources);

// getenv gives a variable's value, or nullptr.
double qtScaleFactor(const std::function<const char*(const char*)>& getenv, const ScaleScreen& screen);

} // namespace backdrop
