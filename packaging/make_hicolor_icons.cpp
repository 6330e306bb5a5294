// Writes the program's icon as PNG files of the hicolor icon theme:
//   tsukimi3_hicolor_icons <icon 32x32> <icon 64x64> <output folder>
// writes <output folder>/<N>x<N>/apps/tsukimi3.png for every usual size N.
//
// The art is pixel art at 32 and 64 pixels. Larger sizes repeat its pixels
// (2x and 4x of the 64-pixel art: sharp, nothing invented); smaller ones
// average them down from the next larger art, which keeps the one-pixel
// outlines that dropping rows and columns would lose.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>

namespace {

constexpr int kSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

QImage sized(const QImage& art32, const QImage& art64, int size)
{
    if (size == art32.width())
        return art32;
    if (size == art64.width())
        return art64;
    const QImage& from = size < art32.width() ? art32 : art64;
    const Qt::TransformationMode mode
        = size > from.width() && size % from.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
    return from.scaled(size, size, Qt::IgnoreAspectRatio, mode);
}

bool square(const QImage& image, int size)
{
    return !image.isNull() && image.width() == size && image.height() == size;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon 32x32> <icon 64x64> <output folder>\n", argv[0]);
        return 2;
    }
    const QImage art32 = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    const QImage art64 = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    if (!square(art32, 32) || !square(art64, 64)) {
        std::fprintf(stderr, "%s: the icons must be 32x32 and 64x64 pictures\n", argv[0]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[3]));
    for (const int size : kSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/tsukimi3.png"));
        if (!out.mkpath(folder) || !sized(art32, art64, size).save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
