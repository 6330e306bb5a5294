#pragma once

// The show's background music: the start operation, which picks the next
// piece of List2 and starts it on the show's multimedia device, and the
// device's completion handler, which closes the device and starts the next.
// No Qt here: the device is reached through music::MusicDevice.

#include "music/MusicDevice.h"
#include "show/Stage.h"

#include <functional>
#include <string>

namespace show {

// Shows text in a message box with an OK button and returns when it is closed.
using MessageBoxFn = std::function<void(const std::string& text)>;

class MusicPlayer {
public:
    // env gives the random numbers and the reseeding; the others are the
    // show window's stage, its music device and its message box.
    MusicPlayer(Stage& stage, music::MusicDevice& device, Env& env, MessageBoxFn messageBox);

    // Starts the next piece: in random order when Label6 holds 2, otherwise
    // the entry after Label7, wrapping to entry 0. A failed open or play shows
    // the file name followed by the device's error text; no piece follows.
    void start();

    // The device's completion event: the piece is over, the next one begins.
    void done();

private:
    long long nextIndex();

    Stage& m_stage;
    music::MusicDevice& m_device;
    Env& m_env;
    MessageBoxFn m_messageBox;
};

} // namespace show
