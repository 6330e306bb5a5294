// The show's interface to its surfaces: an output's surface with the role
// the connection chose, made, filled and dropped as the OutputBook says;
// the stage's boxes as subsurfaces of its output's surface, and the panel
// above them.

#include "show/Geometry.h"
#include "wayland/BoxView.h"
#include "wayland/Client.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <utility>

namespace wayland {

Q_LOGGING_CATEGORY(lcSurfaces, "tsukimi3.wayland", QtWarningMsg)

void Connection::apply(const std::vector<OutputBook::Action>& actions)
{
    for (const OutputBook::Action& a : actions) {
        Output* o = outputById(a.output);
        if (!o)
            continue;
        switch (a.kind) {
        case OutputBook::Action::Kind::Stage:
            createSurface(*o, true);
            break;
        case OutputBook::Action::Kind::Cover:
            createSurface(*o, false);
            break;
        case OutputBook::Action::Kind::Drop:
            destroySurface(*o);
            break;
        }
    }
}

void Connection::createSurface(Output& o, bool stage)
{
    auto s = std::make_unique<Surface>();
    s->surface = wl_compositor_create_surface(compositor);
    if (viewporter)
        s->viewport = wp_viewporter_get_viewport(viewporter, s->surface);
    o.stage = stage;
    o.surface = std::move(s);
    o.surface->role = role->give(o.surface->surface, o);
    if (stage) {
        stageOrigin = o.position;
        createBoxes(o);
    }
    // The first commit, without a buffer: the compositor answers with the
    // size (the output's) in a configure event.
    wl_surface_commit(o.surface->surface);
}

// The boxes, each above the one before, none taking input: the pointer is
// always over the stage's surface. Made once the show has said how many
// (start()): surfaces put up before it have none until then.
void Connection::createBoxes(Output& o)
{
    while (int(boxes.size()) < boxCount) {
        BoxSurface b;
        b.surface = wl_compositor_create_surface(compositor);
        b.subsurface = wl_subcompositor_get_subsurface(subcompositor, b.surface, o.surface->surface);
        wl_region* none = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(b.surface, none);
        wl_region_destroy(none);
        if (viewporter)
            b.viewport = wp_viewporter_get_viewport(viewporter, b.surface);
        boxes.push_back(b);
    }
}

// The surfaces before the show's start: the stage on the output that Qt
// will call its primary screen (the first of the screens that
// prepareProcess() gives it, see QtScreens.h), covers on the others, in the
// show's first background. Their configure comes in one round trip, and
// each is committed with its content there (configured()); what is sent
// is flushed, and the compositor draws it on its next frame while Qt loads.
void Connection::raiseEarly(const FirstLook& look)
{
    const Output* primary = nullptr;
    for (const auto& o : outputs)
        if (o->done && !o->size.isEmpty()) {
            primary = o.get();
            break;
        }
    if (!primary)
        return;
    const QColor colour(
        int(look.backColor & 0xFF), int((look.backColor >> 8) & 0xFF), int((look.backColor >> 16) & 0xFF));
    // The background as the show's painter makes it: the colour, then every
    // band of the gradient over it, at the stage's logical size.
    QImage image(primary->size, QImage::Format_RGB32);
    image.fill(colour);
    if (look.gradient) {
        const show::StageGeometry geometry(primary->size.width(), primary->size.height(), 1);
        for (const show::BandFill& band : geometry.gradient(static_cast<std::int32_t>(look.backColor))) {
            const QRect rows
                = QRect(band.rect.x, band.rect.y, band.rect.width, band.rect.height) & image.rect();
            const QRgb pixel = qRgb(band.red, band.green, band.blue);
            for (int y = rows.top(); y <= rows.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                std::fill(line + rows.left(), line + rows.left() + rows.width(), pixel);
            }
        }
    }
    background = earlyBackground = uploadImage(image);
    if (!background)
        return;
    coverColour = colour;
    early = true;
    apply(book.started(primary->name));
    if (wl_display_roundtrip(display) < 0)
        broken = true;
    else
        wl_display_flush(display);
    qCInfo(lcSurfaces, "surfaces up before the show's load, the stage on %s", primary->name.c_str());
}

void Connection::destroyBoxes()
{
    for (BoxSurface& b : boxes) {
        if (b.viewport)
            wp_viewport_destroy(b.viewport);
        wl_subsurface_destroy(b.subsurface);
        wl_surface_destroy(b.surface);
    }
    boxes.clear();
}

void Connection::destroySurface(Output& o)
{
    if (!o.surface)
        return;
    if (o.stage)
        destroyBoxes();
    if (panel && panel->output == &o)
        destroyPanel();
    Surface& s = *o.surface;
    if (s.viewport)
        wp_viewport_destroy(s.viewport);
    s.role.reset();
    wl_surface_destroy(s.surface);
    o.surface.reset();
    if (pointerSurface && !outputOf(pointerSurface))
        pointerSurface = nullptr;
}

void Connection::configured(Output& o, QSize size)
{
    Surface& s = *o.surface;
    if (size.isEmpty())
        size = o.size;
    const bool first = !s.configured;
    s.configured = true;
    const bool resized = !first && size != s.size;
    if (first || resized) {
        s.size = size;
        fill(o);
    }
    tellWhenShown(o);
    wl_surface_commit(s.surface);
    if (first)
        qCInfo(lcSurfaces, "%s on %s, %dx%d", o.stage ? "stage" : "cover", o.name.c_str(), size.width(),
            size.height());
    // The show draws its stage anew at the new size (until then the old
    // background is stretched to it).
    if (resized && o.stage && input.stageResized)
        input.stageResized(size);
}

void Connection::closed(Output& o)
{
    apply(book.closed(o.id));
}

// A window of the show's asked to close (by the compositor, for the user):
// the show ends, as when its connection goes.
void Connection::closeRequested()
{
    toShow([](ShowInput& show) {
        if (show.lost)
            show.lost();
    });
}

// The surface's content once its size is known: the stage's background,
// or the cover's colour; a background of another size than the surface's
// is stretched to it by its viewport.
void Connection::fill(Output& o)
{
    Surface& s = *o.surface;
    const BufferId id = o.stage ? background : coverBuffer(s.size);
    if (!buffers.holds(id))
        return;
    attach(s.surface, id);
    if (s.viewport && !s.size.isEmpty())
        wp_viewport_set_destination(s.viewport, s.size.width(), s.size.height());
}

void Connection::destroyPanel()
{
    if (!panel)
        return;
    wl_subsurface_destroy(panel->subsurface);
    wl_surface_destroy(panel->surface);
    if (pointerSurface == panel->surface)
        pointerSurface = nullptr;
    if (panel->output->surface && panel->output->surface->configured)
        wl_surface_commit(panel->output->surface->surface);
    const BufferId buffer = panel->buffer;
    panel.reset();
    dropBuffer(buffer);
    qCInfo(lcSurfaces, "panel gone");
}

void Connection::showPanel(const QImage& image)
{
    Panel& p = *panel;
    const BufferId old = p.buffer;
    p.buffer = uploadImage(image);
    Surface& stage = *p.output->surface;
    const QSize area = stage.size.isEmpty() ? p.output->size : stage.size;
    wl_subsurface_set_position(
        p.subsurface, (area.width() - image.width()) / 2, (area.height() - image.height()) / 2);
    attach(p.surface, p.buffer);
    wl_surface_commit(p.surface);
    if (stage.configured)
        wl_surface_commit(stage.surface);
    dropBuffer(old);
}

// --- the show's interface ---

LayerShow::BufferId LayerShow::upload(const QImage& image)
{
    return m_wl->uploadImage(image);
}

void LayerShow::release(BufferId id)
{
    m_wl->dropBuffer(id);
}

void LayerShow::start(
    const QString& primaryName, BufferId background, QColor coverColour, int boxes, ShowInput input)
{
    Connection& wl = *m_wl;
    wl.background = background;
    const bool recolour = wl.early && coverColour != wl.coverColour;
    wl.coverColour = coverColour;
    wl.boxCount = boxes;
    wl.input = std::move(input);
    wl.started = true;
    if (wl.early) {
        // The surfaces stand: the stage shows the show's own buffer of the
        // same pixels, and its boxes come over it; the covers keep theirs
        // unless the colour is another.
        if (recolour) {
            for (const auto& [size, buffer] : wl.coverBuffers)
                wl.dropBuffer(buffer);
            wl.coverBuffers.clear();
        }
        for (auto& o : wl.outputs) {
            if (!o->surface || (!o->stage && !recolour))
                continue;
            if (o->stage)
                wl.createBoxes(*o);
            if (o->surface->configured) {
                wl.fill(*o);
                wl.tellWhenShown(*o);
                wl_surface_commit(o->surface->surface);
            }
        }
        wl.dropBuffer(std::exchange(wl.earlyBackground, 0));
        const Output* stage = wl.outputById(wl.book.stageOutput());
        qCInfo(lcSurfaces, "the show took over the surfaces, the stage on %s%s",
            stage ? stage->name.c_str() : "no output",
            stage && primaryName != QString::fromStdString(stage->name) ? ", not the primary screen" : "");
    } else {
        wl.apply(wl.book.started(primaryName.toStdString()));
    }
    // What reached the surfaces before, in order, as it came.
    for (auto& event : std::exchange(wl.earlyInput, {}))
        event(wl.input);
    const int fd = wl_display_get_fd(wl.display);
    wl.readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(
        wl.readable.get(), &QSocketNotifier::activated, wl.readable.get(), [&wl] { wl.dispatch(); });
    wl.writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    wl.writable->setEnabled(false);
    QObject::connect(
        wl.writable.get(), &QSocketNotifier::activated, wl.writable.get(), [&wl] { wl.flush(); });
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        wl.aboutToBlock = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, wl.readable.get(), [&wl] { wl.flush(); });
}

