// Metafile playback: the device context, the object table and the record
// dispatch. The drawing records are in WmfDrawing.cpp.

#include "picture/WmfPlayback.h"

#include "picture/BmpDecoder.h"
#include "picture/WmfRecords.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform::picture {

namespace {

constexpr std::size_t kMaxSavedStates = 4096;
// Limits both the table size the constructor accepts and the growth in addObject().
constexpr std::size_t kMaxObjects = 65535;
// The records may paint this many times the box's area, plus a fixed
// allowance, before the rest is skipped: a metafile of a few megabytes
// cannot keep the show waiting.
constexpr double kPaintedAreas = 64;
// Even with a target of zero area this allowance pays for 4194304 / 8 = 524288 records that cost
// nothing else.
constexpr double kFreePixels = 4.0 * 1024 * 1024;
// What each record and each element of a clip shape counts against that, in
// pixels: a long run of cheap records is bounded too.
constexpr double kRecordCost = 8;
constexpr double kClipElementCost = 16;

// A COLORREF: red, green, blue, and a high byte of 1 when the low word is
// an index into the selected palette.
QColor colorRef(ByteView p, qsizetype at, const QList<QRgb>& palette)
{
    // The colour is resolved here, so later palette changes do not reach pens or brushes already
    // made. Bytes 05 00 00 01 pick palette entry 5; an index past the palette's end gives black.
    if (p.u8(at + 3) == 1)
        return p.u16(at) < palette.size() ? QColor(palette[p.u16(at)]) : QColor(Qt::black);
    return QColor(p.u8(at), p.u8(at + 1), p.u8(at + 2));
}

// Stops at the first entry that does not fit in the record, so the list can be shorter than count.
// The fourth byte of an entry is skipped.
QList<QRgb> paletteEntries(ByteView p, qsizetype at, qsizetype count)
{
    QList<QRgb> entries;
    for (qsizetype i = 0; i < count && p.has(at + 4 * i, 4); ++i)
        entries.append(qRgb(p.u8(at + 4 * i), p.u8(at + 4 * i + 1), p.u8(at + 4 * i + 2)));
    return entries;
}

// Looks only at the low four bits; makePen() reads the cap and join bits itself. Style 0x0102 is
// therefore a dotted line with a square cap.
Qt::PenStyle penStyle(unsigned style)
{
    switch (style & 0x0F) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// The width is a point whose x, at byte 2, counts and whose y, at byte 4, is ignored; the colour
// follows at byte 6. A width of 0 is Qt's cosmetic pen, one pixel wide at any scale.
WmfPen makePen(ByteView p, const QList<QRgb>& palette)
{
    const unsigned style = p.u16(0);
    const int width = std::abs(int { p.i16(2) });
    WmfPen pen;
    pen.null = (style & 0x0F) == 5;
    const Qt::PenStyle qtStyle = penStyle(style);
    // Styled lines are one pixel wide, as the display drivers drew them.
    const bool styled = qtStyle != Qt::SolidLine && qtStyle != Qt::NoPen;
    pen.pen = QPen(colorRef(p, 6, palette), styled ? 0 : width, qtStyle);
    pen.pen.setCapStyle((style & 0x0F00) == 0x100 ? Qt::SquareCap
            : (style & 0x0F00) == 0x200           ? Qt::FlatCap
                                                  : Qt::RoundCap);
    pen.pen.setJoinStyle((style & 0xF000) == 0x1000 ? Qt::BevelJoin
            : (style & 0xF000) == 0x2000            ? Qt::MiterJoin
                                                    : Qt::RoundJoin);
    return pen;
}

Qt::BrushStyle hatchStyle(unsigned hatch)
{
    static constexpr Qt::BrushStyle styles[] = { Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
        Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern };
    return hatch < 6 ? styles[hatch] : Qt::SolidPattern;
}

// Style at byte 0, colour at 2, hatch at 6. Styles other than 1 (null) and 2 (hatched) end up as a
// solid brush.
WmfBrush makeBrush(ByteView p, const QList<QRgb>& palette)
{
    const unsigned style = p.u16(0);
    WmfBrush brush;
    brush.null = style == 1;
    brush.hatched = style == 2;
    brush.brush = QBrush(colorRef(p, 2, palette), brush.hatched ? hatchStyle(p.u16(6)) : Qt::SolidPattern);
    return brush;
}

WmfFont makeFont(ByteView p)
{
    WmfFont font;
    font.height = p.i16(0);
    font.width = std::abs(int { p.i16(2) });
    font.escapement = p.i16(4);
    font.weight = p.i16(8);
    font.italic = p.u8(10) != 0;
    font.underline = p.u8(11) != 0;
    font.strikeOut = p.u8(12) != 0;
    font.charset = p.u8(13);
    QByteArray face;
    // The face name starts at byte 18 and ends at a zero byte, after 32 bytes or at the end of the
    // record, whichever comes first.
    for (qsizetype i = 18; i < std::min<qsizetype>(p.size(), 18 + 32) && p.u8(i); ++i)
        face.append(static_cast<char>(p.u8(i)));
    font.family = decodeWmfText(face, 128);
    // The name has to be decoded first, because wmfCharset() takes it along with the record's own
    // charset.
    font.charset = wmfCharset(font.family, font.charset);
    return font;
}

// A monochrome BITMAP16 pattern: set bits show white, clear bits black.
QBrush bitmap16Brush(ByteView p)
{
    const int width = p.i16(2);
    const int height = p.i16(4);
    const int widthBytes = p.i16(6);
    // Rejects sizes outside 1 to 64, rows too short for the width and bits that run past the
    // record, so the loop below stays within the data. An 8 x 8 pattern with 2 bytes per row needs
    // 16 bytes from offset 14.
    if (width <= 0 || height <= 0 || width > 64 || height > 64 || widthBytes * 8 < width
        || !p.has(14, qsizetype { widthBytes } * height))
        return QBrush(Qt::black);
    QImage image(width, height, QImage::Format_RGB32);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 of the row, shifted
    // right by 5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, (p.u8(14 + y * widthBytes + x / 8) >> (7 - x % 8)) & 1 ? 0xFFFFFFFF : 0xFF000000);
    return QBrush(image);
}

} // namespace

// Images are keyed by the address of their data, so those bytes must stay in place and unchanged
// while the cache is in use. The lock is held during decoding too: a second thread asking for the
// same DIB waits and then finds it. A null result is cached like any other.
QImage DibCache::get(ByteView dib)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_images.find(dib.data());
    if (found != m_images.end())
        return found->second;
    QImage image = decodePackedDib(dib).image;
    m_images.emplace(dib.data(), image);
    return image;
}

