// Metafile playback: pattern fills and the embedded-bitmap records, whose
// bitmaps go through the BMP decoder.

#include "pictures/wmf/WmfPlayback.h"
#include "pictures/wmf/WmfRecords.h"

#include <QPainter>

namespace pictures {

namespace {

// Fills rectangles with a brush and paints the bitmaps stored in records, combined with the
// picture so far as the raster operation asks. bitmapRecord picks the parameter layout by function
// and size and hands the rectangles to patBlt or drawDib. Both widen the noted bounds first, then
// charge the area to the budget, and paint with the mode from ropMode, where codes without an
// entry simply paint over.
QPainter::CompositionMode ropMode(std::uint32_t rop)
{
    switch (rop) {
    case 0x008800C6:
        return QPainter::RasterOp_SourceAndDestination; // SRCAND
    case 0x00EE0086:
        return QPainter::RasterOp_SourceOrDestination; // SRCPAINT
    case 0x00660046:
        return QPainter::RasterOp_SourceXorDestination; // SRCINVERT
    case 0x00550009:
        return QPainter::RasterOp_NotDestination; // DSTINVERT
    case 0x005A0049:
        return QPainter::RasterOp_SourceXorDestination; // PATINVERT
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

void Playback::patBlt(const QRectF& dest, std::uint32_t rop)
{
    note(dest.topLeft());
    note(dest.bottomRight());
    if (!charge(dest))
        return;
    // A null brush fills nothing. The codes below replace the selected brush; DSTINVERT ignores
    // its colour but needs some brush, or fillRect would touch no pixels.
    QBrush brush = m_state.brush.null ? QBrush(Qt::NoBrush) : m_state.brush.brush;
    if (rop == 0x00000042)
        brush = QBrush(Qt::black); // BLACKNESS
    else if (rop == 0x00FF0062 || rop == 0x00550009)
        brush = QBrush(Qt::white); // WHITENESS; DSTINVERT, through the NOT raster operation
    m_painter.setCompositionMode(ropMode(rop));
    m_painter.fillRect(dest.normalized(), brush);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Playback::drawDib(ByteView dib, const QRectF& dest, QRectF source, std::uint32_t rop)
{
    note(dest.topLeft());
    note(dest.bottomRight());
    QImage image = m_dibs->get(dib);
    if (image.isNull() || !charge(dest))
        return;
    // Source rectangles count rows from the bottom of the bitmap.
    source.moveTop(image.height() - source.top() - source.height());
    // drawImage gets a rectangle of positive size, so a negative width or height of dest has to
    // become a mirrored image here.
    image = image.mirrored(dest.width() < 0, dest.height() < 0);
    m_painter.setCompositionMode(ropMode(rop));
    m_painter.drawImage(dest.normalized(), image, source.normalized());
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// True means that the function belongs here, even when nothing was painted.
bool Playback::bitmapRecord(std::uint16_t function, ByteView p)
{
    const auto rect = [&p](qsizetype at) { // height, width, y, x
        return QRectF(p.i16(at + 6), p.i16(at + 4), p.i16(at + 2), p.i16(at));
    };
    switch (function) {
    case kStretchDib:
        drawDib(p.from(22), rect(14), rect(6), p.u32(0));
        return true;
    case kDibStretchBlt:
        // Without a bitmap a spare word precedes the destination: 4 bytes of operation, 8 of
        // source, 2 spare and 8 of destination make 22. With one, the destination starts at 12 and
        // the bitmap at 20.
        if (p.size() == 22) // no bitmap: a pattern fill
            patBlt(rect(14), p.u32(0));
        else
            drawDib(p.from(20), rect(12), rect(4), p.u32(0));
        return true;
    case kDibBitBlt:
        if (p.size() == 18) {
            patBlt(rect(10), p.u32(0));
        } else {
            // The copy is unscaled: the record holds only the source's corner, and the source
            // takes its size from the destination.
            const QRectF dest = rect(8);
            drawDib(p.from(16), dest, QRectF(p.i16(6), p.i16(4), dest.width(), dest.height()), p.u32(0));
        }
        return true;
    case kSetDibToDev: {
        const QRectF dest = rect(10);
        drawDib(p.from(18), dest, QRectF(p.i16(8), p.i16(6), dest.width(), dest.height()), 0x00CC0020);
        return true;
    }
    default:
        return false;
    }
}

} // namespace pictures