bool LayerShow::settle()
{
    Connection& wl = *m_wl;
    if (wl.broken || wl_display_roundtrip(wl.display) < 0)
        return false;
    // The compositor has the show's own content on the surfaces that stood
    // before it (told once).
    if (std::exchange(wl.early, false))
        qCInfo(lcSurfaces, "the show's content on the surfaces that stood before it");
    return wl.book.stageOutput() != 0;
}

void LayerShow::setBackground(BufferId background)
{
    Connection& wl = *m_wl;
    // Remembered even when the stage is not configured yet; its first configure event then fills
    // it with this background.
    wl.background = background;
    for (auto& o : wl.outputs)
        if (o->stage && o->surface && o->surface->configured) {
            wl.fill(*o);
            wl_surface_commit(o->surface->surface);
        }
}

void LayerShow::changeBox(const BoxChange& change)
{
    Connection& wl = *m_wl;
    if (change.box < 0 || change.box >= int(wl.boxes.size()))
        return;
    BoxSurface& b = wl.boxes[std::size_t(change.box)];
    if (change.attach)
        b.buffer = wl.buffers.holds(change.buffer) ? change.buffer : 0;
    if (change.place)
        b.rect = change.rect;
    // Only the part of the box in view shows (BoxView). The buffer may be a
    // pixel larger than the box, to cover it however its edges round.
    const auto [visible, source] = boxView(b.rect, stageSize(), b.viewport != nullptr);
    const bool shows = b.buffer && !visible.isEmpty();
    bool commitBox = false;
    if (change.attach || shows != b.attached) {
        wl.attach(b.surface, shows ? b.buffer : 0);
        b.attached = shows;
        commitBox = true;
    }
    if (shows) {
        if (b.viewport && source != b.source) {
            wp_viewport_set_source(b.viewport, wl_fixed_from_int(source.x()), wl_fixed_from_int(source.y()),
                wl_fixed_from_int(source.width()), wl_fixed_from_int(source.height()));
            wp_viewport_set_destination(b.viewport, source.width(), source.height());
            b.source = source;
            commitBox = true;
        }
        if (visible.topLeft() != b.at) {
            wl_subsurface_set_position(b.subsurface, visible.x(), visible.y());
            b.at = visible.topLeft();
        }
    }
    // The box's own state waits, as a synchronised subsurface's does, for
    // the stage's commit.
    if (commitBox)
        wl_surface_commit(b.surface);
}

