// Small picture files built in memory for the picture loader's tests.

#include "platform/picture/PictureFixtures.h"

#include <QGuiApplication>

namespace picture_test {

// Qt keeps references to argc and argv for as long as the application lives, so they are static
// too. The first call builds the application and later calls return the same one.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "picture_test";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    return app;
}

// The 40-byte header alone; palette and pixels are for the caller to append. A positive height
// means the bottom row comes first.
QByteArray infoHeader(int width, int height, int bitCount, std::uint32_t compression, std::uint32_t colours,
    std::uint32_t sizeImage)
{
    Bytes b;
    b.u32(40)
        .i32(width)
        .i32(height)
        .u16(1)
        .u16(static_cast<unsigned>(bitCount))
        .u32(compression)
        .u32(sizeImage);
    b.i32(2835).i32(2835).u32(colours).u32(0);
    return b.data();
}

// headerAndPalette is the distance from the start of dib to its pixels. A plain 24-bit picture
// passes 40, so its pixels are announced at byte 54.
QByteArray bmpFile(const QByteArray& dib, qsizetype headerAndPalette)
{
    Bytes b;
    b.u8('B').u8('M').u32(static_cast<std::uint32_t>(14 + dib.size())).u32(0);
    b.u32(static_cast<std::uint32_t>(14 + headerAndPalette));
    b.raw(dib);
    return b.data();
}

QByteArray quads(std::initializer_list<QRgb> colours)
{
    Bytes b;
    for (QRgb c : colours)
        b.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    return b.data();
}

QByteArray iconFile(const QList<QByteArray>& images, unsigned type)
{
    Bytes b;
    b.u16(0).u16(type).u16(static_cast<unsigned>(images.size()));
    // Image data begins after the 6-byte header and one 16-byte entry per image: at 22 for one
    // image, 38 for two.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const QByteArray& image : images) {
        // Directory sizes and depths are left 0, as many old files have them.
        b.u8(0).u8(0).u8(0).u8(0).u16(0).u16(0).u32(static_cast<std::uint32_t>(image.size())).u32(offset);
        offset += static_cast<std::uint32_t>(image.size());
    }
    for (const QByteArray& image : images)
        b.raw(image);
    return b.data();
}

QList<QString> argbRows(const QImage& image)
{
    QList<QString> rows;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        QString row;
        // Eight hex digits per pixel, alpha first: opaque red reads ffff0000.
        for (int x = 0; x < argb.width(); ++x)
            row += QStringLiteral("%1 ").arg(argb.pixel(x, y), 8, 16, QLatin1Char('0'));
        rows.append(row.trimmed());
    }
    return rows;
}

} // namespace picture_test
