// Windows metafiles: headers, the box size, and playing onto a QPainter.

#include "pictures/wmf/WmfPlayer.h"

#include "pictures/bmp/BmpDecoder.h"
#include "pictures/wmf/WmfPlayback.h"
#include "pictures/wmf/WmfRecords.h"
#include "units/Twips.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pictures {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr qsizetype kPlaceableHeader = 22;
constexpr qsizetype kMetaHeader = 18;
constexpr double kTwipsPerInch = 1440;

// A plain metafile says nothing of its physical size; the host that plays
// it chooses a rectangle. We take its window extent in logical units as
// screen pixels, as the first SetWindowExt gives it, or else the extent of
// what it draws, and shrink a larger one to fit a 640 x 480 screen with its
// proportions kept, so that such a picture fits on any display.
QSizeF sizeFromExtent(QSizeF extent)
{
    extent = QSizeF(std::abs(extent.width()), std::abs(extent.height()));
    if (extent.width() < 1 || extent.height() < 1)
        return {};
    const double shrink = std::min({ 1.0, 640 / extent.width(), 480 / extent.height() });
    return extent * shrink * units::kTwipsPerPixel;
}

struct Chain {
    qsizetype length = 0; // bytes of records up to and including the end record
    bool damaged = false; // a record ran past the data or had an impossible size
    QSizeF windowExt { 0, 0 }; // from the first SetWindowExt, if any
    QPointF windowOrg;
};

Chain walk(ByteView records)
{
    Chain chain;
    qsizetype at = 0;
    bool haveOrg = false;
    while (true) {
        if (!records.has(at, 6)) {
            chain.damaged = true; // no end record
            break;
        }
        const qsizetype bytes = qsizetype { records.u32(at) } * 2;
        const std::uint16_t function = records.u16(at + 4);
        if (function == kEof) {
            chain.length = at + std::min<qsizetype>(records.size() - at, 6);
            return chain;
        }
        if (bytes < 6 || !records.has(at, bytes)) {
            chain.damaged = true;
            break;
        }
        if (function == kSetWindowExt && chain.windowExt == QSizeF(0, 0))
            chain.windowExt = QSizeF(records.i16(at + 8), records.i16(at + 6));
        if (function == kSetWindowOrg && !haveOrg) {
            chain.windowOrg = QPointF(records.i16(at + 8), records.i16(at + 6));
            haveOrg = true;
        }
        at += bytes;
    }
    chain.length = at;
    return chain;
}

// The logical extent of what the records draw, measured by playing them.
QRectF drawnBounds(ByteView records, int objects)
{
    QImage scratch(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    DibCache dibs;
    Playback playback(painter, QRectF(0, 0, 16, 16), QSizeF(16, 16), QRectF(0, 0, 16, 16), objects, &dibs);
    playback.run(records);
    return playback.logicalBounds();
}

} // namespace

bool looksLikeMetafile(ByteView file)
{
    if (file.u32(0) == kPlaceableKey)
        return true;
    const std::uint16_t type = file.u16(0);
    const std::uint16_t version = file.u16(4);
    return (type == 1 || type == 2) && file.u16(2) == 9 && (version == 0x0100 || version == 0x0300);
}

