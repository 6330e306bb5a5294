/*
 * Chooses where inhibitors are to be found by looking at which names have an owner on the bus, and
 * keeps the table for the mode in which the host serves them itself. Each entry is removed either
 * by its cookie together with its owner's name, or with all others of its owner when that caller
 * leaves.
 */
#include "idle/Inhibitors.h"

#include <algorithm>

namespace idle {

InhibitorMode chooseInhibitorMode(const BusView* bus)
{
    if (!bus)
        return InhibitorMode::NoBus;
    // This test comes first: while the name is free the host serves it, even if GNOME's or
    // Plasma's own names are present.
    if (!bus->hasOwner("org.freedesktop.ScreenSaver"))
        return InhibitorMode::Serve;
    if (bus->hasOwner("org.gnome.SessionManager"))
        return InhibitorMode::AskGnome;
    if (bus->hasOwner("org.kde.Solid.PowerManagement.PolicyAgent"))
        return InhibitorMode::AskPlasma;
    return InhibitorMode::Unseen;
}

const char* inhibitorModeName(InhibitorMode mode)
{
    switch (mode) {
    case InhibitorMode::Serve:
        return "served by this host as org.freedesktop.ScreenSaver";
    case InhibitorMode::AskGnome:
        return "asked of GNOME's org.gnome.SessionManager";
    case InhibitorMode::AskPlasma:
        return "asked of Plasma's org.kde.Solid.PowerManagement.PolicyAgent";
    case InhibitorMode::Unseen:
        return "kept by the desktop that owns org.freedesktop.ScreenSaver, not seen here";
    case InhibitorMode::NoBus:
        break;
    }
    return "not seen: no session bus";
}

std::uint32_t InhibitorTable::inhibit(std::string owner, std::string application, std::string reason)
{
    const auto inUse = [this](std::uint32_t cookie) {
        return std::any_of(
            m_entries.begin(), m_entries.end(), [cookie](const Entry& e) { return e.cookie == cookie; });
    };
    // The counter wraps from 4294967295 to 0, which is skipped, as is a cookie still held from an
    // earlier round. A released cookie is not handed out again until then: after 1 and 2,
    // releasing 2 still gives 3.
    while (m_next == 0 || inUse(m_next))
        ++m_next;
    const std::uint32_t cookie = m_next++;
    m_entries.push_back({ cookie, std::move(owner), std::move(application), std::move(reason) });
    return cookie;
}

bool InhibitorTable::uninhibit(std::string_view owner, std::uint32_t cookie)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& e) { return e.cookie == cookie && e.owner == owner; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

std::size_t InhibitorTable::ownerLeft(std::string_view owner)
{
    return std::erase_if(m_entries, [&](const Entry& e) { return e.owner == owner; });
}

bool InhibitorTable::holds(std::string_view owner) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.owner == owner; });
}

} // namespace idle
