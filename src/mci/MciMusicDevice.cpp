// The windows' music device on the platform's multimedia device.

#include "mci/MciMusicDevice.h"

#include <QObject>
#include <QString>
#include <utility>

namespace mci {

// Forwards each call to the owned MciDevice, converting text between UTF-8 std::string and
// QString, and routes the device's queued Done signal to the one stored handler.
MciMusicDevice::MciMusicDevice()
{
    // A copy runs, so that the handler may replace itself.
    QObject::connect(&m_device, &MciDevice::Done, &m_device, [this] {
        // Calling an empty std::function would throw std::bad_function_call, so without a handler
        // Done is ignored.
        if (const auto done = m_done)
            done();
    });
}

void MciMusicDevice::setDeviceType(const std::string& type)
{
    m_device.setDeviceType(QString::fromStdString(type));
}

void MciMusicDevice::setFileName(const std::string& name)
{
    m_device.setFileName(QString::fromStdString(name));
}

void MciMusicDevice::setNotify(bool on)
{
    m_device.setNotify(on);
}

void MciMusicDevice::setWait(bool on)
{
    m_device.setWait(on);
}

void MciMusicDevice::setShareable(bool on)
{
    m_device.setShareable(on);
}

void MciMusicDevice::send(const std::string& command)
{
    m_device.send(QString::fromStdString(command));
}

int MciMusicDevice::error() const
{
    return m_device.error();
}

std::string MciMusicDevice::errorMessage() const
{
    return m_device.errorMessage().toStdString();
}

void MciMusicDevice::setDoneHandler(std::function<void()> handler)
{
    // The connection reads m_done only on delivery, so a Done already queued runs the handler set
    // here, not the one in place when its command was sent.
    m_done = std::move(handler);
}

} // namespace mci
