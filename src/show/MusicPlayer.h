#pragma once

// The show's background music: the start operation, which picks the next
// piece of List2 and starts it on the show's multimedia device, and the
// device's completion handler, which closes the device and starts the next.
// No Qt here: the device is reached through MusicDevice.

#include "show/Stage.h"

#include <functional>
#include <string>

namespace show {

// The multimedia device as the music player drives it (the show's control
// MMControl1). Device types "WaveAudio" and "Sequencer"; commands "open",
// "play", "close"; error() is 0 after a command that succeeded, and
// errorMessage() the device's description of the last error. After "play"
// sent with the notify flag the device raises its completion event, through
// the event loop, when the piece has played to its end.
class MusicDevice {
public:
    virtual ~MusicDevice() = default;
    virtual void setDeviceType(const std::string& type) = 0;
    virtual void setFileName(const std::string& name) = 0;
    virtual void setNotify(bool on) = 0;
    virtual void setWait(bool on) = 0;
    virtual void setShareable(bool on) = 0;
    virtual void send(const std::string& command) = 0;
    virtual int error() = 0;
    virtual std::string errorMessage() = 0;
};

// Shows text in a message box with an OK button and returns when it is closed.
using MessageBoxFn = std::function<void(const std::string& text)>;

class MusicPlayer {
public:
    // env gives the random numbers and the reseeding; the others are the
    // show window's stage, its music device and its message box.
    MusicPlayer(Stage& stage, MusicDevice& device, Env& env, MessageBoxFn messageBox);

    // Starts the next piece: in random order when Label6 holds 2, otherwise
    // the entry after Label7, wrapping to entry 0. A failed open or play shows
    // the file name followed by the device's error text; no piece follows.
    void start();

    // The device's completion event: the piece is over, the next one begins.
    void done();

private:
    long long nextIndex();

    Stage& m_stage;
    MusicDevice& m_device;
    Env& m_env;
    MessageBoxFn m_messageBox;
};

} // namespace show
