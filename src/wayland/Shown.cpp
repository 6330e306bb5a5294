// When the compositor has drawn an output's surface: the frame callback of
// each commit, asked for until the compositor has drawn one with the
// surface's content, and that one told in the log with the time the
// compositor gives (milliseconds of its clock, CLOCK_MONOTONIC on wlroots
// and mutter) and the show's own CLOCK_MONOTONIC when it read the answer.
// A compositor answers a frame callback once it has drawn a frame with
// that commit (or decided that the surface needs none). The start-up
// benchmark reads the line; asked for only when it is on.

#include "wayland/Client.h"

#include <ctime>

namespace wayland {

namespace {

void frameDone(void* data, wl_callback*, uint32_t milliseconds)
{
    auto* shown = static_cast<Connection::Shown*>(data);
    Connection* wl = shown->wl;
    Output* o = wl->outputById(shown->output);
    if (o && o->surface && !o->surface->shown) {
        o->surface->shown = true;
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        qCInfo(lcSurfaces,
            "first frame with the %s on %s: drawn at %u ms of the compositor's clock, read at %lld.%06ld s",
            o->stage ? "stage" : "cover", o->name.c_str(), milliseconds, static_cast<long long>(now.tv_sec),
            now.tv_nsec / 1000);
    }
    wl_callback_destroy(shown->frame);
    std::erase_if(wl->shown, [&](const std::unique_ptr<Connection::Shown>& s) { return s.get() == shown; });
}
const wl_callback_listener kFrameListener = { frameDone };

} // namespace

void Connection::tellWhenShown(Output& o)
{
    if (!o.surface || o.surface->shown || !lcSurfaces().isInfoEnabled())
        return;
    auto s = std::make_unique<Shown>();
    s->wl = this;
    s->frame = wl_surface_frame(o.surface->surface);
    s->output = o.id;
    wl_callback_add_listener(s->frame, &kFrameListener, s.get());
    shown.push_back(std::move(s));
}

} // namespace wayland
