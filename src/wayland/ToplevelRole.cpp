// The toplevel role: an xdg_toplevel made full screen on its output, named
// as the desktop names the program (its app_id the desktop entry's id, its
// title the caption). The compositor sizes it to the output; where it
// leaves the size to the client (0 x 0), the output's is taken.

#include "wayland/Client.h"

#include <string>

namespace wayland {

namespace {

class ToplevelSurface : public RoleSurface {
public:
    ToplevelSurface(xdg_wm_base* shell, wl_surface* surface, Output& output, const std::string& appId,
        const std::string& title)
        : m_output(output)
        , m_xdg(xdg_wm_base_get_xdg_surface(shell, surface))
        , m_toplevel(xdg_surface_get_toplevel(m_xdg))
    {
        xdg_surface_add_listener(m_xdg, &kSurfaceListener, this);
        xdg_toplevel_add_listener(m_toplevel, &kToplevelListener, this);
        xdg_toplevel_set_app_id(m_toplevel, appId.c_str());
        xdg_toplevel_set_title(m_toplevel, title.c_str());
        xdg_toplevel_set_fullscreen(m_toplevel, output.output);
    }
    ~ToplevelSurface() override
    {
        xdg_toplevel_destroy(m_toplevel);
        xdg_surface_destroy(m_xdg);
    }
    ToplevelSurface(const ToplevelSurface&) = delete;
    ToplevelSurface& operator=(const ToplevelSurface&) = delete;

private:
    // The toplevel's state comes first, then the surface's configure, which
    // applies it.
    static void surfaceConfigure(void* data, xdg_surface* xdg, uint32_t serial)
    {
        auto* self = static_cast<ToplevelSurface*>(data);
        xdg_surface_ack_configure(xdg, serial);
        self->m_output.wl->configured(self->m_output, self->m_size);
    }
    static void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
    {
        static_cast<ToplevelSurface*>(data)->m_size
            = width > 0 && height > 0 ? QSize(width, height) : QSize();
    }
    static void toplevelClose(void* data, xdg_toplevel*)
    {
        static_cast<ToplevelSurface*>(data)->m_output.wl->closeRequested();
    }
    static void toplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) { }
    static void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) { }
    static constexpr xdg_surface_listener kSurfaceListener = { surfaceConfigure };
    static constexpr xdg_toplevel_listener kToplevelListener
        = { toplevelConfigure, toplevelClose, toplevelBounds, toplevelCapabilities };

    Output& m_output;
    xdg_surface* m_xdg;
    xdg_toplevel* m_toplevel;
    QSize m_size;
};

class ToplevelRole : public SurfaceRole {
public:
    ToplevelRole(xdg_wm_base* shell, const char* appId, const char* title)
        : m_shell(shell)
        , m_appId(appId)
        , m_title(title)
    {
        xdg_wm_base_add_listener(m_shell, &kShellListener, nullptr);
    }
    std::unique_ptr<RoleSurface> give(wl_surface* surface, Output& output) override
    {
        return std::make_unique<ToplevelSurface>(m_shell, surface, output, m_appId, m_title);
    }
    const char* name() const override { return "xdg toplevel"; }

private:
    // The compositor asks whether the client still answers.
    static void ping(void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
    static constexpr xdg_wm_base_listener kShellListener = { ping };

    xdg_wm_base* m_shell;
    std::string m_appId;
    std::string m_title;
};

} // namespace

std::unique_ptr<SurfaceRole> toplevelRole(xdg_wm_base* shell, const char* appId, const char* title)
{
    return std::make_unique<ToplevelRole>(shell, appId, title);
}

} // namespace wayland
