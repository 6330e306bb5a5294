#pragma once

// The multimedia device as the windows drive it, their hidden control
// MMControl1: the show's background music and the dialog's preview. Plain
// C++, so that the show's engine can drive it; mci::MciMusicDevice puts
// it on the platform's MCI device, and the tests script it.
//
// Contract:
// - Device types "WaveAudio" and "Sequencer"; the file name is a native path
//   and every text is UTF-8.
// - send() takes "open", "play", "stop" or "close" and returns when the
//   command has completed, except "play" without the wait flag, which
//   returns at once while the piece plays.
// - The notify and wait flags apply to the next command only: every command
//   clears both. The shareable flag is kept.
// - error() is the result of the last command, 0 for success; errorMessage()
//   is the device's description of it, the empty text for 0.
// - The Done handler runs once for each command sent with the notify flag
//   that succeeded, when it has completed: for "play", when the piece has
//   played to its end or was stopped. It runs from the event loop, never
//   from inside send(), and no Done of an earlier command arrives after
//   "close".

#include <functional>
#include <string>

namespace music {

class MusicDevice {
public:
    virtual ~MusicDevice() = default;

    virtual void setDeviceType(const std::string& type) = 0;
    virtual void setFileName(const std::string& name) = 0;
    virtual void setNotify(bool on) = 0;
    virtual void setWait(bool on) = 0;
    virtual void setShareable(bool on) = 0;
    virtual void send(const std::string& command) = 0;
    virtual int error() const = 0;
    virtual std::string errorMessage() const = 0;
    // Replaces the handler set before; an empty one drops the Done events.
    virtual void setDoneHandler(std::function<void()> handler) = 0;
};

} // namespace music
