// Metafile playback: the drawing records (lines, shapes, text).

#include "pictures/wmf/WmfPlayback.h"
#include "pictures/wmf/WmfRecords.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {

namespace {

// Turns the drawing records into painter calls. Shapes become a path that drawPath notes, charges
// and paints with the pen, brush and mode set by preparePainter; strings go through text, which
// lays them out in device pixels and draws them with the transform reset. The calls share m_state
// (selected objects, colours, current position), the noted bounds in logical units and a budget
// that only shrinks here. Bounds are noted before the budget is asked, so a refused shape still
// counts towards them.
constexpr double kMaxFontPixels = 4096;

// The result never has a negative size, whichever corners the record names; arcAngle needs that,
// as it divides by half the width and height.
QRectF rectLTRB(ByteView p, qsizetype at)
{
    // Stored bottom, right, top, left.
    return QRectF(QPointF(p.i16(at + 6), p.i16(at + 4)), QPointF(p.i16(at + 2), p.i16(at))).normalized();
}

// Points are stored x first, unlike the single coordinates of other records. The caller must have
// checked that count * 4 bytes are there.
QPolygonF points(ByteView p, qsizetype at, qsizetype count)
{
    QPolygonF polygon;
    polygon.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        polygon.append(QPointF(p.i16(at + 4 * i), p.i16(at + 4 * i + 2)));
    return polygon;
}

// Modes 1 and 16 need no entry because preparePainter changes the colours for them, nor does 11,
// which drawPath leaves unpainted.
QPainter::CompositionMode rop2Mode(int rop2)
{
    switch (rop2) {
    case 4:
        return QPainter::RasterOp_NotSource;
    case 6:
        return QPainter::RasterOp_NotDestination;
    case 7:
        return QPainter::RasterOp_SourceXorDestination;
    case 9:
        return QPainter::RasterOp_SourceAndDestination;
    case 15:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The angle of the point where the line from the centre of r through p
// meets the ellipse, as Qt's arcs count it (parametric, degrees).
double arcAngle(const QRectF& r, QPointF p)
{
    // Dividing by the half axes turns the ellipse into a circle. In a box 200 wide and 100 high, a
    // point 100 right of and 50 below the centre gives dx = dy = 1 and so -45 degrees, not the
    // -26.6 seen on the screen. The lower bound keeps a flat box from dividing by zero.
    const double dx = (p.x() - r.center().x()) / std::max(r.width() / 2, 1e-9);
    const double dy = (p.y() - r.center().y()) / std::max(r.height() / 2, 1e-9);
    return std::atan2(-dy, dx) * 180 / std::numbers::pi;
}

} // namespace

void Playback::note(const QPointF& logical)
{
    // The first point replaces the bounds, since an empty rectangle at the origin would otherwise
    // pull (0, 0) into them.
    if (!m_noted) {
        m_bounds = QRectF(logical, QSizeF(0, 0));
        m_noted = true;
        return;
    }
    // The edges move one by one because QRectF::united ignores a null rectangle, which is what a
    // single point makes.
    m_bounds.setLeft(std::min(m_bounds.left(), logical.x()));
    m_bounds.setTop(std::min(m_bounds.top(), logical.y()));
    m_bounds.setRight(std::max(m_bounds.right(), logical.x()));
    m_bounds.setBottom(std::max(m_bounds.bottom(), logical.y()));
}

bool Playback::charge(const QRectF& logical)
{
    // Only the part inside the target costs its area, plus 64 for each call, so that lines and
    // shapes outside it are not free: 100 x 50 visible pixels cost 5064. On false the caller must
    // not paint.
    const QRectF device = mapping().mapRect(logical).intersected(m_target);
    m_budget -= device.width() * device.height() + 64;
    return m_budget > 0;
}

void Playback::preparePainter(bool fill, bool stroke)
{
    const State& s = m_state;
    QPen pen = stroke && !s.pen.null ? s.pen.pen : QPen(Qt::NoPen);
    QBrush brush = fill && !s.brush.null ? s.brush.brush : QBrush(Qt::NoBrush);
    // These two modes ignore the selected colours. An absent pen or brush stays absent, and a
    // hatch or pattern becomes solid.
    if (s.rop2 == 1 || s.rop2 == 16) { // black, white
        const QColor colour = s.rop2 == 1 ? Qt::black : Qt::white;
        pen.setColor(colour);
        if (brush.style() != Qt::NoBrush)
            brush = QBrush(colour);
    }
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
    m_painter.setCompositionMode(rop2Mode(s.rop2));
}

void Playback::drawPath(const QPainterPath& path, bool fill, bool stroke)
{
    const QRectF bounds = path.boundingRect();
    note(bounds.topLeft());
    note(bounds.bottomRight());
    if (m_state.rop2 == 11 || !charge(bounds)) // R2_NOP paints nothing
        return;
    // Qt paints only the lines of a hatch, so in opaque mode the gaps get the background colour
    // first; after the hatch it would cover the lines.
    if (fill && m_state.brush.hatched && m_state.opaque && !m_state.brush.null) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(m_state.bkColor);
        m_painter.drawPath(path);
    }
    preparePainter(fill, stroke);
    m_painter.drawPath(path);
}

void Playback::arcShape(std::uint16_t function, ByteView p)
{
    const QRectF r = rectLTRB(p, 8);
    const QPointF end(p.i16(2), p.i16(0));
    const QPointF start(p.i16(6), p.i16(4));
    const double a0 = arcAngle(r, start);
    // Angles from arcAngle lie between -180 and 180, so the difference can be negative: from 0 to
    // -90 it is -90, which the loop makes 270.
    double span = arcAngle(r, end) - a0;
    // Counter-clockwise on the screen from start to end; equal points make
    // a whole ellipse. A mapping that flips the picture turns the direction.
    while (span <= 0)
        span += 360;
    // A span of 90 becomes -270: the same end point, reached the other way round.
    if (mapping().determinant() < 0)
        span -= 360;
    QPainterPath path;
    // Starting at the centre makes arcTo add the first radius, and closing the path adds the
    // second. A chord starts on the ellipse, so closing it draws the straight edge; an arc stays
    // open and unfilled.
    if (function == kPie)
        path.moveTo(r.center());
    else
        path.arcMoveTo(r, a0);
    path.arcTo(r, a0, span);
    if (function != kArc)
        path.closeSubpath();
    drawPath(path, function != kArc, true);
}

void Playback::polyPolygon(ByteView p)
{
    const qsizetype polygons = p.u16(0);
    if (!p.has(2, polygons * 2))
        return;
    // The points follow the whole table of counts. Two polygons of 3 and 4 points have theirs at 2
    // + 4 = 6 and at 6 + 12 = 18.
    qsizetype at = 2 + polygons * 2;
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    for (qsizetype i = 0; i < polygons; ++i) {
        const qsizetype count = p.u16(2 + 2 * i);
        // A list cut short drops the whole record, as nothing is painted before the loop ends. All
        // polygons share one path so that the fill rule can leave holes where they overlap.
        if (!p.has(at, count * 4))
            return;
        const QPolygonF polygon = points(p, at, count);
        if (!polygon.isEmpty()) {
            path.addPolygon(polygon);
            path.closeSubpath();
        }
        at += count * 4;
    }
    drawPath(path, true, true);
}

// True means that the function is a shape record, even if its data are too short and nothing is
// painted.
bool Playback::shapeRecord(std::uint16_t function, ByteView p)
{
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    switch (function) {
    case kLineTo: {
        const QPointF to(p.i16(2), p.i16(0));
        path.moveTo(m_state.position);
        path.lineTo(to);
        // The position moves even when drawPath then paints nothing, so that the next line starts
        // in the right place.
        m_state.position = to;
        drawPath(path, false, true);
        return true;
    }
    case kPolyline:
    case kPolygon: {
        const qsizetype count = p.u16(0);
        if (!p.has(2, count * 4))
            return true;
        path.addPolygon(points(p, 2, count));
        if (function == kPolygon)
            path.closeSubpath();
        drawPath(path, function == kPolygon, true);
        return true;
    }
    case kPolyPolygon:
        polyPolygon(p);
        return true;
    case kRectangle:
        path.addRect(rectLTRB(p, 0));
        break;
    case kEllipse:
        path.addEllipse(rectLTRB(p, 0));
        break;
    case kRoundRect:
        // The record holds the corner ellipse's height and width, while Qt wants radii: 20 becomes
        // 10.
        path.addRoundedRect(rectLTRB(p, 4), std::abs(p.i16(2)) / 2.0, std::abs(p.i16(0)) / 2.0);
        break;
    case kArc:
    case kPie:
    case kChord:
        arcShape(function, p);
        return true;
    case kSetPixel: {
        // The point is mapped by hand and painted with the transform reset, so it covers one
        // device pixel at any scale.
        const QPointF at = mapping().map(QPointF(p.i16(6), p.i16(4)));
        note(QPointF(p.i16(6), p.i16(4)));
        m_painter.save();
        m_painter.resetTransform();
        m_painter.fillRect(
            QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), QColor(p.u8(0), p.u8(1), p.u8(2)));
        m_painter.restore();
        return true;
    }
    case kPatBlt:
        patBlt(QRectF(p.i16(10), p.i16(8), p.i16(6), p.i16(4)), p.u32(0));
        return true;
    default:
        return false;
    }
    drawPath(path, true, true);
    return true;
}

