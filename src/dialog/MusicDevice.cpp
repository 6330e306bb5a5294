/*
 * Puts the platform's multimedia device behind the dialog's interface, passing settings, commands
 * and error queries straight through. The completion event alone needs more: the device's signal
 * becomes one replaceable callback.
 */
#include "dialog/MusicDevice.h"

#include "platform/MciDevice.h"

#include <QObject>

namespace dialog {

namespace {

class MciMusicDevice final : public MusicDevice {
public:
    void setDeviceType(const QString& type) override { m_device.setDeviceType(type); }
    void setFileName(const QString& name) override { m_device.setFileName(name); }
    void setNotify(bool on) override { m_device.setNotify(on); }
    void setWait(bool on) override { m_device.setWait(on); }
    void setShareable(bool on) override { m_device.setShareable(on); }
    void send(const QString& command) override { m_device.send(command); }
    int error() const override { return m_device.error(); }
    QString errorMessage() const override { return m_device.errorMessage(); }
    void setDoneHandler(std::function<void()> handler) override
    {
        // Drops what was connected to the signal before, so a new handler replaces the old one
        // instead of running beside it.
        QObject::disconnect(&m_device, &platform::MciDevice::Done, nullptr, nullptr);
        QObject::connect(&m_device, &platform::MciDevice::Done, &m_device, std::move(handler));
    }

private:
    platform::MciDevice m_device;
};

} // namespace

std::unique_ptr<MusicDevice> makeMciMusicDevice()
{
    return std::make_unique<MciMusicDevice>();
}

} // namespace dialog
