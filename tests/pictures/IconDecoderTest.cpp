// Icon and cursor decoding: the image chosen, the AND mask at every depth.

#include "pictures/Picture.h"
#include "pictures/PictureFixtures.h"

#include <gtest/gtest.h>

using namespace picture_test;

namespace {

constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

// A packed icon DIB of side x side pixels, every pixel the colour given,
// with an AND mask whose first (top-left) pixel is set when maskTopLeft.
QByteArray solidIcon(int side, int bitCount, QRgb colour, bool maskTopLeft, std::uint8_t alpha = 0)
{
    Bytes b;
    b.raw(infoHeader(side, side * 2, bitCount));
    const qsizetype stride = ((qsizetype { side } * bitCount + 31) / 32) * 4;
    if (bitCount <= 8) {
        b.raw(quads({ colour, 0xFF000000 }));
        for (int i = 2; i < (1 << bitCount); ++i)
            b.raw(quads({ 0xFF000000 }));
        b.raw(QByteArray(stride * side, '\0')); // index 0 everywhere
    } else {
        for (int y = 0; y < side; ++y) {
            Bytes row;
            for (int x = 0; x < side; ++x) {
                if (bitCount == 16)
                    row.u16(
                        ((qRed(colour) >> 3) << 10) | ((qGreen(colour) >> 3) << 5) | (qBlue(colour) >> 3));
                else
                    row.u8(qBlue(colour)).u8(qGreen(colour)).u8(qRed(colour));
                if (bitCount == 32)
                    row.u8(alpha);
            }
            row.pad(4);
            b.raw(row.data());
        }
    }
    const qsizetype maskStride = ((qsizetype { side } + 31) / 32) * 4;
    for (int y = 0; y < side; ++y) {
        QByteArray row(maskStride, '\0');
        if (maskTopLeft && y == side - 1) // rows are stored bottom first
            row[0] = '\x80';
        b.raw(row);
    }
    return b.data();
}

pictures::Picture decode(const QByteArray& bytes)
{
    application();
    QString error;
    pictures::Picture picture = pictures::loadPictureFromBytes(bytes, &error);
    EXPECT_FALSE(picture.isEmpty()) << error.toStdString();
    return picture;
}

} // namespace

TEST(IconDecoder, AppliesTheAndMaskAtEveryDepth)
{
    const struct {
        const char* name;
        int bitCount;
        std::uint8_t alpha;
        bool maskDecides;
    } rows[] = {
        { "1 bpp", 1, 0, true },
        { "4 bpp", 4, 0, true },
        { "8 bpp", 8, 0, true },
        { "16 bpp", 16, 0, true },
        { "24 bpp", 24, 0, true },
        { "32 bpp, alpha all zero", 32, 0, true },
        { "32 bpp with alpha: the alpha decides", 32, 255, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const pictures::Picture picture
            = decode(iconFile({ solidIcon(4, row.bitCount, R, true, row.alpha) }));
        ASSERT_EQ(picture.sizePixels(), QSize(4, 4));
        EXPECT_EQ(qAlpha(picture.image().pixel(0, 0)), row.maskDecides ? 0 : 255);
        EXPECT_EQ(picture.image().pixel(1, 0), R);
        EXPECT_EQ(picture.image().pixel(3, 3), R);
    }
}

TEST(IconDecoder, ChoosesTheImageAWindows31DisplayWould)
{
    const struct {
        const char* name;
        QList<QByteArray> images;
        QSize size;
        QRgb colour;
    } rows[] = {
        { "32 x 32 among 16 and 48",
            { solidIcon(16, 4, R, false), solidIcon(32, 4, G, false), solidIcon(48, 4, B, false) },
            { 32, 32 }, G },
        { "at 32 x 32 the deepest of at most 8 bpp",
            { solidIcon(32, 32, R, false, 255), solidIcon(32, 8, G, false), solidIcon(32, 4, B, false) },
            { 32, 32 }, G },
        { "only deeper ones: the shallowest",
            { solidIcon(32, 32, R, false, 255), solidIcon(32, 24, G, false) }, { 32, 32 }, G },
        { "no 32 x 32: the nearest, the larger of two as near",
            { solidIcon(16, 4, R, false), solidIcon(48, 4, G, false) }, { 48, 48 }, G },
        { "equal images: the first", { solidIcon(32, 4, R, false), solidIcon(32, 4, G, false) }, { 32, 32 },
            R },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const pictures::Picture picture = decode(iconFile(row.images));
        EXPECT_EQ(picture.sizePixels(), row.size);
        EXPECT_EQ(picture.image().pixel(row.size.width() / 2, row.size.height() / 2), row.colour);
    }
}

TEST(IconDecoder, CursorOf32By32FillsAnIconBox)
{
    const pictures::Picture picture = decode(iconFile({ solidIcon(32, 1, B, false) }, 2));
    EXPECT_EQ(picture.sizeTwips(), QSize(480, 480));
    EXPECT_EQ(picture.image().pixel(0, 0), B);
}

TEST(IconDecoder, DamagedIconsGiveTheEmptyPicture)
{
    const QByteArray good = solidIcon(4, 4, R, false);
    QByteArray cutMask = iconFile({ good });
    cutMask.chop(8);
    QByteArray pastEnd = iconFile({ good });
    pastEnd[18] = '\x7F'; // the image offset
    const struct {
        const char* name;
        QByteArray file;
    } rows[] = {
        { "no images", Bytes().u16(0).u16(1).u16(0).data() },
        { "directory longer than the file", Bytes().u16(0).u16(1).u16(200).data() },
        { "image outside the file", pastEnd },
        { "mask cut short", cutMask },
    };
    application();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_TRUE(pictures::loadPictureFromBytes(row.file, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}
