#pragma once

// The show's music device on the platform's multimedia device: file names
// and texts cross as UTF-8, the system's code page.

#include "platform/MciDevice.h"
#include "show/MusicPlayer.h"

#include <QString>

namespace show {

class MciMusicDevice final : public MusicDevice {
public:
    explicit MciMusicDevice(platform::MciDevice& device)
        : m_device(device)
    { }

    void setDeviceType(const std::string& type) override
    {
        m_device.setDeviceType(QString::fromStdString(type));
    }
    void setFileName(const std::string& name) override { m_device.setFileName(QString::fromStdString(name)); }
    void setNotify(bool on) override { m_device.setNotify(on); }
    void setWait(bool on) override { m_device.setWait(on); }
    void setShareable(bool on) override { m_device.setShareable(on); }
    void send(const std::string& command) override { m_device.send(QString::fromStdString(command)); }
    int error() override { return m_device.error(); }
    std::string errorMessage() override { return m_device.errorMessage().toStdString(); }

private:
    platform::MciDevice& m_device;
};

} // namespace show
