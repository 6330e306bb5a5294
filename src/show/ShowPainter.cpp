/*
 * Turns the stage's boxes into images and hands them, with the retained image behind them, to the
 * current ShowDisplay. Pictures are loaded through m_work, and a decoded file picture is composed
 * there as well; finished images are then taken over by the display. Results are only polled, so
 * advance() has to be called again and again to move them on. paint() draws a dirty region as
 * pieces and paintLayers() changes boxes as layers; both show a box whose image is not made yet in
 * its plain colour.
 */
#include "show/ShowPainter.h"

#include "icons/Icons.h"
#include "show/ShowDisplays.h"
#include "units/Colour.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>

namespace show {

namespace {

QRect qRect(const PixelRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

QRect pixelsOf(const Box& b)
{
    return qRect(boxPixels(b));
}

QRect deviceRect(const StageGeometry& geometry, const QRect& logical)
{
    return qRect(geometry.device(PixelRect { logical.x(), logical.y(), logical.width(), logical.height() }));
}

// The colour belongs to the key because compose() fills it in under the picture: the same picture
// on another backColor needs an image of its own.
bool shows(const Box& box, const PictureRef& picture, std::uint32_t backColor)
{
    return box.picture == picture && box.backColor == backColor;
}

// The zero wait makes this a poll that does not block. valid() comes first, since waiting on an
// empty future is undefined; an empty one counts as not ready.
template <typename T> bool isReady(const std::shared_future<T>& future)
{
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A picture at a ratio: a bitmap's pixels repeated at a whole ratio (so
// that every pixel shows as a square of them), smoothed at another; a
// metafile drawn at the device's resolution.
QImage compose(
    const pictures::Picture& picture, QSize size, std::uint32_t backColor, const StageGeometry& geometry)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, and the picture may leave parts uncovered, so the
    // whole image is filled first. An empty picture leaves just this colour.
    image.fill(units::colourFromSystem(backColor));
    if (!picture.isEmpty()) {
        QPainter painter(&image);
        const double ratio = geometry.ratio();
        // At ratio 2 the floor is 2 as well and the hint stays off; at 1.5 the floor is 1 and it
        // goes on.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
        picture.paint(
            painter, qRect(geometry.pictureArea(picture.sizeTwips().width(), picture.sizeTwips().height())));
    }
    return image;
}

} // namespace

ShowPainter::ShowPainter()
    : ShowPainter(workAtOnce())
{ }

// Starts on a WidgetDisplay, so that boxes can be composed before the display path is chosen;
// showOn() moves their images later. Both icon pools are read here, which lets pictureOf() answer
// for them without a load.
ShowPainter::ShowPainter(std::unique_ptr<Work> work)
    : m_display(std::make_unique<WidgetDisplay>())
    , m_work(std::move(work))
{
    for (int m = 0; m < kPoolSize; ++m) {
        Picture1[m] = pictures::Picture(icons::readIcon(icons::poolIconPath(1, m)));
        Picture2[m] = pictures::Picture(icons::readIcon(icons::poolIconPath(2, m)));
    }
}

ShowPainter::~ShowPainter() = default;

// Starts the retained image anew: the empty fill list drops the bands of an earlier gradient, so
// drawGradient() has to follow where one is wanted.
void ShowPainter::resetSurface(const StageGeometry& geometry, std::uint32_t colour)
{
    m_geometry = geometry;
    m_background = { QSize(geometry.deviceWidth(), geometry.deviceHeight()),
        units::colourFromSystem(colour).rgb() & 0xFFFFFFu, {} };
    m_display->setBackground(m_background);
}

// The fills are cut to the old size before the new one is set. A band 1200 pixels wide on an image
// 1000 wide keeps 1000, so after growing to 1200 the added strip shows the plain colour, not the
// band's hidden part.
void ShowPainter::resizeSurface(const StageGeometry& geometry)
{
    // What lay beyond the old image was never drawn.
    for (auto& fill : m_background.fills)
        fill.rect &= QRect(QPoint(), m_background.size);
    m_geometry = geometry;
    m_background.size = QSize(geometry.deviceWidth(), geometry.deviceHeight());
    m_display->setBackground(m_background);
}

// Bands are added to the fills already there, so a second call without resetSurface() lays another
// set over the first. The display gets the whole description again each time.
void ShowPainter::drawGradient(std::uint32_t backColor)
{
    for (const BandFill& band : m_geometry.gradient(static_cast<std::int32_t>(backColor)))
        m_background.fills.push_back({ qRect(band.rect), qRgb(band.red, band.green, band.blue) & 0xFFFFFFu });
    m_display->setBackground(m_background);
}

// Gives pixels only while Qt paints the window; on the other displays the retained image is not
// kept here as a QImage, and a null one is returned.
const QImage& ShowPainter::surface() const
{
    static const QImage none;
    const auto* widget = dynamic_cast<const WidgetDisplay*>(m_display.get());
    return widget ? widget->background() : none;
}

// The first request for a file starts its load, later ones find the entry. The reference lasts
// until composed() or dropUnusedPictures() erases that entry.
const ShowPainter::Work::Load& ShowPainter::loaded(const std::string& file)
{
    auto it = m_pictures.find(file);
    if (it == m_pictures.end())
        it = m_pictures.emplace(file, m_work->load(file)).first;
    return it->second;
}

QSize ShowPainter::pictureSize(const PictureRef& ref)
{
    // A file's size comes with its load entry, so this does not wait on the picture's future as
    // pictureOf() does.
    if (ref.source == PictureRef::Source::File)
        return loaded(ref.file).sizeTwips;
    return pictureOf(ref).sizeTwips();
}

const pictures::Picture& ShowPainter::pictureOf(const PictureRef& ref)
{
    static const pictures::Picture none;
    switch (ref.source) {
    case PictureRef::Source::Empty:
        return none;
    case PictureRef::Source::Picture1:
        // The unsigned cast before the remainder keeps the index within the array even for a
        // negative member.
        return Picture1[static_cast<std::size_t>(ref.member) % kPoolSize];
    case PictureRef::Source::Picture2:
        return Picture2[static_cast<std::size_t>(ref.member) % kPoolSize];
    case PictureRef::Source::File:
        break;
    }
    // get() blocks until the picture is decoded. The reference points into the future's shared
    // state, so it lasts only while the entry or a copy of its future does.
    return loaded(ref.file).picture.get();
}

void ShowPainter::dropUnusedPictures(const Stage& stage)
{
    const Box* boxes[]
        = { &stage.picdisplay, &stage.picdisplay2, &stage.pic1, &stage.pic2, &stage.pic3, &stage.pic4 };
    std::erase_if(m_pictures, [&](const auto& entry) {
        return entry.first != stage.picdisplay.picture.file && entry.first != stage.picdisplay2.picture.file;
    });
    std::erase_if(m_composed, [&](Composed& c) {
        const bool used = std::any_of(std::begin(boxes), std::end(boxes),
            [&](const Box* b) { return shows(*b, c.picture, c.backColor); });
        if (used)
            return false;
        // Work under way cannot be recalled, and may yet leave an image held by the display. Its
        // future is kept in m_dropped, where advance() releases the result.
        if (c.making.valid())
            m_dropped.push_back(std::move(c.making)); // its image is let go of when it comes
        else
            m_display->release(c.made.held);
        return true;
    });
}

// Composes on the calling thread and bypasses m_composed; for a file it waits for the decoding.
QImage ShowPainter::composeBox(const Box& box)
{
    return compose(pictureOf(box.picture), qRect(m_geometry.boxImage(box)).size(), box.backColor, m_geometry);
}

// Finds the box's image or begins one. A larger image serves too, as pieces are cut from its top
// left corner: one of 300x200 does for a box needing 299x200, but not for 301x200. A new entry
// comes back ready at once if its decoding and composing are already done.
ShowPainter::Composed& ShowPainter::composed(const Box& box)
{
    const QSize needed = qRect(m_geometry.deviceBox(box)).size();
    for (Composed& c : m_composed)
        if (shows(box, c.picture, c.backColor) && c.size.width() >= needed.width()
            && c.size.height() >= needed.height())
            return c;
    Composed c { box.picture, box.backColor, qRect(m_geometry.boxImage(box)).size(), {}, false, false, {},
        {} };
    if (box.picture.source == PictureRef::Source::File) {
        // The future is copied before the entry is erased; the copy keeps the decoding's result
        // alive.
        c.source = loaded(box.picture.file).picture;
        // The box's image stands for its picture from now on.
        m_pictures.erase(box.picture.file);
    } else {
        // An icon, or an empty box: small, composed at once.
        c.made.held = m_display->hold(compose(pictureOf(box.picture), c.size, c.backColor, m_geometry));
        c.ready = true;
    }
    m_composed.push_back(std::move(c));
    Composed& added = m_composed.back();
    startComposing(added);
    takeOver(added);
    return added;
}

// Once its picture is decoded, the box is composed, and held by the display
// where it can take it on the work's thread.
void ShowPainter::startComposing(Composed& c)
{
    if (c.ready || c.making.valid() || !isReady(c.source))
        return;
    auto promise = std::make_shared<std::promise<Composition>>();
    c.making = promise->get_future().share();
    ShowDisplay* aside = m_display->holdsAside() ? m_display.get() : nullptr;
    // Everything is captured by value, the picture included, so the task does not depend on the
    // entry, which may be dropped meanwhile.
    m_work->run([promise, picture = c.source.get(), size = c.size, colour = c.backColor, aside,
                    geometry = m_geometry] {
        Composition made { compose(picture, size, colour, geometry), 0 };
        // An image of 0 means the display did not take it; the pixels then stay in the result for
        // takeOver() to hold.
        if (aside && (made.held = aside->holdAside(made.image)))
            made.image = QImage();
        promise->set_value(std::move(made));
    });
    c.source = {};
}

void ShowPainter::takeOver(Composed& c)
{
    if (!isReady(c.making))
        return;
    c.made = c.making.get();
    // Clearing the future tells dropUnusedPictures() that the image is now the entry's own and can
    // be released directly.
    c.making = {};
    c.ready = true;
    if (!c.made.held)
        c.made.held = m_display->hold(c.made.image);
    c.made.image = QImage();
}

// Moves each box's image one step on without waiting, and returns, in logical pixels, the boxes
// that were painted in plain colour and now have their image. The caller has to repaint that
// region.
QRegion ShowPainter::advance(const Stage& stage)
{
    for (int i = 0; i < kLaneBoxCount; ++i) {
        Composed& c = composed(box(stage, static_cast<LaneBox>(i)));
        startComposing(c);
        takeOver(c);
    }
    std::erase_if(m_dropped, [&](const std::shared_future<Composition>& made) {
        if (!isReady(made))
            return false;
        m_display->release(made.get().held);
        return true;
    });
    QRegion again;
    for (Composed& c : m_composed) {
        if (!c.ready || !c.paintedUnready)
            continue;
        c.paintedUnready = false;
        for (int i = 0; i < kLaneBoxCount; ++i) {
            const Box& b = box(stage, static_cast<LaneBox>(i));
            if (shows(b, c.picture, c.backColor))
                again += pixelsOf(b);
        }
    }
    return again;
}

// Both places of a changed box count: the old one to uncover what lay beneath, the new one to show
// the box.
QRegion ShowPainter::changedRegion(const LaneBoxes& before, const Stage& after)
{
    const LaneChanges changes = changesSince(before, after);
    QRegion dirty;
    for (int i = 0; i < kLaneBoxCount; ++i) {
        const auto which = static_cast<LaneBox>(i);
        if (!changes.has(which))
            continue;
        dirty += pixelsOf(before[static_cast<std::size_t>(i)]);
        dirty += pixelsOf(box(after, which));
    }
    return dirty;
}

// Splits the dirty region into pieces that do not overlap, so no pixel is drawn twice. At ratio 1,
// with (0,0,20,20) dirty, a top box at (10,10) takes (10,10,10,10) from its image's (0,0); a 20x20
// box at (0,0) below it gets the remaining (0,0,20,10) and (0,10,10,10). What no box takes comes
// from the retained image.
std::vector<ShowPainter::Copy> ShowPainter::plan(
    const Stage& stage, const QRegion& dirty, const StageGeometry& geometry)
{
    std::array<QRect, kLaneBoxCount> rects;
    for (int i = 0; i < kLaneBoxCount; ++i)
        rects[static_cast<std::size_t>(i)] = pixelsOf(box(stage, static_cast<LaneBox>(i)));
    std::vector<Copy> copies;
    // Top to bottom: each box takes what is still open of the dirty region.
    QRegion open = dirty;
    for (int i = kLaneBoxCount - 1; i >= 0 && !open.isEmpty(); --i) {
        const QRect& r = rects[static_cast<std::size_t>(i)];
        if (r.isEmpty())
            continue;
        const QRegion part = open & r;
        // The box's image lies at its device corner; each piece is cut by
        // its own device edges, so the pieces tile as the logical ones do.
        const QPoint corner(geometry.device(r.x()), geometry.device(r.y()));
        for (const QRect& p : part) {
            const QRect d = deviceRect(geometry, p);
            copies.push_back({ i, d.translated(-corner), d.topLeft() });
        }
        open -= r;
    }
    for (const QRect& p : open) {
        const QRect d = deviceRect(geometry, p);
        copies.push_back({ kSurface, d, d.topLeft() });
    }
    return copies;
}

// Images composed before go over to the new display.
void ShowPainter::showOn(std::unique_ptr<ShowDisplay> display)
{
    for (Composed& c : m_composed) {
        if (!c.ready)
            continue;
        // Only WidgetDisplay gives an image back, so the change has to start from it. Entries not
        // ready are skipped; takeOver() holds them on whichever display is current by then.
        const QImage image = m_display->imageOf(c.made.held);
        m_display->release(c.made.held);
        c.made.held = display->hold(image);
    }
    m_display = std::move(display);
    m_display->setBackground(m_background);
}

void ShowPainter::drawOnServer(std::unique_ptr<desktop::ServerPictures> server)
{
    showOn(std::make_unique<ServerDisplay>(std::move(server)));
    m_path = Path::Server;
}

void ShowPainter::drawOnLayers(wayland::LayerShow& layers)
{
    showOn(std::make_unique<LayerDisplay>(layers));
    m_path = Path::Layers;
}

// To be asked after drawOnLayers(), and again after each change of the retained image, which gets
// a new buffer every time.
wayland::LayerShow::BufferId ShowPainter::surfaceOnLayers() const
{
    const auto* layers = dynamic_cast<const LayerDisplay*>(m_display.get());
    return layers ? layers->background() : 0;
}

void ShowPainter::paintLayers(const Stage& stage)
{
    std::vector<LayerUpdate> updates = m_boxLayers.update(stage);
    // A box shown in its colour shows its image once it is made.
    for (int i = 0; i < kLaneBoxCount; ++i) {
        const bool pending = std::any_of(
            updates.begin(), updates.end(), [&](const LayerUpdate& u) { return u.box == i && u.newLook; });
        const Box& b = box(stage, static_cast<LaneBox>(i));
        // A box with a new look already pending is left out, as the loop below picks its finished
        // image anyway. The place is not set, since only the look changes.
        if (m_layerPlaceholders[std::size_t(i)] && !pending && composed(b).ready)
            updates.push_back({ i, true, false, pixelsOf(b) });
    }
    if (updates.empty())
        return;
    std::vector<ShowDisplay::LayerChange> changes;
    for (const LayerUpdate& u : updates) {
        ShowDisplay::LayerChange change { u.box, u.newLook, 0, u.place, u.rect };
        if (u.newLook) {
            ShowDisplay::Image& placeholder = m_layerPlaceholders[std::size_t(u.box)];
            m_display->release(placeholder);
            placeholder = 0;
            const Box& b = box(stage, static_cast<LaneBox>(u.box));
            // An empty box keeps image 0, which shows nothing.
            if (!u.rect.isEmpty()) {
                const Composed& c = composed(b);
                if (c.ready) {
                    change.image = c.made.held;
                } else {
                    QImage colour(c.size, QImage::Format_RGB32);
                    colour.fill(units::colourFromSystem(b.backColor));
                    // The placeholder is remembered, both to release it at the next look and to
                    // mark the box as still waiting for its image.
                    placeholder = change.image = m_display->hold(colour);
                }
            }
        }
        changes.push_back(change);
    }
    m_display->place(changes);
}

void ShowPainter::paint(const Stage& stage, const QRegion& dirty, QPainter* painter)
{
    std::vector<ShowDisplay::Piece> pieces;
    for (const Copy& c : plan(stage, dirty, m_geometry)) {
        if (c.source == kSurface) {
            pieces.push_back({ 0, c.from, c.to, false, 0 });
            continue;
        }
        const Box& b = box(stage, static_cast<LaneBox>(c.source));
        Composed& made = composed(b);
        if (made.ready) {
            pieces.push_back({ made.made.held, c.from, c.to, false, 0 });
        } else {
            // The mark makes advance() report the box for repainting once its image is ready;
            // without it the plain colour would stay until something else made the box dirty.
            made.paintedUnready = true;
            pieces.push_back({ 0, c.from, c.to, true, units::colourFromSystem(b.backColor).rgb() });
        }
    }
    m_display->draw(pieces, painter);
}

void ShowPainter::paint(QPainter& painter, const Stage& stage, const QRegion& dirty)
{
    paint(stage, dirty, &painter);
}

} // namespace show