Playback::Playback(QPainter& painter, const QRectF& frame, const QSizeF& natural, const QRectF& target,
    int objectCount, DibCache* dibs)
    : m_painter(painter)
    , m_dibs(dibs)
    , m_natural(natural)
    , m_target(target)
    , m_objects(static_cast<std::size_t>(std::clamp(objectCount, 0, int { kMaxObjects })))
    , m_budget(kPaintedAreas * std::abs(target.width() * target.height()) + kFreePixels)
{
    // Window on frame and viewport on the natural size make mapping() stretch the frame exactly
    // over the target until records change it.
    m_state.windowOrg = frame.topLeft();
    m_state.windowExt = frame.size();
    m_state.viewportExt = natural;
    m_state.clip = QRegion(target.toAlignedRect());
}

// A record starts with its size in 16-bit words, header included, then the function number: size 5
// means 10 bytes, 4 of them parameters. Playback ends at function 0, at a size below the 6-byte
// header, at a record that runs past the data or when the budget is spent. What was drawn until
// then stays.
void Playback::run(ByteView records)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    applyClip();
    applyMapping();
    qsizetype at = 0;
    while (records.has(at, 6) && m_budget > 0) {
        const qsizetype bytes = qsizetype { records.u32(at) } * 2;
        const std::uint16_t function = records.u16(at + 4);
        if (function == 0 || bytes < 6 || !records.has(at, bytes))
            break;
        // The result is ignored, so a record no handler knows is skipped by its size.
        record(function, records.sub(at + 6, bytes - 6));
        m_budget -= kRecordCost;
        at += bytes;
    }
    m_painter.restore();
}

// The handlers are tried in turn until one returns true, so each must return false for functions
// it does not know, or the later ones never see them.
bool Playback::record(std::uint16_t function, ByteView p)
{
    return stateRecord(function, p) || objectRecord(function, p) || shapeRecord(function, p)
        || textRecord(function, p) || bitmapRecord(function, p) || regionRecord(function, p);
}