namespace {

// The metafile header of file, after the placeable one if any, and its
// records after it; or why it has none.
const char* headerOf(ByteView file, ByteView& header)
{
    if (file.size() > kMaxMetafileBytes)
        return "metafile too large";
    header = file.from(file.u32(0) == kPlaceableKey ? kPlaceableHeader : 0);
    if (!looksLikeMetafile(header) || !header.has(0, kMetaHeader))
        return "not a metafile";
    return nullptr;
}

// The logical rectangle that maps onto the box, and the box's size in twips.
struct Frame {
    QRectF logical;
    QSizeF twips;
};

// The frame that the headers give: the placeable header's in its units per
// inch, else the window of the first SetWindowExt before any damage to the
// records. Nothing where neither does, and only the drawing tells.
std::optional<Frame> headerFrame(ByteView file, const Chain& chain)
{
    if (file.u32(0) == kPlaceableKey && file.u16(14) > 0) {
        const QRectF frame(QPointF(file.i16(6), file.i16(8)), QPointF(file.i16(10), file.i16(12)));
        return Frame { frame,
            QSizeF(std::abs(frame.width()), std::abs(frame.height())) * kTwipsPerInch / file.u16(14) };
    }
    if (chain.windowExt.width() != 0.0 && chain.windowExt.height() != 0.0)
        return Frame { QRectF(chain.windowOrg, chain.windowExt), sizeFromExtent(chain.windowExt) };
    return std::nullopt;
}

// The box's size in twips and in pixels for frame, or why it has none.
struct BoxSize {
    QSize twips;
    QSize pixels;
    const char* error = nullptr;
};

BoxSize boxSize(const Frame& frame)
{
    const QSizeF twips = frame.twips;
    const QSize pixels(static_cast<int>(std::lround(twips.width() / units::kTwipsPerPixel)),
        static_cast<int>(std::lround(twips.height() / units::kTwipsPerPixel)));
    if (pixels.width() < 1 || pixels.height() < 1 || frame.logical.width() == 0
        || frame.logical.height() == 0)
        return { {}, {}, "metafile without a size" };
    if (pixels.width() > kMaxSide || pixels.height() > kMaxSide
        || std::int64_t { pixels.width() } * pixels.height() > kMaxPixels)
        return { {}, {}, "metafile size absurd" };
    return { QSize(
                 static_cast<int>(std::lround(twips.width())), static_cast<int>(std::lround(twips.height()))),
        pixels };
}

} // namespace

std::shared_ptr<const Metafile> Metafile::parse(ByteView file, QString& error, QString& warning)
{
    ByteView header;
    if (const char* why = headerOf(file, header)) {
        error = QString::fromLatin1(why);
        return nullptr;
    }
    const ByteView records = header.from(kMetaHeader);
    auto metafile = std::make_shared<Metafile>();
    const Chain chain = walk(records);
    if (chain.damaged)
        warning = QStringLiteral("metafile records damaged or cut short; drawn up to there");
    metafile->m_records = QByteArray(reinterpret_cast<const char*>(records.data()), chain.length);
    metafile->m_objectCount = header.u16(10);

    std::optional<Frame> frame = headerFrame(file, chain);
    if (!frame) {
        const QRectF drawn = drawnBounds(metafile->records(), metafile->m_objectCount);
        const QRectF logical(
            QPointF(std::min(0.0, drawn.left()), std::min(0.0, drawn.top())), drawn.bottomRight());
        frame = Frame { logical, sizeFromExtent(logical.size()) };
    }
    const BoxSize box = boxSize(*frame);
    if (box.error) {
        error = QString::fromLatin1(box.error);
        return nullptr;
    }
    metafile->m_frame = frame->logical;
    metafile->m_sizeTwips = box.twips;
    metafile->m_sizePixels = box.pixels;
    return metafile;
}

std::optional<QSize> Metafile::sizeFromHeaders(ByteView file)
{
    ByteView header;
    if (headerOf(file, header))
        return std::nullopt;
    const ByteView records = header.from(kMetaHeader);
    // A window extent is looked for only among the first records, so that
    // a damaged file costs no more than reading those; the walk of the whole
    // chain finds the same one there.
    const bool placeable = file.u32(0) == kPlaceableKey && file.u16(14) > 0;
    const Chain chain
        = placeable ? Chain() : walk(records.sub(0, std::min(records.size(), kMetafileSizeScanBytes)));
    const std::optional<Frame> frame = headerFrame(file, chain);
    if (!frame)
        return std::nullopt;
    const BoxSize box = boxSize(*frame);
    if (box.error)
        return std::nullopt;
    return box.twips;
}

void Metafile::play(QPainter& painter, const QRectF& target) const
{
    Playback playback(painter, m_frame, QSizeF(m_sizePixels), target, m_objectCount, &m_dibs);
    playback.run(records());
}

const QImage& Metafile::rendering() const
{
    std::call_once(m_rendered, [this] {
        QImage image(m_sizePixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return;
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            play(painter, QRectF(QPointF(0, 0), QSizeF(m_sizePixels)));
        }
        m_rendering = std::move(image);
    });
    return m_rendering;
}

qsizetype Metafile::byteCost() const
{
    return m_records.size() + qsizetype { m_sizePixels.width() } * m_sizePixels.height() * 4;
}

} // namespace pictures
