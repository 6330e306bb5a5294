// Which surfaces the show takes on Wayland: the request's words, the role
// for what the compositor offers, and when the show's process leaves
// Wayland to its own client.

#include "wayland/ShellChoice.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

namespace {

using wayland::Role;
using wayland::ShellRequest;

// A null value and an empty one both mean Auto. Words match by exact case, so "Layer" and "QT"
// fall to Auto just as the unknown "xdg" does.
TEST(ShellChoice, RequestWords)
{
    const struct {
        const char* value;
        ShellRequest request;
    } cases[] = {
        { nullptr, ShellRequest::Auto },
        { "", ShellRequest::Auto },
        { "layer", ShellRequest::Layer },
        { "toplevel", ShellRequest::Toplevel },
        { "qt", ShellRequest::Qt },
        { "Layer", ShellRequest::Auto },
        { "QT", ShellRequest::Auto },
        { "xdg", ShellRequest::Auto },
    };
    // The "(unset)" text tells the null case from the empty string in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(wayland::shellRequest(c.value), c.request) << (c.value ? c.value : "(unset)");
}

// Auto prefers the layer shell and falls back to a toplevel when only xdg is offered. A named role
// has no fallback: Layer with only xdg on offer gives no role, though Auto would give Toplevel
// there. Qt gives none even when both are offered.
TEST(ShellChoice, RoleForRequestAndOffer)
{
    const std::optional<Role> none;
    const struct {
        ShellRequest request;
        bool layerShell, xdgShell;
        std::optional<Role> role;
    } cases[] = {
        { ShellRequest::Auto, true, true, Role::Layer },
        { ShellRequest::Auto, false, true, Role::Toplevel },
        { ShellRequest::Auto, true, false, Role::Layer },
        { ShellRequest::Auto, false, false, none },
        { ShellRequest::Layer, true, true, Role::Layer },
        { ShellRequest::Layer, false, true, none },
        { ShellRequest::Toplevel, true, true, Role::Toplevel },
        { ShellRequest::Toplevel, true, false, none },
        { ShellRequest::Qt, true, true, none },
    };
    for (const auto& c : cases)
        EXPECT_EQ(wayland::chooseRole(c.request, c.layerShell, c.xdgShell), c.role)
            << int(c.request) << " layer " << c.layerShell << " xdg " << c.xdgShell;
}

// The decision reads its variables through a lookup function passed in, so each case brings its
// own map and the environment of the test process plays no part.
TEST(ShellChoice, OwnClientWhereQtWouldTakeWayland)
{
    using Env = std::map<std::string, std::string>;
    // The cases pin which variable wins. A platform named in QT_QPA_PLATFORM beats the session
    // type: xcb in a wayland session gives false. The session type in turn beats DISPLAY: with
    // both displays set, wayland gives true, and x11 gives false even without DISPLAY. The last
    // cases start from a lone WAYLAND_DISPLAY, which by itself gives true, and show what overturns
    // it.
    const struct {
        Env env;
        bool wanted;
        const char* why;
    } cases[] = {
        { {}, false, "no Wayland display" },
        { { { "WAYLAND_DISPLAY", "wayland-1" } }, true, "a Wayland display and no X one" },
        { { { "WAYLAND_DISPLAY", "" } }, false, "an empty Wayland display" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "DISPLAY", ":0" } }, false,
            "both displays, no session type: Qt's default, X11" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "DISPLAY", ":0" }, { "XDG_SESSION_TYPE", "wayland" } },
            true, "a Wayland session with Xwayland" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "XDG_SESSION_TYPE", "x11" } }, false, "an X11 session" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "DISPLAY", ":0" }, { "QT_QPA_PLATFORM", "wayland" } }, true,
            "Wayland named" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "QT_QPA_PLATFORM", "wayland;xcb" } }, true,
            "Wayland named first" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "QT_QPA_PLATFORM", "xcb" },
              { "XDG_SESSION_TYPE", "wayland" } },
            false, "X11 named" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "QT_QPA_PLATFORM", "offscreen" } }, false,
            "offscreen named" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "TSUKIMI3_WAYLAND_SHELL", "qt" } }, false,
            "Qt's windows asked for" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "TSUKIMI3_WAYLAND_SHELL", "toplevel" } }, true,
            "a role forced" },
        { { { "WAYLAND_DISPLAY", "wayland-1" }, { "XSCREENSAVER_WINDOW", "0x400001" } }, false,
            "a host's window" },
    };
    for (const auto& c : cases) {
        // Like the C function, this gives null for an unset name and "" for one set to nothing, so
        // the empty WAYLAND_DISPLAY case stays distinct from the unset one. The pointer belongs to
        // the string in c.env, which outlives the call below.
        const auto getenv = [&](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(wayland::ownClientWanted(getenv), c.wanted) << c.why;
    }
}

} // namespace