// Maps logical units to the viewport and from there to device pixels. With window extent 1000 x
// 500 at origin 0, natural size and viewport extent 200 x 100, and a 400 x 200 target at (10, 20),
// tx is 2 and sx is 0.4, so logical (500, 250) lands on (210, 120), the centre. A negative extent
// mirrors its axis; a zero window extent counts as 1 to avoid dividing by zero.
QTransform Playback::mapping() const
{
    const State& s = m_state;
    const double we = s.windowExt.width() != 0.0 ? s.windowExt.width() : 1;
    const double he = s.windowExt.height() != 0.0 ? s.windowExt.height() : 1;
    const double tx = m_natural.width() > 0 ? m_target.width() / m_natural.width() : 1;
    const double ty = m_natural.height() > 0 ? m_target.height() / m_natural.height() : 1;
    const double sx = s.viewportExt.width() / we * tx;
    const double sy = s.viewportExt.height() / he * ty;
    return QTransform(sx, 0, 0, sy, m_target.left() + tx * s.viewportOrg.x() - sx * s.windowOrg.x(),
        m_target.top() + ty * s.viewportOrg.y() - sy * s.windowOrg.y());
}

void Playback::applyMapping()
{
    m_painter.setWorldTransform(mapping());
}

// The clip is kept in device pixels, but QPainter reads a clip region through its current
// transform. The transform is therefore reset first and the mapping put back afterwards.
void Playback::applyClip()
{
    m_painter.setWorldTransform(QTransform());
    m_painter.setClipRegion(m_state.clip);
    applyMapping();
}

// The corners may come in any order. The mapped rectangle is cut to the target plus one pixel
// before it is rounded to integers, so huge coordinates cannot overflow them.
void Playback::clipRect(const QRectF& logical, bool exclude)
{
    // Clipping works on whole device pixels, as the display's did.
    const QRect rect
        = mapping().mapRect(logical.normalized()).intersected(m_target.adjusted(-1, -1, 1, 1)).toRect();
    m_state.clip = exclude ? m_state.clip.subtracted(rect) : m_state.clip.intersected(rect);
    // Clip shapes made of many cut-outs grow dearer with every operation.
    m_budget -= kClipElementCost * m_state.clip.rectCount();
    applyClip();
}

// Records refer to objects by table index, so a new object must take the lowest free slot, as the
// metafile's writer assumed. Returns the index, or -1 when the table is full.
int Playback::addObject(WmfObject object)
{
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (std::holds_alternative<std::monostate>(m_objects[i])) {
            m_objects[i] = std::move(object);
            return static_cast<int>(i);
        }
    }
    // Some writers give too small a table; grow it within the format's limit.
    if (m_objects.size() >= kMaxObjects)
        return -1;
    m_objects.push_back(std::move(object));
    return static_cast<int>(m_objects.size() - 1);
}

// Copies the object into the state, so deleting or replacing it later leaves the selection as it
// is. An index out of range, an empty slot, a region or a palette changes nothing here.
void Playback::select(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_objects.size())
        return;
    const WmfObject& object = m_objects[static_cast<std::size_t>(index)];
    if (const auto* pen = std::get_if<WmfPen>(&object))
        m_state.pen = *pen;
    else if (const auto* brush = std::get_if<WmfBrush>(&object))
        m_state.brush = *brush;
    else if (const auto* font = std::get_if<WmfFont>(&object))
        m_state.font = *font;
}

void Playback::saveDc()
{
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(m_state);
}

void Playback::restoreDc(int which)
{
    // Negative: that many states back; positive: the state saved so many-th.
    const auto count = static_cast<std::ptrdiff_t>(m_saved.size());
    // With three saved states, -1 gives index 2, the newest, and 1 gives index 0, the oldest. 0
    // gives -1 and is ignored.
    const std::ptrdiff_t keep = which < 0 ? count + which : std::ptrdiff_t { which } - 1;
    if (keep < 0 || keep >= count)
        return;
    m_state = m_saved[static_cast<std::size_t>(keep)];
    // Drops the restored state and those saved after it, so it cannot be restored twice.
    m_saved.resize(static_cast<std::size_t>(keep));
    // The restored state brings its own clip and mapping; the painter must get both.
    applyClip();
}

