#pragma once

// Picture loading from a file by name, for the show's boxes, the dialog's
// preview and the search window's preview.
//
// A Picture is a decoded image with the size its box takes, in twips. It is
// implicitly shared: copying one box's picture to another is cheap. The empty
// picture has size 0 x 0 and paints nothing.

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace platform {

inline constexpr int kTwipsPerPixel = 15;

class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image);

    bool isEmpty() const { return m_image.isNull(); }

    // The size a box takes for this picture: pixels x 15, or for a metafile
    // the size its header gives.
    QSize sizeTwips() const { return m_sizeTwips; }
    QSize sizePixels() const { return m_image.size(); }

    // The decoded picture; transparent where the box's background shows.
    const QImage& image() const { return m_image; }

    // Draws the picture stretched into target (device pixels).
    void paint(QPainter& painter, const QRectF& target) const;

private:
    friend Picture loadPicture(const QString& fileName);
    QImage m_image;
    QSize m_sizeTwips;
};

// Loads the picture file named fileName (a native path). The empty name gives
// the empty picture. A file that is missing, unreadable, not a picture or
// damaged beyond use also gives the empty picture, and one line naming the
// file and the reason goes to standard error. Never throws.
Picture loadPicture(const QString& fileName);

} // namespace platform
