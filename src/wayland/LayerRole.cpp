// The layer role: a layer surface in the overlay layer on its output,
// anchored to all four edges, over every exclusive zone, with the keyboard
// exclusively while it is there.

#include "wayland/Client.h"

namespace wayland {

namespace {

class LayerSurface : public RoleSurface {
public:
    LayerSurface(zwlr_layer_shell_v1* shell, wl_surface* surface, Output& output)
        : m_output(output)
        , m_layer(zwlr_layer_shell_v1_get_layer_surface(
              shell, surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tsukimi3-show"))
    {
        zwlr_layer_surface_v1_set_anchor(m_layer,
            ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Zero leaves both dimensions to the compositor, which the protocol allows only with
        // opposite edges anchored, as above.
        zwlr_layer_surface_v1_set_size(m_layer, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(m_layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            m_layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        // The callbacks get this as their data, so the object must keep its address while m_layer
        // lives; hence no copies. The first configure comes only after createSurface() commits.
        zwlr_layer_surface_v1_add_listener(m_layer, &kListener, this);
    }
    // destroySurface() resets the role before it destroys the wl_surface, the order the layer
    // surface needs.
    ~LayerSurface() override { zwlr_layer_surface_v1_destroy(m_layer); }
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

private:
    static void configure(
        void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
    {
        auto* self = static_cast<LayerSurface*>(data);
        // The ack must come before the commit that answers this configure, and configured() makes
        // that commit.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        // A 0 in either dimension makes the QSize empty, and configured() then takes the output's
        // own size.
        self->m_output.wl->configured(self->m_output, QSize(int(width), int(height)));
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        auto* self = static_cast<LayerSurface*>(data);
        // This can end in destroySurface(), which deletes self through the role, so nothing may
        // use self afterwards.
        self->m_output.wl->closed(self->m_output);
    }
    static constexpr zwlr_layer_surface_v1_listener kListener = { configure, closed };

    // The output owns this object through its surface's role, so the reference holds for the
    // object's life.
    Output& m_output;
    zwlr_layer_surface_v1* m_layer;
};

class LayerRole : public SurfaceRole {
public:
    explicit LayerRole(zwlr_layer_shell_v1* shell)
        : m_shell(shell)
    { }
    std::unique_ptr<RoleSurface> give(wl_surface* surface, Output& output) override
    {
        return std::make_unique<LayerSurface>(m_shell, surface, output);
    }
    const char* name() const override { return "layer shell"; }

private:
    zwlr_layer_shell_v1* m_shell;
};

} // namespace

std::unique_ptr<SurfaceRole> layerRole(zwlr_layer_shell_v1* shell)
{
    return std::make_unique<LayerRole>(shell);
}

} // namespace wayland
