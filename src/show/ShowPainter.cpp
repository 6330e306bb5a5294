#include "show/ShowPainter.h"

#include "platform/Colour.h"
#include "platform/Display.h"
#include "resources/Icons.h"
#include "show/Gradient.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

namespace show {

namespace {

QRect pixelsOf(const Box& b)
{
    return platform::twipsToPixels(b.L, b.T, b.W, b.H);
}

} // namespace

ShowPainter::ShowPainter()
{
    for (int m = 0; m < kPoolSize; ++m) {
        Picture1[m] = platform::Picture(QImage(resources::poolIconPath(1, m)));
        Picture2[m] = platform::Picture(QImage(resources::poolIconPath(2, m)));
    }
}

void ShowPainter::resetSurface(QSize size, std::uint32_t colour)
{
    m_surface = QImage(size, QImage::Format_RGB32);
    m_surface.fill(platform::colourFromSystem(colour));
}

void ShowPainter::drawGradient(const LoadValues& values, double SW, double SH)
{
    if (values.gradientFlag != "1")
        return;
    QPainter painter(&m_surface);
    for (const Band& band : gradientBands(static_cast<std::int32_t>(values.backColor), SH)) {
        const QColor c(
            std::clamp(band.red, 0, 255), std::clamp(band.green, 0, 255), std::clamp(band.blue, 0, 255));
        painter.fillRect(platform::twipsToPixels(0, band.top, SW, 100), c);
    }
}

const platform::Picture& ShowPainter::pictureOf(const PictureRef& ref)
{
    static const platform::Picture none;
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
        it = m_pictures.emplace(ref.file, platform::loadPicture(QString::fromStdString(ref.file))).first;
    return it->second;
}

void ShowPainter::dropUnusedPictures(const Stage& stage)
{
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (it->first != stage.picdisplay.picture.file && it->first != stage.picdisplay2.picture.file)
            it = m_pictures.erase(it);
        else
            ++it;
    }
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

// Boxes are drawn in this order, later ones on top: the two slide pictures
// (the second lane's above the first lane's), then the four icons, so that
// a lane's icons stay visible where they pass over the other lane's picture.
void ShowPainter::paint(QPainter& painter, const Stage& stage, const QRegion& dirty)
{
    const Box* boxes[]
        = { &stage.picdisplay, &stage.picdisplay2, &stage.pic1, &stage.pic2, &stage.pic3, &stage.pic4 };
    // The retained image is copied back only where no opaque picture will
    // cover it anyway.
    QRegion background = dirty;
    for (const Box* b : boxes)
        if (coveredOpaquely(*b))
            background -= pixelsOf(*b);
    for (const QRect& r : background)
        painter.drawImage(r, m_surface, r);
    painter.setClipRegion(dirty);
    for (const Box* b : boxes)
        paintBox(painter, *b, dirty);
}

// True where the box's picture fills the whole box with opaque pixels, so
// that neither the retained image nor the box's colour shows through.
bool ShowPainter::coveredOpaquely(const Box& box)
{
    const QRect r = pixelsOf(box);
    if (r.isEmpty())
        return false;
    const platform::Picture& picture = pictureOf(box.picture);
    if (picture.isEmpty() || picture.isMetafile() || picture.image().hasAlphaChannel())
        return false;
    return picture.sizePixels().width() >= r.width() && picture.sizePixels().height() >= r.height()
        && picture.sizeTwips() == picture.sizePixels() * platform::kTwipsPerPixel;
}

void ShowPainter::paintBox(QPainter& painter, const Box& box, const QRegion& dirty)
{
    const QRect r = pixelsOf(box);
    if (r.isEmpty() || !dirty.intersects(r))
        return;
    if (!coveredOpaquely(box))
        painter.fillRect(r, platform::colourFromSystem(box.backColor));
    const platform::Picture& picture = pictureOf(box.picture);
    if (picture.isEmpty())
        return;
    // The picture sits at the box's top-left corner at its own size; a box
    // cut shorter than its picture hides the picture's lower part.
    const QSize size(platform::twipsToPixels(picture.sizeTwips().width()),
        platform::twipsToPixels(picture.sizeTwips().height()));
    painter.save();
    painter.setClipRect(r, Qt::IntersectClip);
    picture.paint(painter, QRectF(r.topLeft(), size));
    painter.restore();
}

} // namespace show
