// Writes the demo pictures into the folder named by the first argument:
//   tsukimi3_demo_pictures <folder>
// The same pictures every time, in the kinds of file the show reads.

#include "demo/DemoArt.h"
#include "demo/PictureWriter.h"

#include <QDir>
#include <QList>
#include <QRgb>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

// A palette for night skies: a 6 x 6 x 6 colour cube, and forty dark blues
// and violets between its steps, where the sky spends most of its pixels.
QList<QRgb> nightPalette()
{
    QList<QRgb> colours;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours.append(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 20; ++i) {
        colours.append(qRgb(i * 2, i * 2, 8 + i * 5));
        colours.append(qRgb(8 + i * 4, 4 + i * 3, 20 + i * 5));
    }
    return colours;
}

QByteArray indexed(const QImage& image, const QList<QRgb>& palette, int bitsPerPixel)
{
    return demo::bmpIndexed(demo::quantized(image, palette, true), bitsPerPixel);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create the folder %s\n", argv[1]);
        return 1;
    }
    const struct {
        const char* name;
        std::function<QByteArray()> bytes;
    } pictures[] = {
        { "MOUNTAIN.BMP", [] { return demo::bmp24(demo::moonlitMountains()); } },
        { "STARS.BMP", [] { return indexed(demo::starfield(), nightPalette(), 8); } },
        { "TSUKIMI.BMP", [] { return indexed(demo::tsukimi(), demo::vgaPalette(), 4); } },
        { "TOWER.BMP", [] { return demo::bmp24(demo::nightTower()); } },
        { "OWL.ICO", [] { return demo::ico16(demo::owl()); } },
    };
    for (const auto& picture : pictures) {
        const QString path = folder.filePath(QString::fromLatin1(picture.name));
        const QByteArray bytes = picture.bytes();
        if (bytes.isEmpty() || !demo::writeFile(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