void LayerShow::commit()
{
    Connection& wl = *m_wl;
    for (auto& o : wl.outputs)
        if (o->stage && o->surface && o->surface->configured) {
            wl.tellWhenShown(*o);
            wl_surface_commit(o->surface->surface);
        }
}

void LayerShow::openPanel(const QImage& image, PanelInput input)
{
    Connection& wl = *m_wl;
    wl.destroyPanel();
    Output* stage = wl.outputById(wl.book.stageOutput());
    if (!stage || !stage->surface)
        return;
    wl.panel = std::make_unique<Connection::Panel>();
    Connection::Panel& p = *wl.panel;
    p.output = stage;
    p.input = std::move(input);
    // A subsurface of the stage's, above its boxes: the compositor may
    // stack a later surface of the same layer below an earlier one (sway
    // does). Its own commits show at once.
    p.surface = wl_compositor_create_surface(wl.compositor);
    p.subsurface = wl_subcompositor_get_subsurface(wl.subcompositor, p.surface, stage->surface->surface);
    wl_subsurface_place_above(
        p.subsurface, wl.boxes.empty() ? stage->surface->surface : wl.boxes.back().surface);
    wl_subsurface_set_desync(p.subsurface);
    wl.showPanel(image);
    qCInfo(lcSurfaces, "panel up, %dx%d", image.width(), image.height());
}

void LayerShow::updatePanel(const QImage& image)
{
    // Without an open panel the image is ignored.
    if (m_wl->panel)
        m_wl->showPanel(image);
}

void LayerShow::closePanel()
{
    m_wl->destroyPanel();
}

bool LayerShow::panelOpen() const
{
    return m_wl->panel != nullptr;
}

QSize LayerShow::stageSize() const
{
    // Until the first configure event the output's reported size is given. Without a stage the
    // result is an empty size, and changeBox() then finds nothing in view where it has a viewport.
    for (auto& o : m_wl->outputs)
        if (o->stage && o->surface)
            return o->surface->size.isEmpty() ? o->size : o->surface->size;
    return {};
}

} // namespace wayland
