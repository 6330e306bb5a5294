#pragma once

// Windows metafiles (WMF): placeable and plain, kept as their records and
// played onto a QPainter, so a stretched box draws them sharp.
//
// Our own player: Debian's libwmf leaves ellipses unfilled, crops to the
// drawing instead of the placeable frame and cannot draw Shift-JIS text.

#include "pictures/ByteView.h"
#include "pictures/PictureLimits.h"
#include "pictures/wmf/WmfPlayback.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

class QPainter;

namespace pictures {

bool looksLikeMetafile(ByteView file);

class Metafile {
public:
    // Reads the headers and checks the record chain. A file that is no
    // metafile, or whose headers are damaged, gives null and the reason in
    // error. Records after a damaged one are dropped: the picture keeps what
    // comes before, and warning says so.
    static std::shared_ptr<const Metafile> parse(ByteView file, QString& error, QString& warning);

    // The box size in twips that parse() gives file, where its headers
    // decide it: the placeable header, or a window extent among the first
    // records of a plain metafile (see kMetafileSizeScanBytes). Nothing
    // where parse() fails the file on its headers or the drawing decides
    // the size. The records' drawing is not read.
    static std::optional<QSize> sizeFromHeaders(ByteView file);

    // The box size: the placeable frame in its units per inch, in twips;
    // for a plain metafile see sizeFromExtent() in the source.
    QSize sizeTwips() const { return m_sizeTwips; }
    QSize sizePixels() const { return m_sizePixels; }

    // Plays the records stretched into target (device pixels). What the
    // metafile does not paint is left as it was.
    void play(QPainter& painter, const QRectF& target) const;

    // The metafile rendered once at sizePixels() on a transparent image
    // (premultiplied ARGB, the quickest to draw).
    const QImage& rendering() const;

    qsizetype byteCost() const;

    // The logical rectangle that maps onto the whole box.
    QRectF frame() const { return m_frame; }
    ByteView records() const { return ByteView(QByteArrayView(m_records)); }
    int objectCount() const { return m_objectCount; }

private:
    QByteArray m_records; // the records after the headers, up to the last good one
    QRectF m_frame;
    QSize m_sizeTwips;
    QSize m_sizePixels;
    int m_objectCount = 0;
    mutable DibCache m_dibs;
    mutable std::once_flag m_rendered;
    mutable QImage m_rendering;
};

} // namespace pictures
