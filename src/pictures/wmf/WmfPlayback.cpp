// Metafile playback: the device context and the record dispatch. The
// objects are in WmfObjects.cpp, the drawing records in WmfDrawing.cpp.

#include "pictures/wmf/WmfPlayback.h"

#include "pictures/bmp/BmpDecoder.h"
#include "pictures/wmf/WmfRecords.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

constexpr std::size_t kMaxSavedStates = 4096;
// The records may paint this many times the box's area, plus a fixed
// allowance, before the rest is skipped: a metafile of a few megabytes
// cannot keep the show waiting.
constexpr double kPaintedAreas = 64;
constexpr double kFreePixels = 4.0 * 1024 * 1024;
// What each record and each element of a clip shape counts against that, in
// pixels: a long run of cheap records is bounded too.
constexpr double kRecordCost = 8;
constexpr double kClipElementCost = 16;

} // namespace

Playback::Playback(QPainter& painter, const QRectF& frame, const QSizeF& natural, const QRectF& target,
    int objectCount, DibCache* dibs)
    : m_painter(painter)
    , m_dibs(dibs)
    , m_natural(natural)
    , m_target(target)
    , m_objects(static_cast<std::size_t>(std::clamp(objectCount, 0, int { kMaxWmfObjects })))
    , m_budget(kPaintedAreas * std::abs(target.width() * target.height()) + kFreePixels)
{
    m_state.windowOrg = frame.topLeft();
    m_state.windowExt = frame.size();
    m_state.viewportExt = natural;
    m_state.clip = QRegion(target.toAlignedRect());
}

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
        record(function, records.sub(at + 6, bytes - 6));
        m_budget -= kRecordCost;
        at += bytes;
    }
    m_painter.restore();
}

bool Playback::record(std::uint16_t function, ByteView p)
{
    return stateRecord(function, p) || objectRecord(function, p) || shapeRecord(function, p)
        || textRecord(function, p) || bitmapRecord(function, p) || regionRecord(function, p);
}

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

void Playback::applyClip()
{
    m_painter.setWorldTransform(QTransform());
    m_painter.setClipRegion(m_state.clip);
    applyMapping();
}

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

void Playback::saveDc()
{
    if (m_saved.size() < kMaxSavedStates)
        m_saved.push_back(m_state);
}

void Playback::restoreDc(int which)
{
    // Negative: that many states back; positive: the state saved so many-th.
    const auto count = static_cast<std::ptrdiff_t>(m_saved.size());
    const std::ptrdiff_t keep = which < 0 ? count + which : std::ptrdiff_t { which } - 1;
    if (keep < 0 || keep >= count)
        return;
    m_state = m_saved[static_cast<std::size_t>(keep)];
    m_saved.resize(static_cast<std::size_t>(keep));
    applyClip();
}

bool Playback::stateRecord(std::uint16_t function, ByteView p)
{
    State& s = m_state;
    const QPointF yx(p.i16(2), p.i16(0)); // most records give y before x
    switch (function) {
    case kSetBkColor:
        s.bkColor = wmfColor(p, 0, s.palette);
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
        s.textColor = wmfColor(p, 0, s.palette);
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
        clipRect(QRectF(QPointF(p.i16(6), p.i16(4)), QPointF(p.i16(2), p.i16(0))), false);
        return true;
    case kExcludeClipRect:
        clipRect(QRectF(QPointF(p.i16(6), p.i16(4)), QPointF(p.i16(2), p.i16(0))), true);
        return true;
    case kOffsetClipRgn: {
        const QTransform m = mapping();
        s.clip.translate(static_cast<int>(std::lround(std::clamp(p.i16(2) * m.m11(), -1e6, 1e6))),
            static_cast<int>(std::lround(std::clamp(p.i16(0) * m.m22(), -1e6, 1e6))));
        applyClip();
        return true;
    }
    default:
        return false;
    }
    applyMapping();
    return true;
}

} // namespace pictures
