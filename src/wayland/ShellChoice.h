#pragma once

// Which surfaces the show takes on Wayland, as plain decisions: what
// TSUKIMI3_WAYLAND_SHELL asks for, which role the compositor's globals
// allow, and whether the show's process draws through its own client alone
// (Qt then on its offscreen platform, with no Wayland window of its own).

#include <functional>
#include <optional>

namespace wayland {

// What TSUKIMI3_WAYLAND_SHELL asks for: "layer" or "toplevel" force a role
// of the show's own client, "qt" Qt's full-screen windows; anything else
// (or nothing) leaves the choice to what the compositor offers.
enum class ShellRequest { Auto, Layer, Toplevel, Qt };
ShellRequest shellRequest(const char* value);

// The role of the show's surfaces: a layer surface in the overlay layer
// (zwlr_layer_shell_v1), or a full-screen xdg_toplevel on its output.
enum class Role { Layer, Toplevel };

// The role for what was asked and what the compositor offers; none where
// the request cannot be met (a forced layer without layer shell) or Qt's
// windows were asked for.
std::optional<Role> chooseRole(ShellRequest request, bool layerShell, bool xdgShell);

// Whether the show's process leaves Wayland to its own client: Qt would
// take the Wayland platform (the first named in QT_QPA_PLATFORM; without
// it, a Wayland session, or a Wayland display and no X one), the show has no host's window
// (XSCREENSAVER_WINDOW), and Qt's windows were not asked for.
bool ownClientWanted(const std::function<const char*(const char*)>& getenv);

} // namespace wayland
