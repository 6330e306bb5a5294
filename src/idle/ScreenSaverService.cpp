/*
 * Offers the screen-saver interface on the session bus and turns its calls into changes of the
 * inhibitor table and the host. Inhibit(), UnInhibit() and ownerLeft() change the table first and
 * tell the host only when it goes from empty to held or back; the other calls go straight to the
 * host. A caller is watched on the bus while it holds inhibitors, so that they go when it does.
 */
#include "idle/ScreenSaverService.h"

#include "idle/ScreenSaverAdaptor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <chrono>
#include <cstdio>
#include <string>

namespace idle {

namespace {

void note(const std::string& line)
{
    std::fprintf(stderr, "tsukimi3-idle: %s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace

ScreenSaverService::ScreenSaverService(InhibitorTable& table, Host& host, QObject* parent)
    : QObject(parent)
    , m_adaptor(std::make_unique<ScreenSaverAdaptor>(table, host))
{ }

// Defined here, where ScreenSaverAdaptor is a complete type, as deleting it through the unique_ptr
// requires.
ScreenSaverService::~ScreenSaverService() = default;

bool ScreenSaverService::serve()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.interface();
    if (!daemon)
        return false;
    // Without queueing, a name that is already owned makes this fail at once instead of waiting
    // for it; refusing replacement keeps a later claimant from taking it over.
    const auto reply = daemon->registerService(QStringLiteral("org.freedesktop.ScreenSaver"),
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered)
        return false;
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    // Both paths lead to the same adaptor, so a cookie obtained through one can be given back
    // through the other.
    return bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), m_adaptor.get(), exported)
        && bus.registerObject(QStringLiteral("/ScreenSaver"), m_adaptor.get(), exported);
}

void ScreenSaverService::announceActive(bool active)
{
    m_adaptor->announceActive(active);
}

ScreenSaverAdaptor::ScreenSaverAdaptor(InhibitorTable& table, Host& host)
    : m_table(table)
    , m_host(host)
{
    m_owners.setConnection(QDBusConnection::sessionBus());
    m_owners.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_owners, &QDBusServiceWatcher::serviceUnregistered, this, &ScreenSaverAdaptor::ownerLeft);
}

uint ScreenSaverAdaptor::Inhibit(const QString& application, const QString& reason)
{
    const QString owner = caller();
    // Read before the insertion, after which the table is never empty.
    const bool was = m_table.inhibited();
    const uint cookie = m_table.inhibit(owner.toStdString(), application.toStdString(), reason.toStdString());
    m_owners.addWatchedService(owner);
    note("inhibitor " + std::to_string(cookie) + " from " + application.toStdString() + " ("
        + owner.toStdString() + "): " + reason.toStdString());
    if (!was)
        m_host.inhibitionChanged();
    return cookie;
}

void ScreenSaverAdaptor::UnInhibit(uint cookie)
{
    const QString owner = caller();
    if (!m_table.uninhibit(owner.toStdString(), cookie))
        return;
    note("inhibitor " + std::to_string(cookie) + " given back");
    // A caller may hold several inhibitors: with cookies 3 and 4 out, giving back 3 keeps the
    // watch, and giving back 4 ends it.
    if (!m_table.holds(owner.toStdString()))
        m_owners.removeWatchedService(owner);
    if (!m_table.inhibited())
        m_host.inhibitionChanged();
}

void ScreenSaverAdaptor::ownerLeft(const QString& owner)
{
    m_owners.removeWatchedService(owner);
    const std::size_t released = m_table.ownerLeft(owner.toStdString());
    if (released == 0)
        return;
    note(std::to_string(released) + " inhibitor(s) released: " + owner.toStdString() + " left the bus");
    if (!m_table.inhibited())
        m_host.inhibitionChanged();
}

void ScreenSaverAdaptor::SimulateUserActivity()
{
    m_host.simulateActivity();
}

bool ScreenSaverAdaptor::GetActive()
{
    return m_host.showing();
}

uint ScreenSaverAdaptor::GetActiveTime()
{
    // The cast cuts off the fraction: 59999 ms is reported as 59.
    return static_cast<uint>(std::chrono::duration_cast<std::chrono::seconds>(m_host.activeTime()).count());
}

bool ScreenSaverAdaptor::SetActive(bool active)
{
    // Asking for the state the show is already in changes nothing, and the reply is true then as
    // well.
    m_host.setActive(active);
    return true;
}

} // namespace idle
