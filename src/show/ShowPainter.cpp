#include "show/ShowPainter.h"

#include "icons/Icons.h"
#include "units/Colour.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>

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

bool shows(const Box& box, const PictureRef& picture, std::uint32_t backColor)
{
    return box.picture == picture && box.backColor == backColor;
}

template <typename T> bool isReady(const std::shared_future<T>& future)
{
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

template <typename T> std::shared_future<T> readyFuture(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future().share();
}

PixelRect pixelRect(const QRect& r)
{
    return { r.x(), r.y(), r.width(), r.height() };
}

QRect deviceRect(const StageGeometry& geometry, const QRect& logical)
{
    return qRect(geometry.device(pixelRect(logical)));
}

// The size of a box's image, in device pixels.
QSize imageSize(const StageGeometry& geometry, const Box& box)
{
    return qRect(geometry.boxImage(box)).size();
}

// A picture at a ratio: a bitmap's pixels repeated at a whole ratio (so
// that every pixel shows as a square of them), smoothed at another; a
// metafile drawn at the device's resolution.
QImage compose(
    const pictures::Picture& picture, QSize size, std::uint32_t backColor, const StageGeometry& geometry)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(units::colourFromSystem(backColor));
    if (!picture.isEmpty()) {
        QPainter painter(&image);
        const double ratio = geometry.ratio();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio != std::floor(ratio));
        picture.paint(
            painter, qRect(geometry.pictureArea(picture.sizeTwips().width(), picture.sizeTwips().height())));
    }
    return image;
}

ShowPainter::Work::Load loadAtOnce(const std::string& file)
{
    pictures::Picture picture = pictures::loadPicture(QString::fromStdString(file));
    const QSize size = picture.sizeTwips();
    return { size, readyFuture(std::move(picture)) };
}

class AtOnce : public ShowPainter::Work {
public:
    Load load(const std::string& file) override { return loadAtOnce(file); }
    void run(std::function<void()> job) override { job(); }
};

class InBackground : public ShowPainter::Work {
public:
    InBackground()
    {
        // One box at a time: the show needs one new box per pass.
        m_composing.setMaxThreadCount(1);
    }
    ~InBackground() override { m_composing.waitForDone(); }
    InBackground(const InBackground&) = delete;
    InBackground& operator=(const InBackground&) = delete;

    Load load(const std::string& file) override
    {
        const QString name = QString::fromStdString(file);
        const std::optional<QSize> size = pictures::pictureSizeAhead(name);
        if (!size)
            return loadAtOnce(file);
        auto promise = std::make_shared<std::promise<pictures::Picture>>();
        Load load { *size, promise->get_future().share() };
        QThreadPool::globalInstance()->start(
            [name, promise] { promise->set_value(pictures::loadPicture(name)); });
        return load;
    }
    void run(std::function<void()> job) override { m_composing.start(std::move(job)); }

private:
    QThreadPool m_composing;
};

} // namespace

std::unique_ptr<ShowPainter::Work> ShowPainter::workAtOnce()
{
    return std::make_unique<AtOnce>();
}

std::unique_ptr<ShowPainter::Work> ShowPainter::workInBackground()
{
    return std::make_unique<InBackground>();
}

ShowPainter::ShowPainter()
    : ShowPainter(workAtOnce())
{ }

ShowPainter::ShowPainter(std::unique_ptr<Work> work)
    : m_work(std::move(work))
{
    for (int m = 0; m < kPoolSize; ++m) {
        Picture1[m] = pictures::Picture(icons::readIcon(icons::poolIconPath(1, m)));
        Picture2[m] = pictures::Picture(icons::readIcon(icons::poolIconPath(2, m)));
    }
}

ShowPainter::~ShowPainter() = default;

void ShowPainter::resetSurface(const StageGeometry& geometry, std::uint32_t colour)
{
    m_geometry = geometry;
    m_surfaceRgb = units::colourFromSystem(colour).rgb() & 0xFFFFFFu;
    m_surfaceFills.clear();
    m_surface = QImage();
}

void ShowPainter::resizeSurface(const StageGeometry& geometry)
{
    // What lay beyond the old image was never drawn.
    for (auto& fill : m_surfaceFills)
        fill.rect &= QRect(0, 0, m_geometry.deviceWidth(), m_geometry.deviceHeight());
    m_geometry = geometry;
    m_surface = QImage();
    if (m_layers) {
        const wayland::LayerShow::BufferId old = m_surfaceOnLayers;
        m_surfaceOnLayers = m_layers->upload(surface());
        m_surface = QImage();
        m_layers->setBackground(m_surfaceOnLayers);
        m_layers->release(old);
    }
    if (!m_server)
        return;
    const desktop::ServerPictures::Id old = m_surfaceOnServer;
    m_surfaceOnServer = m_server->filled(surfaceSize(), m_surfaceRgb, m_surfaceFills);
    m_server->setBackground(m_surfaceOnServer);
    m_server->release(old);
}

