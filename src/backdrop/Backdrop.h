#pragma once

// The show's backdrop on an X display: the background of the show's first
// frame (its colour, the gradient where the settings ask for it, the other
// screens in the colour) in windows of the program's start, drawn by the X
// server from a few requests before the window toolkit is loaded. The show
// window takes over from it (show::Backdrop).

#include "settings/SettingsFile.h"
#include "show/Backdrop.h"
#include "show/FirstFrame.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace backdrop {

// What the backdrop shows: what the show's load will draw.
using Look = show::FirstLook;
inline Look lookOf(const settings::ShowValues& values)
{
    return show::firstLook(values);
}

// Whether the show will take X11 windows of its own (so that a backdrop
// stands where its window will): an X display, Qt's X11 platform chosen by
// the environment as Qt chooses it, no Wayland session, and no host's window
// to draw into. getenv gives a variable's value, or nullptr.
bool showTakesOwnX11Windows(const std::function<const char*(const char*)>& getenv);

// The backdrop on the display of the environment, mapped and sent; nullptr
// where the show takes no X11 windows of its own, where the display cannot
// be reached, under Xwayland, or where its screen is not 24-bit true colour.
// Nothing waits for the server to draw it.
std::unique_ptr<show::Backdrop> raise(const Look& look);

// The device-pixel ratio that Qt will give the stage's screen on the
// display of the environment, as the backdrop draws it; 1 where the display
// cannot be reached.
double stageScale();

// Returns once the X server has done all that raise() asked of it: the
// backdrop is on the screen and holds the keyboard.
void waitUntilShown(const show::Backdrop& backdrop);

} // namespace backdrop
