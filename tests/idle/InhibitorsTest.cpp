// The inhibitors: who serves them, chosen on a fake bus, and the table of
// the served interface.

#include "idle/Inhibitors.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using idle::InhibitorMode;
using idle::InhibitorTable;

// Answers from a set of names fixed at construction, so each row can state who is on the bus
// without a running D-Bus daemon.
class FakeBus : public idle::BusView {
public:
    explicit FakeBus(std::set<std::string, std::less<>> owned)
        : m_owned(std::move(owned))
    { }
    bool hasOwner(std::string_view name) const override { return m_owned.count(name) > 0; }

private:
    // The transparent std::less<> lets hasOwner look up a string_view directly; with the default
    // comparator, count would want a std::string and not compile.
    std::set<std::string, std::less<>> m_owned;
};

TEST(InhibitorMode, ServesOnlyWhereNobodyOwnsTheName)
{
    // The owner of org.freedesktop.ScreenSaver decides first: while that name is free the answer
    // is Serve, even with GNOME's or Plasma's own service present. Once it is owned, the second
    // name picks whom to ask, and with neither known service the result is Unseen.
    const struct {
        const char* name;
        std::set<std::string, std::less<>> owned;
        InhibitorMode mode;
    } rows[] = {
        { "a bare session", {}, InhibitorMode::Serve },
        { "GNOME's session manager but no screen saver yet", { "org.gnome.SessionManager" },
            InhibitorMode::Serve },
        { "GNOME", { "org.freedesktop.ScreenSaver", "org.gnome.SessionManager" }, InhibitorMode::AskGnome },
        { "Plasma", { "org.freedesktop.ScreenSaver", "org.kde.Solid.PowerManagement.PolicyAgent" },
            InhibitorMode::AskPlasma },
        { "Plasma's power management but no screen saver yet",
            { "org.kde.Solid.PowerManagement.PolicyAgent" }, InhibitorMode::Serve },
        { "Plasma without its power management", { "org.freedesktop.ScreenSaver", "org.kde.ksmserver" },
            InhibitorMode::Unseen },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakeBus bus(row.owned);
        EXPECT_EQ(idle::chooseInhibitorMode(&bus), row.mode);
    }
    // No bus at all is a case apart from a bus with no names, which gives Serve in the first row.
    EXPECT_EQ(idle::chooseInhibitorMode(nullptr), InhibitorMode::NoBus);
}

TEST(InhibitorTable, HoldsUntilTheSameCallerGivesItsCookieBack)
{
    InhibitorTable table;
    EXPECT_FALSE(table.inhibited());
    const auto video = table.inhibit(":1.10", "mpv", "playing");
    const auto slides = table.inhibit(":1.11", "impress", "presenting");
    EXPECT_NE(video, 0u);
    EXPECT_NE(video, slides);
    EXPECT_TRUE(table.inhibited());

    // Caller and cookie must both match. A refused call must leave the entry in place, or the
    // rightful release two lines below would fail.
    EXPECT_FALSE(table.uninhibit(":1.11", video)) << "another caller's cookie";
    EXPECT_FALSE(table.uninhibit(":1.10", 999)) << "an unknown cookie";
    EXPECT_TRUE(table.uninhibit(":1.10", video));
    EXPECT_FALSE(table.uninhibit(":1.10", video)) << "given back twice";
    EXPECT_TRUE(table.inhibited());
    EXPECT_TRUE(table.uninhibit(":1.11", slides));
    EXPECT_FALSE(table.inhibited());
}

TEST(InhibitorTable, ReleasesACallerThatLeavesTheBus)
{
    InhibitorTable table;
    table.inhibit(":1.10", "mpv", "playing");
    table.inhibit(":1.10", "mpv", "playing the next");
    const auto other = table.inhibit(":1.12", "vlc", "playing");
    // The result is the number of entries dropped: 2 for the two cookies of :1.10, then 0 when the
    // same name leaves again.
    EXPECT_EQ(table.ownerLeft(":1.10"), 2u);
    EXPECT_FALSE(table.holds(":1.10"));
    EXPECT_EQ(table.ownerLeft(":1.10"), 0u);
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].cookie, other);
    EXPECT_EQ(table.ownerLeft(":1.12"), 1u);
    EXPECT_FALSE(table.inhibited());
}

TEST(InhibitorTable, NeverGivesACookieInUse)
{
    InhibitorTable table;
    std::set<std::uint32_t> held;
    for (int i = 0; i < 100; ++i) {
        const auto cookie = table.inhibit(":1.1", "a", "b");
        EXPECT_NE(cookie, 0u);
        EXPECT_TRUE(held.insert(cookie).second) << cookie;
        // Gives back the cookies of i = 0, 3, ... 99, 34 of 100, so 66 stay held. A returned
        // cookie also leaves the set, since the table may issue it again; only a cookie still held
        // must not come back.
        if (i % 3 == 0) {
            EXPECT_TRUE(table.uninhibit(":1.1", cookie));
            held.erase(cookie);
        }
    }
    EXPECT_EQ(table.entries().size(), held.size());
}

} // namespace
