#pragma once

// The windows' music device on the platform's multimedia device. Texts cross
// as UTF-8, the system's code page; Done arrives through the Qt event loop,
// as the device emits it (never from the audio thread, never inside send()).

#include "mci/MciDevice.h"
#include "music/MusicDevice.h"

#include <functional>
#include <string>

namespace mci {

class MciMusicDevice final : public music::MusicDevice {
public:
    MciMusicDevice();

    void setDeviceType(const std::string& type) override;
    void setFileName(const std::string& name) override;
    void setNotify(bool on) override;
    void setWait(bool on) override;
    void setShareable(bool on) override;
    void send(const std::string& command) override;
    int error() const override;
    std::string errorMessage() const override;
    void setDoneHandler(std::function<void()> handler) override;

    // The device itself, for what the interface does not show (is it open,
    // is it playing).
    const MciDevice& device() const { return m_device; }

private:
    MciDevice m_device;
    std::function<void()> m_done;
};

} // namespace mci
