#pragma once

// What the process settles before Qt starts.

namespace process {

// Which windows the process opens; the show's own windows are frameless.
enum class WindowFrames {
    Drawn, // the settings dialog opens: its windows get Qt's frames where the compositor draws none
    None, // only the show opens
};

// No GL integration for Qt (nothing the program draws uses GL; a value the
// user set is kept): none on X11, and on Wayland, when no window needs a
// frame drawn by Qt, none of Qt's frames either, as Qt's Wayland plugin
// brings up its EGL integration to find whether it can draw them. Memory
// blocks of 256 KiB and more are mapped on their own, so that the decoded
// pictures that come and go over a long show give their memory back when
// they go instead of leaving the heap larger.
void prepareProcess(WindowFrames frames);

} // namespace process