void ShowPainter::drawGradient(std::uint32_t backColor)
{
    for (const BandFill& band : m_geometry.gradient(static_cast<std::int32_t>(backColor)))
        m_surfaceFills.push_back({ qRect(band.rect), qRgb(band.red, band.green, band.blue) & 0xFFFFFFu });
    m_surface = QImage(); // made again with the bands when next asked for
}

QSize ShowPainter::surfaceSize() const
{
    return QSize(m_geometry.deviceWidth(), m_geometry.deviceHeight());
}

const QImage& ShowPainter::surface() const
{
    if (m_surface.isNull() && !m_server && !surfaceSize().isEmpty()) {
        m_surface = QImage(surfaceSize(), QImage::Format_RGB32);
        m_surface.fill(QColor::fromRgb(m_surfaceRgb));
        QPainter painter(&m_surface);
        for (const auto& fill : m_surfaceFills)
            painter.fillRect(fill.rect, QColor::fromRgb(fill.rgb));
    }
    return m_surface;
}

const ShowPainter::Work::Load& ShowPainter::loaded(const std::string& file)
{
    auto it = m_pictures.find(file);
    if (it == m_pictures.end())
        it = m_pictures.emplace(file, m_work->load(file)).first;
    return it->second;
}

QSize ShowPainter::pictureSize(const PictureRef& ref)
{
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
        return Picture1[static_cast<std::size_t>(ref.member) % kPoolSize];
    case PictureRef::Source::Picture2:
        return Picture2[static_cast<std::size_t>(ref.member) % kPoolSize];
    case PictureRef::Source::File:
        break;
    }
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
        if (c.making.valid())
            m_dropped.push_back(std::move(c.making)); // its pixmap is let go of when it comes
        else if (m_server)
            m_server->release(c.made.onServer);
        else if (m_layers)
            m_layers->release(c.made.onLayers);
        return true;
    });
}

QImage ShowPainter::composeBox(const Box& box)
{
    return compose(pictureOf(box.picture), imageSize(m_geometry, box), box.backColor, m_geometry);
}

ShowPainter::Composed& ShowPainter::composed(const Box& box)
{
    const QSize needed = qRect(m_geometry.deviceBox(box)).size();
    for (Composed& c : m_composed)
        if (shows(box, c.picture, c.backColor) && c.size.width() >= needed.width()
            && c.size.height() >= needed.height())
            return c;
    Composed c { box.picture, box.backColor, imageSize(m_geometry, box), {}, false, false, {}, {} };
    if (box.picture.source == PictureRef::Source::File) {
        c.source = loaded(box.picture.file).picture;
        // The box's image stands for its picture from now on.
        m_pictures.erase(box.picture.file);
    } else {
        // An icon, or an empty box: small, composed at once.
        c.made.image = compose(pictureOf(box.picture), c.size, c.backColor, m_geometry);
        c.ready = true;
        if (m_server) {
            c.made.onServer = m_server->upload(c.made.image);
            c.made.image = QImage();
        }
        if (m_layers) {
            c.made.onLayers = m_layers->upload(c.made.image);
            c.made.image = QImage();
        }
    }
    m_composed.push_back(std::move(c));
    Composed& added = m_composed.back();
    startComposing(added);
    takeOver(added);
    return added;
}

// Once its picture is decoded, the box is composed and sent to the server
// by the work.
void ShowPainter::startComposing(Composed& c)
{
    if (c.ready || c.making.valid() || !isReady(c.source))
        return;
    auto promise = std::make_shared<std::promise<Composition>>();
    c.making = promise->get_future().share();
    m_work->run([promise, picture = c.source.get(), size = c.size, colour = c.backColor,
                    server = m_server.get(), geometry = m_geometry] {
        Composition made { compose(picture, size, colour, geometry), 0 };
        if (server) {
            made.onServer = server->uploadAside(made.image);
            made.image = QImage();
        }
        promise->set_value(std::move(made));
    });
    c.source = {};
}

