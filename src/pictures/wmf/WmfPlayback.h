#pragma once

// One playing of a metafile's records onto a QPainter: the device context
// (mapping, objects, colours, modes, clip, current position), the record
// dispatch and the drawing records.

#include "pictures/ByteView.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <variant>
#include <vector>

class QPainter;

namespace pictures {

struct WmfPen {
    QPen pen;
    bool null = false;
};
struct WmfBrush {
    QBrush brush;
    bool null = false;
    bool hatched = false;
};
struct WmfFont {
    int height = 0; // logical units; negative: character height, positive: cell height
    int width = 0; // average character width, logical units; 0: the font's own
    int escapement = 0; // tenths of a degree
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    QString family;
};
struct WmfPalette {
    QList<QRgb> entries;
};
// A region as its rectangles in logical units.
struct WmfRegion {
    std::vector<QRect> rects;
};
using WmfObject = std::variant<std::monostate, WmfPen, WmfBrush, WmfFont, WmfPalette, WmfRegion>;

// The format's limit on the object table.
inline constexpr std::size_t kMaxWmfObjects = 65535;

// A COLORREF at p[at]: red, green, blue, and a high byte of 1 when the low
// word indexes the selected palette.
QColor wmfColor(ByteView p, qsizetype at, const QList<QRgb>& palette);

// The parameters of a CreateRegion record.
WmfRegion readWmfRegion(ByteView p);

// The embedded bitmaps of one metafile, decoded once for all its playings,
// by the address of their bytes.
class DibCache {
public:
    QImage get(ByteView dib);

private:
    std::mutex m_mutex;
    std::unordered_map<const void*, QImage> m_images;
};

class Playback {
public:
    // frame: the logical rectangle that fills the box; natural: the box in
    // its own pixels, the device a metafile's viewport records speak of;
    // target: where the box is drawn.
    Playback(QPainter& painter, const QRectF& frame, const QSizeF& natural, const QRectF& target,
        int objectCount, DibCache* dibs);

    // Plays records (a chain already checked by Metafile::parse).
    void run(ByteView records);

    // Points and text positions seen, in logical units (for sizing a plain
    // metafile that has no window extent).
    QRectF logicalBounds() const { return m_bounds; }

private:
    struct State {
        WmfPen pen;
        WmfBrush brush;
        WmfFont font;
        QColor textColor { Qt::black };
        QColor bkColor { Qt::white };
        QList<QRgb> palette; // the selected palette, for palette-index colours
        bool opaque = true;
        int textAlign = 0;
        int rop2 = 13;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        QPointF windowOrg { 0, 0 };
        QSizeF windowExt { 1, 1 };
        QPointF viewportOrg { 0, 0 };
        QSizeF viewportExt { 1, 1 };
        bool viewportSet = false;
        QPointF position { 0, 0 };
        QRegion clip; // device pixels
    };

    bool record(std::uint16_t function, ByteView p);
    bool stateRecord(std::uint16_t function, ByteView p);
    bool objectRecord(std::uint16_t function, ByteView p);
    bool shapeRecord(std::uint16_t function, ByteView p);
    bool textRecord(std::uint16_t function, ByteView p);
    bool bitmapRecord(std::uint16_t function, ByteView p);
    bool regionRecord(std::uint16_t function, ByteView p);

    // The region in object slot index on the device, or nullptr when the
    // slot holds no region.
    const WmfRegion* regionAt(unsigned index) const;
    QRegion deviceRegion(const WmfRegion& region) const;
    void fillRegion(const QRegion& device, const QBrush& brush, QPainter::CompositionMode mode);

    void applyMapping();
    QTransform mapping() const;
    void applyClip();
    void clipRect(const QRectF& logical, bool exclude);
    int addObject(WmfObject object);
    void select(int index);
    void saveDc();
    void restoreDc(int which);

    // Drawing with the current pen, brush and raster operation. Returns
    // false when the painting budget is spent.
    bool charge(const QRectF& logical);
    void preparePainter(bool fill, bool stroke);
    void drawPath(const QPainterPath& path, bool fill, bool stroke);
    void arcShape(std::uint16_t function, ByteView p);
    void polyPolygon(ByteView p);
    void text(QPointF at, const QByteArray& bytes, const std::vector<int>& dx, std::uint16_t options,
        const QRectF& box);
    void drawDib(ByteView dib, const QRectF& dest, QRectF source, std::uint32_t rop);
    void patBlt(const QRectF& dest, std::uint32_t rop);
    void note(const QPointF& logical);
    QFont qtFont(double& pixelHeight) const;

    QPainter& m_painter;
    DibCache* m_dibs;
    QSizeF m_natural;
    QRectF m_target;
    State m_state;
    std::vector<State> m_saved;
    std::vector<WmfObject> m_objects;
    QRectF m_bounds;
    bool m_noted = false;
    double m_budget;
};

} // namespace pictures
