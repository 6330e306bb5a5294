#pragma once

// The inhibitors: a video player or a presentation asks the session not to
// start a screen saver. Where nobody owns org.freedesktop.ScreenSaver on the
// session bus, the host serves it and keeps the table here; where GNOME
// owns it, the host asks GNOME's session manager, and on Plasma, Plasma's
// power management. Plain C++: the bus is seen through BusView, so that a
// fake bus tests the choice.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace idle {

// Whether a show may start now.
class Inhibition {
public:
    virtual ~Inhibition() = default;
    virtual bool inhibited() = 0;
};

// Nothing holds the show off: no session bus, or a desktop whose inhibitors
// the host cannot see.
class NoInhibition : public Inhibition {
public:
    bool inhibited() override { return false; }
};

// The session bus as the choice sees it.
class BusView {
public:
    virtual ~BusView() = default;
    virtual bool hasOwner(std::string_view name) const = 0;
};

enum class InhibitorMode {
    Serve, // nobody owns org.freedesktop.ScreenSaver: the host serves it
    AskGnome, // GNOME owns it: org.gnome.SessionManager.IsInhibited
    AskPlasma, // Plasma owns it: org.kde.Solid.PowerManagement.PolicyAgent.HasInhibition
    Unseen, // another desktop owns it and keeps its inhibitors to itself
    NoBus,
};

// bus: null without a session bus.
InhibitorMode chooseInhibitorMode(const BusView* bus);
const char* inhibitorModeName(InhibitorMode mode);

// GNOME's flag for "do not treat the session as idle".
constexpr std::uint32_t kGnomeInhibitIdle = 8;
// Plasma's policy for the screen's idle actions (dimming, turning it off,
// locking): what Plasma's locker files a caller's screen-saver inhibitor
// under, a browser's full-screen video included.
constexpr std::uint32_t kPlasmaChangeScreenSettings = 4;

// The inhibitors that callers of the served interface hold, each under its
// caller's unique bus name, so that one that leaves the bus is released.
class InhibitorTable : public Inhibition {
public:
    struct Entry {
        std::uint32_t cookie = 0;
        std::string owner; // the caller's unique bus name
        std::string application;
        std::string reason;
    };

    // The cookie for UnInhibit: never 0, never one in use.
    std::uint32_t inhibit(std::string owner, std::string application, std::string reason);
    // False when the cookie is unknown or another caller's.
    bool uninhibit(std::string_view owner, std::uint32_t cookie);
    // The owner has left the bus: how many of its inhibitors went with it.
    std::size_t ownerLeft(std::string_view owner);

    bool holds(std::string_view owner) const;
    bool inhibited() override { return !m_entries.empty(); }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    std::uint32_t m_next = 1;
};

} // namespace idle