bool Playback::stateRecord(std::uint16_t function, ByteView p)
{
    State& s = m_state;
    // Read before the function is known, even for records with fewer parameters, so ByteView's
    // readers must cope with offsets past the end.
    const QPointF yx(p.i16(2), p.i16(0)); // most records give y before x
    switch (function) {
    case kSetBkColor:
        s.bkColor = colorRef(p, 0, s.palette);
        break;
    case kSetBkMode:
        s.opaque = p.u16(0) == 2;
        break;
    case kSetMapMode:
        break; // every metafile is stretched to its box
    case kSetRop2:
        s.rop2 = p.u16(0);
        break;
    case kSetPolyFillMode:
        s.fillRule = p.u16(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case kSetTextColor:
        s.textColor = colorRef(p, 0, s.palette);
        break;
    case kSetTextAlign:
        s.textAlign = p.u16(0);
        break;
    case kSetWindowOrg:
        s.windowOrg = yx;
        break;
    case kSetWindowExt:
        s.windowExt = QSizeF(yx.x(), yx.y());
        break;
    case kSetViewportOrg:
        s.viewportOrg = yx;
        break;
    case kSetViewportExt:
        s.viewportExt = QSizeF(yx.x(), yx.y());
        break;
    case kOffsetWindowOrg:
        s.windowOrg += yx;
        break;
    case kOffsetViewportOrg:
        s.viewportOrg += yx;
        break;
    case kScaleWindowExt:
    case kScaleViewportExt: {
        QSizeF& ext = function == kScaleWindowExt ? s.windowExt : s.viewportExt;
        const int xd = p.i16(4), yd = p.i16(0);
        // Numerators are at bytes 6 (x) and 2 (y): 1 over 2 turns a width of 1000 into 500. A zero
        // divisor leaves the extent unchanged.
        if (xd && yd)
            ext = QSizeF(ext.width() * p.i16(6) / xd, ext.height() * p.i16(2) / yd);
        break;
    }
    case kMoveTo:
        s.position = yx;
        break;
    case kSaveDc:
        saveDc();
        return true;
    case kRestoreDc:
        restoreDc(p.i16(0));
        return true;
    case kIntersectClipRect:
        // Parameters come in reverse order: bottom, right, top, left.
        clipRect(QRectF(QPointF(p.i16(6), p.i16(4)), QPointF(p.i16(2), p.i16(0))), false);
        return true;
    case kExcludeClipRect:
        clipRect(QRectF(QPointF(p.i16(6), p.i16(4)), QPointF(p.i16(2), p.i16(0))), true);
        return true;
    case kOffsetClipRgn: {
        // An offset has no origin, so only the scale factors apply: 10 units at scale 0.4 move the
        // clip 4 pixels. The clamp keeps the rounded value within int.
        const QTransform m = mapping();
        s.clip.translate(static_cast<int>(std::lround(std::clamp(p.i16(2) * m.m11(), -1e6, 1e6))),
            static_cast<int>(std::lround(std::clamp(p.i16(0) * m.m22(), -1e6, 1e6))));
        applyClip();
        return true;
    }
    default:
        return false;
    }
    // Reached by the cases that break; those that return have updated the painter themselves or
    // left the mapping alone.
    applyMapping();
    return true;
}

bool Playback::objectRecord(std::uint16_t function, ByteView p)
{
    switch (function) {
    case kCreatePenIndirect:
        addObject(makePen(p, m_state.palette));
        return true;
    case kCreateBrushIndirect:
        addObject(makeBrush(p, m_state.palette));
        return true;
    case kCreateFontIndirect:
        addObject(makeFont(p));
        return true;
    case kCreatePalette:
        addObject(WmfPalette { paletteEntries(p, 4, p.u16(2)) });
        return true;
    case kCreateRegion:
        addObject(readWmfRegion(p));
        return true;
    case kDibCreatePatternBrush: {
        WmfBrush brush;
        const QImage image = m_dibs->get(p.from(4));
        // An undecodable image still yields a brush, because a skipped slot would shift the
        // indices of later objects.
        brush.brush = image.isNull() ? QBrush(Qt::gray) : QBrush(image);
        addObject(brush);
        return true;
    }
    case kCreatePatternBrush: {
        WmfBrush brush;
        brush.brush = bitmap16Brush(p);
        addObject(brush);
        return true;
    }
    case kSelectObject:
        select(p.u16(0));
        return true;
    case kDeleteObject:
        // Empties the slot without shrinking the table, so other indices stay valid and
        // addObject() can reuse this one.
        if (p.u16(0) < m_objects.size())
            m_objects[p.u16(0)] = std::monostate {};
        return true;
    case kSelectPalette:
        if (p.u16(0) < m_objects.size())
            if (const auto* palette = std::get_if<WmfPalette>(&m_objects[p.u16(0)]))
                m_state.palette = palette->entries;
        return true;
    case kSetPalEntries: {
        // Changes the selected copy in the state, not the palette object in the table. Entries
        // past the end are dropped: four entries from index 14 of a 16-colour palette set only 14
        // and 15.
        const QList<QRgb> entries = paletteEntries(p, 4, p.u16(2));
        for (qsizetype i = 0; i < entries.size() && p.u16(0) + i < m_state.palette.size(); ++i)
            m_state.palette[p.u16(0) + i] = entries[i];
        return true;
    }
    // Claimed without effect, so record() does not offer them to the later handlers.
    case kRealizePalette:
    case kAnimatePalette:
    case kResizePalette:
        return true;
    default:
        return false;
    }
}

} // namespace platform::picture
