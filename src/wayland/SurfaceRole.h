#pragma once

// What makes an output's surface the show's: its role, one of two. A layer
// surface in the overlay layer (zwlr_layer_shell_v1: sway, Hyprland,
// river, labwc, wayfire, Plasma) stands above every window, full-screen
// ones included; a full-screen xdg_toplevel on its output (mutter, weston,
// cage, and any compositor without layer shell) is the compositor's
// window, placed and stacked as it places full-screen windows. Everything
// else (subsurfaces, buffers, input) is the same on both.
//
// The role's surface answers the compositor's configure (its size) and its
// closing through Connection::configured() and closed(), or asks the show
// to close (a toplevel's close request).

#include <memory>

struct wl_surface;
struct zwlr_layer_shell_v1;
struct xdg_wm_base;

namespace wayland {

struct Output;

// The role's objects on one surface; destroyed before the surface.
class RoleSurface {
public:
    virtual ~RoleSurface() = default;
};

class SurfaceRole {
public:
    virtual ~SurfaceRole() = default;
    // Gives surface its role on output; the caller commits it, without a
    // buffer, and the compositor answers with a configure.
    virtual std::unique_ptr<RoleSurface> give(wl_surface* surface, Output& output) = 0;
    // The name the show's log gives the path.
    virtual const char* name() const = 0;
};

std::unique_ptr<SurfaceRole> layerRole(zwlr_layer_shell_v1* shell);
// appId and title are the toplevels' (the desktop entry's id, the caption).
std::unique_ptr<SurfaceRole> toplevelRole(xdg_wm_base* shell, const char* appId, const char* title);

} // namespace wayland