// Builds the Qt font for the selected one at the present scale. pixelHeight receives the height
// asked for, before the correction from cell to em.
QFont Playback::qtFont(double& pixelHeight) const
{
    const WmfFont& f = m_state.font;
    const double scale = std::abs(mapping().m22());
    // Height 0 asks for a default: 16 pixels at the picture's natural size, scaled with the
    // target.
    double pixels
        = f.height ? std::abs(f.height) * scale : 16 * m_target.height() / std::max(m_natural.height(), 1.0);
    pixels = std::clamp(pixels, 1.0, kMaxFontPixels);
    QFont font = wmfUnmergedFont(QFont(wmfFontFamily(f.family, f.charset)));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setWeight(QFont::Weight(std::clamp(f.weight ? f.weight : 400, 100, 900)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    if (f.height > 0) {
        // A positive height is the cell (ascent plus descent), not the em.
        const double cell = QFontMetricsF(font).height();
        // The cell grows with the em, so one measurement gives the correction: if 20 pixels yield
        // a cell of 25, then 20 * 20 / 25 = 16 yields one of about 20.
        if (cell > 0)
            font.setPixelSize(
                std::max(1, static_cast<int>(std::lround(std::min(pixels * pixels / cell, kMaxFontPixels)))));
    }
    // This comes after the height is settled, since the natural width depends on it. A natural
    // width of 8 and a wanted one of 6 give a stretch of 75.
    if (f.width > 0) {
        // A given average width narrows or widens the face to match.
        const double natural = QFontMetricsF(font).averageCharWidth();
        const double wanted = f.width * std::abs(mapping().m11());
        if (natural > 0)
            font.setStretch(std::clamp(static_cast<int>(std::lround(100 * wanted / natural)), 25, 400));
    }
    pixelHeight = pixels;
    return font;
}

void Playback::text(
    QPointF at, const QByteArray& bytes, const std::vector<int>& dx, std::uint16_t options, const QRectF& box)
{
    State& s = m_state;
    const bool updateCp = s.textAlign & 1;
    if (updateCp)
        at = s.position;
    note(at);
    const QTransform map = mapping();
    if (options & 0x0002) { // ETO_OPAQUE
        m_painter.fillRect(box, s.bkColor);
    }
    double pixels = 0;
    const QFont font = qtFont(pixels);
    const QFontMetricsF metrics(font);
    const QString whole = decodeWmfText(bytes, s.font.charset);
    const double advanceScale = std::abs(map.m11());
    // The text in runs of one installed family each; nearly always one run
    // in the font's own family.
    const auto fontOf = [&font](const WmfTextRun& run) {
        QFont runFont = font;
        if (run.family != font.family())
            runFont.setFamily(run.family);
        return runFont;
    };
    // Runs are collected before any is drawn, because alignment, budget and background all need
    // the full width.
    struct Piece {
        QString text;
        double x; // device pixels from the start
        QFont font;
    };
    std::vector<Piece> pieces;
    double width = 0;
    // Adds the runs of text from x on; returns their advance.
    const auto place = [&](const QString& text, double x) {
        double advance = 0;
        for (const WmfTextRun& run : wmfTextRuns(text, font.family(), font.italic())) {
            QFont runFont = fontOf(run);
            const double runAdvance = QFontMetricsF(runFont).horizontalAdvance(run.text);
            pieces.push_back({ run.text, x + advance, runFont });
            advance += runAdvance;
        }
        return advance;
    };
    if (dx.empty()) {
        width = place(whole, 0);
    } else {
        for (qsizetype i = 0; i < bytes.size();) {
            // A character of several bytes has a dx entry for each byte, and their sum is its
            // advance. The loop relies on wmfCharBytes returning at least 1.
            const int n = wmfCharBytes(bytes, i, s.font.charset);
            place(decodeWmfText(bytes.mid(i, n), s.font.charset), width);
            for (int k = 0; k < n && static_cast<std::size_t>(i + k) < dx.size(); ++k)
                width += dx[static_cast<std::size_t>(i + k)] * advanceScale;
            i += n;
        }
    }
    note(map.inverted().map(map.map(at) + QPointF(width, pixels)));
    // The budget takes logical units, so the device sizes are divided by the scale again.
    if (!charge(QRectF(
            at, QSizeF(width / std::max(advanceScale, 1e-9), pixels / std::max(std::abs(map.m22()), 1e-9)))))
        return;
    const int horizontal = s.textAlign & 0x06;
    const int vertical = s.textAlign & 0x18;
    // drawText wants the left end of the baseline. Centred text 80 wide starts at -40,
    // right-aligned text at -80; text aligned at its top goes down by the ascent.
    const double x0 = horizontal == 6 ? -width / 2 : horizontal == 2 ? -width : 0;
    const double y0 = vertical == 24 ? 0 : vertical == 8 ? -metrics.descent() : metrics.ascent();
    m_painter.save();
    m_painter.resetTransform();
    // Set before the translation and rotation below, since the box is in device pixels here and
    // must not turn with the text.
    if (options & 0x0004) // ETO_CLIPPED
        m_painter.setClipRect(map.mapRect(box), Qt::IntersectClip);
    m_painter.translate(map.map(at));
    // The escapement counts tenths of a degree counter-clockwise, and Qt turns clockwise: 900
    // becomes -90, text running upwards.
    m_painter.rotate(-s.font.escapement / 10.0);
    if (s.opaque)
        m_painter.fillRect(QRectF(x0, y0 - metrics.ascent(), width, metrics.height()), s.bkColor);
    m_painter.setPen(s.textColor);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const Piece& piece : pieces) {
        m_painter.setFont(piece.font);
        m_painter.drawText(QPointF(x0 + piece.x, y0), piece.text);
    }
    m_painter.restore();
    // The width goes back to logical units; right-aligned text moves the position left.
    if (updateCp)
        s.position.rx() += (horizontal == 2 ? -1 : 1) * width / std::max(advanceScale, 1e-9);
}

bool Playback::textRecord(std::uint16_t function, ByteView p)
{
    if (function == kTextOut) {
        const qsizetype count = p.u16(0);
        // Strings are padded to an even length: with 5 bytes the text fills 2 to 7, y is at 8 and
        // x at 10.
        const qsizetype padded = (count + 1) & ~qsizetype { 1 };
        if (!p.has(2, padded + 4))
            return true;
        const QByteArray bytes(reinterpret_cast<const char*>(p.data() + 2), count);
        text(QPointF(p.i16(2 + padded + 2), p.i16(2 + padded)), bytes, {}, 0, {});
        return true;
    }
    if (function != kExtTextOut)
        return false;
    const QPointF at(p.i16(2), p.i16(0));
    const qsizetype count = p.u16(4);
    const std::uint16_t options = p.u16(6);
    qsizetype at8 = 8;
    QRectF box;
    // The rectangle is stored only when one of these options is set; without it the string starts
    // at 8.
    if (options & 0x0006) {
        box = QRectF(QPointF(p.i16(8), p.i16(10)), QPointF(p.i16(12), p.i16(14))).normalized();
        at8 += 8;
    }
    if (!p.has(at8, count))
        return true;
    const QByteArray bytes(reinterpret_cast<const char*>(p.data() + at8), count);
    std::vector<int> dx;
    const qsizetype dxAt = at8 + ((count + 1) & ~qsizetype { 1 });
    // If the advances are missing or incomplete, dx stays empty and text uses the font's own
    // widths.
    if (p.has(dxAt, count * 2)) {
        dx.resize(static_cast<std::size_t>(count));
        for (qsizetype i = 0; i < count; ++i)
            dx[static_cast<std::size_t>(i)] = p.i16(dxAt + 2 * i);
    }
    text(at, bytes, dx, options, box);
    return true;
}

} // namespace pictures
