// Metafile playback: region objects, their fills and frames, and the clip
// region.

#include "pictures/wmf/WmfPlayback.h"
#include "pictures/wmf/WmfRecords.h"

#include <QPainter>

namespace pictures {

// Turns region objects of a metafile into device pixels and fills, inverts, frames or clips with
// them. Each region is kept as rectangles in the record's own coordinates. They are mapped only
// when a record uses them, so the mapping in force at that moment applies. regionRecord looks the
// region up by slot, deviceRegion maps it, and the painting cases end in fillRegion, which draws
// on the budget kept in the playback object.
WmfRegion readWmfRegion(ByteView p)
{
    // nextInChain, type, object count, size, scan count, largest scan, bounds,
    // then each scan: count, top, bottom, count / 2 pairs of left and right,
    // count again.
    WmfRegion region;
    const int scans = p.i16(10);
    qsizetype at = 22;
    for (int i = 0; i < scans && p.has(at, 6); ++i) {
        const qsizetype count = p.u16(at);
        const int top = p.i16(at + 2);
        const int bottom = p.i16(at + 4);
        at += 6;
        // The pairs and the closing count must both fit: a count of 4 needs 8 + 2 bytes. A scan
        // cut short ends the reading, and the rectangles of earlier scans are kept.
        if (!p.has(at, count * 2 + 2))
            break;
        for (qsizetype k = 0; k + 1 < count; k += 2) {
            const int left = p.i16(at + 2 * k);
            const int right = p.i16(at + 2 * k + 2);
            // The right and bottom edges are exclusive in the record but inclusive in a QRect made
            // from two points: left 10 and right 20 give columns 10 to 19, width 10.
            if (right > left && bottom > top)
                region.rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        at += count * 2 + 2;
    }
    return region;
}

const WmfRegion* Playback::regionAt(unsigned index) const
{
    // Null also when the slot holds another kind of object. The pointer refers into m_objects, so
    // use it before that slot changes.
    return index < m_objects.size() ? std::get_if<WmfRegion>(&m_objects[index]) : nullptr;
}

QRegion Playback::deviceRegion(const WmfRegion& region) const
{
    const QTransform map = mapping();
    // Cutting to the target plus one pixel happens before toRect, so that coordinates far outside
    // never reach the conversion to int.
    const QRectF bounds = m_target.adjusted(-1, -1, 1, 1);
    QRegion device;
    for (const QRect& rect : region.rects)
        device += map.mapRect(QRectF(rect.topLeft(), QSizeF(rect.width(), rect.height())))
                      .intersected(bounds)
                      .toRect();
    return device;
}

void Playback::fillRegion(const QRegion& device, const QBrush& brush, QPainter::CompositionMode mode)
{
    const QRect bounds = device.boundingRect();
    // The cost is the bounding box's area plus 64 for each rectangle: a 100 by 50 box of 2
    // rectangles costs 5128. It stays subtracted even when the fill is then skipped.
    m_budget -= static_cast<double>(bounds.width()) * bounds.height() + 64.0 * device.rectCount();
    if (m_budget <= 0)
        return;
    m_painter.save();
    // The rectangles are device pixels already; the painter's transform would map them a second
    // time.
    m_painter.resetTransform();
    m_painter.setCompositionMode(mode);
    for (const QRect& rect : device)
        m_painter.fillRect(rect, brush);
    m_painter.restore();
}

bool Playback::regionRecord(std::uint16_t function, ByteView p)
{
    const WmfRegion* region = regionAt(p.u16(0));
    const auto brushAt = [this](unsigned index) {
        const WmfBrush* brush = index < m_objects.size() ? std::get_if<WmfBrush>(&m_objects[index]) : nullptr;
        return brush && !brush->null ? brush->brush : QBrush(Qt::NoBrush);
    };
    switch (function) {
    case kSelectClipRegion:
        // No region (or none in that slot) means no clip but the box.
        m_state.clip = QRegion(m_target.toAlignedRect());
        if (region)
            m_state.clip &= deviceRegion(*region);
        applyClip();
        return true;
    case kFillRegion:
        if (region)
            fillRegion(deviceRegion(*region), brushAt(p.u16(2)), QPainter::CompositionMode_SourceOver);
        return true;
    case kPaintRegion:
        if (region && !m_state.brush.null)
            fillRegion(deviceRegion(*region), m_state.brush.brush, QPainter::CompositionMode_SourceOver);
        return true;
    case kInvertRegion:
        if (region)
            fillRegion(deviceRegion(*region), QBrush(Qt::white), QPainter::RasterOp_NotDestination);
        return true;
    case kFrameRegion:
        if (region) {
            // The frame is what erosion by the brush's width and height removes.
            const QRegion device = deviceRegion(*region);
            const QTransform map = mapping();
            // At least one pixel, so a thin frame survives scaling down: a width of 3 at scale 0.1
            // rounds to 0 and becomes 1.
            const int w = std::max(1, static_cast<int>(std::lround(std::abs(p.i16(6) * map.m11()))));
            const int h = std::max(1, static_cast<int>(std::lround(std::abs(p.i16(4) * map.m22()))));
            // A pixel stays inside only if its neighbours w to the left and right and h above and
            // below are in the region too. With w = 2, columns 0 to 9 leave 2 to 7, so two columns
            // on each side are framed.
            const QRegion inner = device & device.translated(w, 0) & device.translated(-w, 0)
                & device.translated(0, h) & device.translated(0, -h);
            fillRegion(device - inner, brushAt(p.u16(2)), QPainter::CompositionMode_SourceOver);
        }
        return true;
    default:
        return false;
    }
}

} // namespace pictures
