#pragma once

// Picture loading from a file by name, for the show's boxes, the dialog's
// preview and the search window's preview.
//
// A Picture is a decoded image with the size its box takes, in twips. It is
// implicitly shared: copying one box's picture to another is cheap. The empty
// picture has size 0 x 0 and paints nothing. A metafile also keeps its
// drawing commands, so that paint() draws it sharp at any stretched size.

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class QPainter;
class QRectF;

namespace pictures {

class Metafile;

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);
    // A metafile: its drawing, its box size and its rendering at that size.
    explicit Picture(std::shared_ptr<const Metafile> metafile);

    bool isEmpty() const { return m_image.isNull() && !m_metafile; }
    bool isMetafile() const { return m_metafile != nullptr; }

    // The size a box takes for this picture: pixels x 15, or for a metafile
    // the size its header gives.
    QSize sizeTwips() const { return m_sizeTwips; }
    // The pixel size of image(): for a metafile its box size / 15, rounded.
    QSize sizePixels() const;

    // The decoded picture (a metafile rendered at sizePixels()); transparent
    // where the box's background shows. Format RGB32 or ARGB32, and
    // ARGB32_Premultiplied for a metafile.
    const QImage& image() const;

    // Draws the picture stretched into target (device pixels). A metafile is
    // played into target, so it is drawn sharp at any size; at its own size
    // on an unscaled device its rendering is drawn, which is much faster.
    void paint(QPainter& painter, const QRectF& target) const;

    // Memory the decoded picture holds, in bytes (for the cache's bound).
    qsizetype byteCost() const;

private:
    QImage m_image;
    QSize m_sizeTwips { 0, 0 };
    std::shared_ptr<const Metafile> m_metafile;
};

// Loads the picture file named fileName (a native path). The empty name gives
// the empty picture. A file that is missing, unreadable, not a picture or
// damaged beyond use also gives the empty picture, and one line naming the
// file and the reason goes to standard error. Never throws.
//
// The format is told by the content, not the name: BMP and DIB (with or
// without a file header), ICO, CUR and WMF (placeable or not). A file that
// is loaded again while its path, size and modification time are unchanged
// comes from a small cache (see PictureCache.h) without a second decode.
Picture loadPicture(const QString& fileName);

// Decodes the picture file named fileName into the cache without giving it
// to anyone, so that a later loadPicture() of the unchanged file costs no
// decode: for a picture that will be needed soon. Writes nothing; the
// failure of a file that does not load is told when it is loaded. Any
// thread: a loadPicture() of the same file while it is decoded here waits
// for this decode rather than making its own.
void preloadPicture(const QString& fileName);

// The size in twips that loadPicture(fileName) will give, where it can be
// told without a decode: a picture in the cache, or one whose headers decide
// its size, in every format (a bitmap's headers, an icon's directory and the
// chosen image's header, a metafile's placeable header or its first window
// extent; the decode is then left to a thread of its own). The load then
// gives a picture of that size, or the empty picture where the pixels or
// the records are damaged in a way that only the decode finds. nullopt
// where only the decode can tell (a plain metafile sized by its drawing)
// and where the headers already fail the file. Never waits for a decode
// under way; writes nothing. Any thread.
std::optional<QSize> pictureSizeAhead(const QString& fileName);

// The memory that the cache of decoded pictures may hold, in bytes.
void setPictureCacheBudget(qsizetype bytes);

// Decodes a picture held in memory, as loadPicture does a file's content,
// without the cache and without writing to standard error: on failure the
// empty picture, and the reason in *error when error is given.
Picture loadPictureFromBytes(QByteArrayView bytes, QString* error = nullptr);

} // namespace pictures
