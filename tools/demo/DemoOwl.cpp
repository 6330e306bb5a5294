// The owl on its branch: a 32 x 32 icon for the demo show, drawn pixel by pixel.

#include "demo/DemoArt.h"

#include <QColor>
#include <QPainter>
#include <QPolygon>
#include <utility>

namespace demo {

// Paints flat shapes in a few opaque colours onto a transparent 32 x 32 image, then adds the
// outline in a second pass over the finished pixels. The painter lives in its own block, so
// painting has ended before the image is copied and read. Later shapes cover earlier ones, so the
// order of the calls is part of the picture.
QImage owl()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        const QColor maroon(128, 0, 0), olive(128, 128, 0), yellow(255, 255, 0), silver(192, 192, 192);
        // Columns 1 to 30 leave one free column at each side for the black edge.
        p.fillRect(QRect(1, 26, 30, 3), maroon); // the branch
        p.fillRect(QRect(27, 24, 3, 2), QColor(0, 128, 0));
        p.setBrush(maroon);
        p.drawEllipse(QRect(7, 6, 18, 21));
        p.drawPolygon(QPolygon({ QPoint(7, 3), QPoint(13, 8), QPoint(8, 10) }));
        p.drawPolygon(QPolygon({ QPoint(24, 3), QPoint(18, 8), QPoint(23, 10) }));
        p.setBrush(olive);
        p.drawEllipse(QRect(11, 16, 10, 10));
        for (const QPoint at :
            { QPoint(13, 19), QPoint(17, 19), QPoint(15, 22), QPoint(19, 22), QPoint(12, 22) })
            image.setPixel(at, silver.rgb());
        // The silver discs span columns 8 to 15 and 16 to 23, so they touch without overlapping.
        for (const int eye : { 9, 17 }) {
            p.setBrush(silver);
            p.drawEllipse(QRect(eye - 1, 8, 8, 8));
            p.setBrush(yellow);
            p.drawEllipse(QRect(eye, 9, 6, 6));
            p.fillRect(QRect(eye + 2, 11, 2, 2), Qt::black);
            image.setPixel(eye + 2, 11, qRgb(255, 255, 255));
        }
        // The brush is still the yellow set for the last eye.
        p.drawPolygon(QPolygon({ QPoint(15, 15), QPoint(17, 15), QPoint(16, 18) }));
        p.fillRect(QRect(12, 25, 3, 2), yellow); // claws on the branch
        p.fillRect(QRect(18, 25, 3, 2), yellow);
    }
    // A black edge all round, so the owl stands out on any background.
    QImage edged = image;
    // Tests read image and writes go to edged; with a single image, each new black pixel would
    // count as part of the owl and the edge would spread.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                continue;
            for (const auto& [dx, dy] :
                { std::pair { 1, 0 }, std::pair { -1, 0 }, std::pair { 0, 1 }, std::pair { 0, -1 } }) {
                // The bounds test comes first, so pixel() is not asked for a neighbour outside the
                // image.
                if (image.rect().contains(x + dx, y + dy) && qAlpha(image.pixel(x + dx, y + dy)) != 0)
                    edged.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return edged;
}

} // namespace demo
