// Writes the program's icon as PNG files of the hicolor icon theme:
//   tsukimi3_hicolor_icons <output folder> <art.xpm>...
// writes <output folder>/<N>x<N>/apps/tsukimi3.png for every usual size N.
//
// The art is pixel art drawn at several sizes. A size that has art of its own
// takes it as it is; a larger one repeats the pixels of the largest art whose
// size divides it (128 and 256 from the 64-pixel art): sharp, nothing invented.

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <map>

namespace {

constexpr int kSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

// The art for one size, or a null image when no art fits it.
QImage sized(const std::map<int, QImage>& art, int size)
{
    if (const auto own = art.find(size); own != art.end())
        return own->second;
    // The art in rising size: the last that divides the size is the largest.
    const QImage* from = nullptr;
    for (const auto& [artSize, image] : art) {
        if (artSize < size && size % artSize == 0)
            from = &image;
    }
    if (!from)
        return {};
    return from->scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <art.xpm>...\n", argv[0]);
        return 2;
    }
    std::map<int, QImage> art;
    for (int i = 2; i < argc; ++i) {
        const QImage image = QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull() || image.width() != image.height()) {
            std::fprintf(stderr, "%s: %s is not a square picture\n", argv[0], argv[i]);
            return 1;
        }
        art[image.width()] = image;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const int size : kSizes) {
        const QImage icon = sized(art, size);
        if (icon.isNull()) {
            std::fprintf(stderr, "%s: no art for %dx%d\n", argv[0], size, size);
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + QStringLiteral("/tsukimi3.png"));
        if (!out.mkpath(folder) || !icon.save(file, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(file));
            return 1;
        }
    }
    return 0;
}