void ShowPainter::takeOver(Composed& c)
{
    if (!isReady(c.making))
        return;
    c.made = c.making.get();
    c.making = {};
    c.ready = true;
    // Composed before the server held the pictures.
    if (m_server && !c.made.onServer) {
        c.made.onServer = m_server->upload(c.made.image);
        c.made.image = QImage();
    }
    // The compositor's buffer is filled here, on the show's thread, which
    // alone talks to the compositor.
    if (m_layers && !c.made.onLayers) {
        c.made.onLayers = m_layers->upload(c.made.image);
        c.made.image = QImage();
    }
}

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
        if (m_server)
            m_server->release(made.get().onServer);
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

void ShowPainter::drawOnServer(std::unique_ptr<desktop::ServerPictures> server)
{
    m_server = std::move(server);
    for (Composed& c : m_composed) {
        if (!c.ready)
            continue;
        c.made.onServer = m_server->upload(c.made.image);
        c.made.image = QImage();
    }
    m_surfaceOnServer = m_server->filled(surfaceSize(), m_surfaceRgb, m_surfaceFills);
    m_server->setBackground(m_surfaceOnServer);
    // The server holds the retained image.
    m_surface = QImage();
}

void ShowPainter::drawOnLayers(wayland::LayerShow& layers)
{
    m_layers = &layers;
    for (Composed& c : m_composed) {
        if (!c.ready)
            continue;
        c.made.onLayers = m_layers->upload(c.made.image);
        c.made.image = QImage();
    }
    // The compositor holds the retained image.
    m_surfaceOnLayers = m_layers->upload(surface());
    m_surface = QImage();
}

void ShowPainter::paintLayers(const Stage& stage)
{
    std::vector<LayerUpdate> updates = m_boxLayers.update(stage);
    // A box shown in its colour shows its image once it is made.
    for (int i = 0; i < kLaneBoxCount; ++i) {
        const bool pending = std::any_of(
            updates.begin(), updates.end(), [&](const LayerUpdate& u) { return u.box == i && u.newLook; });
        const Box& b = box(stage, static_cast<LaneBox>(i));
        if (m_layerPlaceholders[std::size_t(i)] && !pending && composed(b).ready)
            updates.push_back({ i, true, false, pixelsOf(b) });
    }
    if (updates.empty())
        return;
    for (const LayerUpdate& u : updates) {
        wayland::LayerShow::BoxChange change { u.box, u.newLook, 0, u.place, u.rect };
        if (u.newLook) {
            wayland::LayerShow::BufferId& placeholder = m_layerPlaceholders[std::size_t(u.box)];
            m_layers->release(placeholder);
            placeholder = 0;
            const Box& b = box(stage, static_cast<LaneBox>(u.box));
            if (!u.rect.isEmpty()) {
                const Composed& c = composed(b);
                if (c.ready) {
                    change.buffer = c.made.onLayers;
                } else {
                    QImage colour(c.size, QImage::Format_RGB32);
                    colour.fill(units::colourFromSystem(b.backColor));
                    placeholder = change.buffer = m_layers->upload(colour);
                }
            }
        }
        m_layers->changeBox(change);
    }
    m_layers->commit();
}

void ShowPainter::paint(const Stage& stage, const QRegion& dirty)
{
    for (const Copy& c : plan(stage, dirty, m_geometry)) {
        if (c.source == kSurface) {
            m_server->copy(m_surfaceOnServer, c.from, c.to);
            continue;
        }
        const Box& b = box(stage, static_cast<LaneBox>(c.source));
        Composed& made = composed(b);
        if (made.ready) {
            m_server->copy(made.made.onServer, c.from, c.to);
        } else {
            made.paintedUnready = true;
            m_server->fill(QRect(c.to, c.from.size()), units::colourFromSystem(b.backColor).rgb());
        }
    }
    m_server->flush();
}

void ShowPainter::paint(QPainter& painter, const Stage& stage, const QRegion& dirty)
{
    // The copies are in device pixels, as the window's backing store is.
    painter.save();
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (const Copy& c : plan(stage, dirty, m_geometry)) {
        if (c.source == kSurface) {
            painter.drawImage(c.to, surface(), c.from);
            continue;
        }
        const Box& b = box(stage, static_cast<LaneBox>(c.source));
        Composed& made = composed(b);
        if (made.ready) {
            painter.drawImage(c.to, made.made.image, c.from);
        } else {
            made.paintedUnready = true;
            painter.fillRect(QRect(c.to, c.from.size()), units::colourFromSystem(b.backColor));
        }
    }
    painter.restore();
}

} // namespace show
