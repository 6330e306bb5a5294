// Metafile playback: the object table (pens, brushes, fonts, palettes,
// regions) and the records that create, select and delete its objects.

#include "pictures/bmp/BmpDecoder.h"
#include "pictures/wmf/WmfPlayback.h"
#include "pictures/wmf/WmfRecords.h"

#include <algorithm>

namespace pictures {

// Makes pens, brushes, fonts, palettes and regions from record data and keeps them in m_objects,
// where later records name them by index. Each creation must therefore take the slot the
// metafile's writer counted on, even when its data are damaged. Selecting copies an object into
// m_state, which the drawing records read, so an object in use outlives its deletion. Colours are
// resolved when the pen or brush is made: a fourth byte of 1 means an index into the palette then
// selected, black if out of range, and anything else plain red, green and blue.
QColor wmfColor(ByteView p, qsizetype at, const QList<QRgb>& palette)
{
    if (p.u8(at + 3) == 1)
        return p.u16(at) < palette.size() ? QColor(palette[p.u16(at)]) : QColor(Qt::black);
    return QColor(p.u8(at), p.u8(at + 1), p.u8(at + 2));
}

namespace {

// The declared count may exceed the data; the list then ends at the last complete entry. The
// fourth byte of an entry is not used.
QList<QRgb> paletteEntries(ByteView p, qsizetype at, qsizetype count)
{
    QList<QRgb> entries;
    for (qsizetype i = 0; i < count && p.has(at + 4 * i, 4); ++i)
        entries.append(qRgb(p.u8(at + 4 * i), p.u8(at + 4 * i + 1), p.u8(at + 4 * i + 2)));
    return entries;
}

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

WmfPen makePen(ByteView p, const QList<QRgb>& palette)
{
    const unsigned style = p.u16(0);
    const int width = std::abs(int { p.i16(2) });
    WmfPen pen;
    // Kept beside the Qt style because preparePainter asks for it before using the pen.
    pen.null = (style & 0x0F) == 5;
    const Qt::PenStyle qtStyle = penStyle(style);
    // Styled lines are one pixel wide, as the display drivers drew them.
    const bool styled = qtStyle != Qt::SolidLine && qtStyle != Qt::NoPen;
    // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
    pen.pen = QPen(wmfColor(p, 6, palette), styled ? 0 : width, qtStyle);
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
    // The hatch number is the index into the table, so the order of the styles matters; unknown
    // numbers give a solid brush.
    return hatch < 6 ? styles[hatch] : Qt::SolidPattern;
}

WmfBrush makeBrush(ByteView p, const QList<QRgb>& palette)
{
    const unsigned style = p.u16(0);
    WmfBrush brush;
    brush.null = style == 1;
    brush.hatched = style == 2;
    brush.brush = QBrush(wmfColor(p, 2, palette), brush.hatched ? hatchStyle(p.u16(6)) : Qt::SolidPattern);
    return brush;
}

WmfFont makeFont(ByteView p)
{
    WmfFont font;
    // The sign is kept because qtFont reads a positive height as the cell and a negative one as
    // the em.
    font.height = p.i16(0);
    font.width = std::abs(int { p.i16(2) });
    font.escapement = p.i16(4);
    font.weight = p.i16(8);
    font.italic = p.u8(10) != 0;
    font.underline = p.u8(11) != 0;
    font.strikeOut = p.u8(12) != 0;
    font.charset = p.u8(13);
    QByteArray face;
    // The name ends at a zero byte, after 32 bytes or with the record, whichever comes first.
    for (qsizetype i = 18; i < std::min<qsizetype>(p.size(), 18 + 32) && p.u8(i); ++i)
        face.append(static_cast<char>(p.u8(i)));
    // The family has to be decoded before the character set is settled, as wmfCharset works from
    // both.
    font.family = decodeWmfText(face, 128);
    font.charset = wmfCharset(font.family, font.charset);
    return font;
}

// A monochrome BITMAP16 pattern: set bits show white, clear bits black.
QBrush bitmap16Brush(ByteView p)
{
    const int width = p.i16(2);
    const int height = p.i16(4);
    const int widthBytes = p.i16(6);
    // A row must have a bit for each pixel, or the loop below would read into the next row: width
    // 9 with 1 byte per row is refused, since 8 < 9.
    if (width <= 0 || height <= 0 || width > 64 || height > 64 || widthBytes * 8 < width
        || !p.has(14, qsizetype { widthBytes } * height))
        return QBrush(Qt::black);
    QImage image(width, height, QImage::Format_RGB32);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, (p.u8(14 + y * widthBytes + x / 8) >> (7 - x % 8)) & 1 ? 0xFFFFFFFF : 0xFF000000);
    return QBrush(image);
}
} // namespace

// Images are keyed by the address of their bytes, so those bytes must stay in place and unchanged
// while the cache is used. A failed decode is stored too and not tried again. The lock is held
// while decoding, so threads asking for the same bitmap decode it once.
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

// Takes the lowest free slot, as Windows numbers its handles: with 0 to 2 filled and 1 deleted,
// the next object becomes 1. Returns -1 when the table is full.
int Playback::addObject(WmfObject object)
{
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (std::holds_alternative<std::monostate>(m_objects[i])) {
            m_objects[i] = std::move(object);
            return static_cast<int>(i);
        }
    }
    // Some writers give too small a table; grow it within the format's limit.
    if (m_objects.size() >= kMaxWmfObjects)
        return -1;
    m_objects.push_back(std::move(object));
    return static_cast<int>(m_objects.size() - 1);
}

// A palette, a region, an empty slot or an index outside the table changes nothing here.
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
        // An unreadable bitmap still makes a brush, in grey: leaving the slot free would shift the
        // index of each object created after it.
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
        // The slot is emptied, not erased, so that the other objects keep their indices and
        // addObject can use it again.
        if (p.u16(0) < m_objects.size())
            m_objects[p.u16(0)] = std::monostate {};
        return true;
    case kSelectPalette:
        if (p.u16(0) < m_objects.size())
            if (const auto* palette = std::get_if<WmfPalette>(&m_objects[p.u16(0)]))
                m_state.palette = palette->entries;
        return true;
    case kSetPalEntries: {
        const QList<QRgb> entries = paletteEntries(p, 4, p.u16(2));
        // Entries past the end of the palette are dropped: 10 entries from 250 on change only 250
        // to 255 of a palette of 256.
        for (qsizetype i = 0; i < entries.size() && p.u16(0) + i < m_state.palette.size(); ++i)
            m_state.palette[p.u16(0) + i] = entries[i];
        return true;
    }
    case kRealizePalette:
    case kAnimatePalette:
    case kResizePalette:
        return true;
    default:
        return false;
    }
}

} // namespace pictures
