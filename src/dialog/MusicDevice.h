#pragma once

// The dialog's multimedia device (its control MMControl1) as the music
// preview drives it. The program uses the platform's device; tests give the
// dialog a scripted one.

#include <QString>
#include <functional>
#include <memory>

namespace dialog {

class MusicDevice {
public:
    virtual ~MusicDevice() = default;
    virtual void setDeviceType(const QString& type) = 0; // "WaveAudio", "Sequencer"
    virtual void setFileName(const QString& name) = 0;
    virtual void setNotify(bool on) = 0;
    virtual void setWait(bool on) = 0;
    virtual void setShareable(bool on) = 0;
    virtual void send(const QString& command) = 0; // "open", "play", "stop", "close"
    virtual int error() const = 0; // of the last command; 0 for success
    virtual QString errorMessage() const = 0; // the device's text for error()
    // The completion event of a command sent with the notify flag; the
    // device calls it from the event loop, never from inside send().
    virtual void setDoneHandler(std::function<void()> handler) = 0;
};

// The platform's multimedia device.
std::unique_ptr<MusicDevice> makeMciMusicDevice();

} // namespace dialog
