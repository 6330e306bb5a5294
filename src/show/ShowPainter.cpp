#include "show/ShowPainter.h"

#include "icons/Icons.h"
#include "show/Gradient.h"
#include "units/Colour.h"
#include "units/Twips.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace show {

namespace {

QRect pixelsOf(const Box& b)
{
    return units::twipsToPixels(b.L, b.T, b.W, b.H);
}

bool shows(const Box& box, const PictureRef& picture, std::uint32_t backColor)
{
    return box.picture == picture && box.backColor == backColor;
}

} // namespace

ShowPainter::ShowPainter()
{
    for (int m = 0; m < kPoolSize; ++m) {
        Picture1[m] = pictures::Picture(icons::readIcon(icons::poolIconPath(1, m)));
        Picture2[m] = pictures::Picture(icons::readIcon(icons::poolIconPath(2, m)));
    }
}

ShowPainter::~ShowPainter() = default;

void ShowPainter::resetSurface(QSize size, std::uint32_t colour)
{
    m_surfaceSize = size;
    m_surfaceRgb = units::colourFromSystem(colour).rgb() & 0xFFFFFFu;
    m_surfaceFills.clear();
    m_surface = QImage();
}

void ShowPainter::drawGradient(std::uint32_t backColor, double SW, double SH)
{
    for (const Band& band : gradientBands(static_cast<std::int32_t>(backColor), SH)) {
        const QColor c(
            std::clamp(band.red, 0, 255), std::clamp(band.green, 0, 255), std::clamp(band.blue, 0, 255));
        m_surfaceFills.push_back({ units::twipsToPixels(0, band.top, SW, 100), c.rgb() & 0xFFFFFFu });
    }
    m_surface = QImage(); // made again with the bands when next asked for
}

const QImage& ShowPainter::surface() const
{
    if (m_surface.isNull() && !m_server && !m_surfaceSize.isEmpty()) {
        m_surface = QImage(m_surfaceSize, QImage::Format_RGB32);
        m_surface.fill(QColor::fromRgb(m_surfaceRgb));
        QPainter painter(&m_surface);
        for (const auto& fill : m_surfaceFills)
            painter.fillRect(fill.rect, QColor::fromRgb(fill.rgb));
    }
    return m_surface;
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
    auto it = m_pictures.find(ref.file);
    if (it == m_pictures.end())
        it = m_pictures.emplace(ref.file, pictures::loadPicture(QString::fromStdString(ref.file))).first;
    return it->second;
}

void ShowPainter::dropUnusedPictures(const Stage& stage)
{
    const Box* boxes[]
        = { &stage.picdisplay, &stage.picdisplay2, &stage.pic1, &stage.pic2, &stage.pic3, &stage.pic4 };
    std::erase_if(m_pictures, [&](const auto& entry) {
        return entry.first != stage.picdisplay.picture.file && entry.first != stage.picdisplay2.picture.file;
    });
    std::erase_if(m_composed, [&](const Composed& c) {
        const bool used = std::any_of(std::begin(boxes), std::end(boxes),
            [&](const Box* b) { return shows(*b, c.picture, c.backColor); });
        if (!used && m_server)
            m_server->release(c.onServer);
        return !used;
    });
}

QImage ShowPainter::composeBox(const Box& box)
{
    const pictures::Picture& picture = pictureOf(box.picture);
    const QSize size(
        int(std::ceil(box.W / units::kTwipsPerPixel)) + 1, int(std::ceil(box.H / units::kTwipsPerPixel)) + 1);
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(units::colourFromSystem(box.backColor));
    if (!picture.isEmpty()) {
        QPainter painter(&image);
        picture.paint(painter,
            QRectF(0, 0, units::twipsToPixels(picture.sizeTwips().width()),
                units::twipsToPixels(picture.sizeTwips().height())));
    }
    return image;
}

ShowPainter::Composed& ShowPainter::composed(const Box& box)
{
    const QSize needed = pixelsOf(box).size();
    for (Composed& c : m_composed)
        if (shows(box, c.picture, c.backColor) && c.size.width() >= needed.width()
            && c.size.height() >= needed.height())
            return c;
    QImage image = composeBox(box);
    // The box's image stands for its picture from now on.
    if (box.picture.source == PictureRef::Source::File)
        m_pictures.erase(box.picture.file);
    const QSize size = image.size();
    m_composed.push_back({ box.picture, box.backColor, std::move(image), size, 0 });
    Composed& c = m_composed.back();
    if (m_server) {
        // The server holds the box; only its size stays here.
        c.onServer = m_server->upload(c.image);
        c.image = QImage();
    }
    return c;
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

std::vector<ShowPainter::Copy> ShowPainter::plan(const Stage& stage, const QRegion& dirty)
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
        for (const QRect& p : part)
            copies.push_back({ i, p.translated(-r.topLeft()), p.topLeft() });
        open -= r;
    }
    for (const QRect& p : open)
        copies.push_back({ kSurface, p, p.topLeft() });
    return copies;
}

void ShowPainter::drawOnServer(std::unique_ptr<desktop::ServerPictures> server)
{
    m_server = std::move(server);
    for (Composed& c : m_composed) {
        c.onServer = m_server->upload(c.image);
        c.image = QImage();
    }
    m_surfaceOnServer = m_server->filled(m_surfaceSize, m_surfaceRgb, m_surfaceFills);
    m_server->setBackground(m_surfaceOnServer);
    // The server holds the retained image.
    m_surface = QImage();
}

void ShowPainter::paint(const Stage& stage, const QRegion& dirty)
{
    for (const Copy& c : plan(stage, dirty)) {
        const desktop::ServerPictures::Id source = c.source == kSurface
            ? m_surfaceOnServer
            : composed(box(stage, static_cast<LaneBox>(c.source))).onServer;
        m_server->copy(source, c.from, c.to);
    }
    m_server->flush();
}

void ShowPainter::paint(QPainter& painter, const Stage& stage, const QRegion& dirty)
{
    for (const Copy& c : plan(stage, dirty)) {
        const QImage& source
            = c.source == kSurface ? surface() : composed(box(stage, static_cast<LaneBox>(c.source))).image;
        painter.drawImage(c.to, source, c.from);
    }
}

} // namespace show
