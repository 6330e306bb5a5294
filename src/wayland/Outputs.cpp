// The compositor's outputs: their names, logical places and sizes (from
// xdg-output where the compositor has it, else from wl_output's geometry
// and mode), and what each carries, as the OutputBook says once an output
// is described.

#include "wayland/Client.h"

namespace wayland {

namespace {

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
    const char*, int32_t)
{
    auto* o = static_cast<Output*>(data);
    if (!o->logicalKnown)
        o->position = QPoint(x, y);
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto* o = static_cast<Output*>(data);
    if ((flags & WL_OUTPUT_MODE_CURRENT) && !o->logicalKnown)
        o->size = QSize(width, height);
}
void outputDone(void* data, wl_output*)
{
    auto* o = static_cast<Output*>(data);
    o->wl->describe(*o);
}
void outputScale(void* data, wl_output*, int32_t factor)
{
    static_cast<Output*>(data)->scale = factor;
}
void outputName(void* data, wl_output*, const char* name)
{
    auto* o = static_cast<Output*>(data);
    if (o->name.empty())
        o->name = name;
}
void outputDescription(void*, wl_output*, const char*) { }
const wl_output_listener kOutputListener
    = { outputGeometry, outputMode, outputDone, outputScale, outputName, outputDescription };

void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* o = static_cast<Output*>(data);
    o->position = QPoint(x, y);
    o->logicalKnown = true;
}
void xdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    auto* o = static_cast<Output*>(data);
    o->size = QSize(width, height);
    o->logicalKnown = true;
}
void xdgDone(void* data, zxdg_output_v1*)
{
    auto* o = static_cast<Output*>(data);
    o->wl->describe(*o);
}
void xdgName(void* data, zxdg_output_v1*, const char* name)
{
    // The compositor's name for the output, as Qt names its screen.
    static_cast<Output*>(data)->name = name;
}
void xdgDescription(void*, zxdg_output_v1*, const char*) { }
const zxdg_output_v1_listener kXdgOutputListener = { xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription };

} // namespace

void Connection::watchXdgOutput(Output& o)
{
    if (!outputManager || o.xdg)
        return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(outputManager, o.output);
    zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
}

void Connection::addOutput(uint32_t name, uint32_t version)
{
    auto o = std::make_unique<Output>();
    o->id = name;
    o->wl = this;
    o->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4U)));
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    watchXdgOutput(*o);
    book.added(name);
    outputs.push_back(std::move(o));
}

void Connection::removeOutput(uint32_t name)
{
    if (!outputById(name))
        return;
    apply(book.removed(name));
    std::erase_if(outputs, [&](const std::unique_ptr<Output>& o) {
        if (o->id != name)
            return false;
        destroySurface(*o);
        if (o->xdg)
            zxdg_output_v1_destroy(o->xdg);
        if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(o->output);
        else
            wl_output_destroy(o->output);
        return true;
    });
}

void Connection::describe(Output& o)
{
    // With xdg-output, the output is known once its logical place is.
    if (outputManager && !o.logicalKnown)
        return;
    o.done = true;
    apply(book.described(o.id, o.name));
}

Output* Connection::outputOf(wl_surface* surface)
{
    if (!surface)
        return nullptr;
    for (auto& o : outputs)
        if (o->surface && o->surface->surface == surface)
            return o.get();
    return nullptr;
}

Output* Connection::outputById(OutputBook::Id id)
{
    for (auto& o : outputs)
        if (o->id == id)
            return o.get();
    return nullptr;
}

// The pointer over an output's surface, in the show's pixels: the stage's
// own, or a cover's moved by the outputs' places in the layout.
void Connection::pointerAt_(wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    const Output* o = outputOf(surface);
    if (!o)
        return;
    const QPoint local(wl_fixed_to_int(x), wl_fixed_to_int(y));
    pointerOnStage = o->stage;
    pointerAt = o->stage ? local : local + o->position - stageOrigin;
}

} // namespace wayland
