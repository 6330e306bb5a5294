// Icon and cursor decoding: the image chosen, the AND mask at every depth,
// and the structure of PNG images checked before Qt reads them.

#include "pictures/Picture.h"
#include "pictures/PictureFixtures.h"
#include "pictures/icon/PngCheck.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace picture_test;

namespace {

// Tests the icon side of the loader and the PNG structure check that stands before Qt's reader.
// solidIcon builds one-colour images, iconFile puts them behind a directory, and decode() loads
// the result for cases that must succeed. For PNG, chunk() and header() compose files by hand,
// while tinyPng() has Qt write a real one that withTextLength() then damages. check() calls the
// structure check directly, and the final test goes through the loader to show that the check's
// verdict is the one reported.
constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF;

// A packed icon DIB of side x side pixels, every pixel the colour given,
// with an AND mask whose first (top-left) pixel is set when maskTopLeft.
QByteArray solidIcon(int side, int bitCount, QRgb colour, bool maskTopLeft, std::uint8_t alpha = 0)
{
    Bytes b;
    // An icon's header gives twice the real height, since it counts the colour rows and the mask
    // rows together.
    b.raw(infoHeader(side, side * 2, bitCount));
    // Rounds the row up to whole 32-bit units: 4 pixels at 4 bpp are 16 bits, (16 + 31) / 32 = 1
    // unit, 4 bytes.
    const qsizetype stride = ((qsizetype { side } * bitCount + 31) / 32) * 4;
    if (bitCount <= 8) {
        // The header's colour count is 0, so the palette must have all 2^bitCount entries. The
        // colour and one black are written here, the rest in the loop, which does nothing at 1
        // bpp.
        b.raw(quads({ colour, 0xFF000000 }));
        for (int i = 2; i < (1 << bitCount); ++i)
            b.raw(quads({ 0xFF000000 }));
        b.raw(QByteArray(stride * side, '\0')); // index 0 everywhere
    } else {
        for (int y = 0; y < side; ++y) {
            Bytes row;
            for (int x = 0; x < side; ++x) {
                // Keeps the top five bits of each channel in 5-5-5 order; full red is 31 << 10 =
                // 0x7C00.
                if (bitCount == 16)
                    row.u16(
                        ((qRed(colour) >> 3) << 10) | ((qGreen(colour) >> 3) << 5) | (qBlue(colour) >> 3));
                else
                    row.u8(qBlue(colour)).u8(qGreen(colour)).u8(qRed(colour));
                // The fourth byte is written even when alpha is 0, which makes the image whose
                // stored alpha is zero throughout.
                if (bitCount == 32)
                    row.u8(alpha);
            }
            row.pad(4);
            b.raw(row.data());
        }
    }
    // The mask has 1 bit per pixel at any colour depth, again in 4-byte units: side 4 gives 4
    // bytes a row, side 48 gives 8.
    const qsizetype maskStride = ((qsizetype { side } + 31) / 32) * 4;
    for (int y = 0; y < side; ++y) {
        QByteArray row(maskStride, '\0');
        // The highest bit of a row's first byte is its leftmost pixel, and the last stored row is
        // the top one.
        if (maskTopLeft && y == side - 1) // rows are stored bottom first
            row[0] = '\x80';
        b.raw(row);
    }
    return b.data();
}

// Reports an empty result as a failure but still returns it, so it suits cases that must load; the
// tests for damage call the loader themselves.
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
    // The mask bit is set at the top left in each row. With alpha 255 that pixel must stay opaque,
    // and with alpha zero throughout the mask must decide as it does at lower depths.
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
        // Expecting R includes full opacity: with stored alpha 0 and a clear mask bit the pixel
        // must still come out as 0xFFFF0000.
        EXPECT_EQ(picture.image().pixel(1, 0), R);
        EXPECT_EQ(picture.image().pixel(3, 3), R);
    }
}

TEST(IconDecoder, ChoosesTheImageAWindows31DisplayWould)
{
    // Each image has its own colour, so the pixel read tells which one was chosen. In the second
    // row 8 bpp beats 4 bpp, and 32 bpp is passed over although it is deeper. In the fourth, 16
    // and 48 are both 16 away from 32, and the larger wins.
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
        // iconFile leaves sizes and depths in the directory at 0, so the choice can rest only on
        // the images' own headers.
        const pictures::Picture picture = decode(iconFile(row.images));
        EXPECT_EQ(picture.sizePixels(), row.size);
        EXPECT_EQ(picture.image().pixel(row.size.width() / 2, row.size.height() / 2), row.colour);
    }
}

TEST(IconDecoder, CursorOf32By32FillsAnIconBox)
{
    // Type 2 marks the file as a cursor; 32 pixels at 15 twips are the 480 expected below.
    const pictures::Picture picture = decode(iconFile({ solidIcon(32, 1, B, false) }, 2));
    EXPECT_EQ(picture.sizeTwips(), QSize(480, 480));
    EXPECT_EQ(picture.image().pixel(0, 0), B);
}

TEST(IconDecoder, DamagedIconsGiveTheEmptyPicture)
{
    const QByteArray good = solidIcon(4, 4, R, false);
    QByteArray cutMask = iconFile({ good });
    // The 4 x 4 mask is 4 rows of 4 bytes at the very end, so this removes half of it and leaves
    // the colour rows whole. The directory still states the full length.
    cutMask.chop(8);
    QByteArray pastEnd = iconFile({ good });
    // Byte 18 is 6 bytes of file header plus 12 into the first entry. The offset goes from 22 to
    // 127, and the 136-byte image would then end at 263 in a file of 158 bytes.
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
    // Needed here because these cases bypass decode(), which would otherwise create the
    // application.
    application();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        EXPECT_TRUE(pictures::loadPictureFromBytes(row.file, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

// A PNG chunk: big-endian length (the data's own unless declared is given),
// type, data, and a check value the structure check does not read.
QByteArray chunk(const char* type, const QByteArray& data, qint64 declared = -1)
{
    // declared is 64 bits wide, so -1 can mean "not given" while lengths such as 0x80000000 still
    // fit. The data is written as passed, so the stated and the real length can differ on purpose.
    const auto length = static_cast<std::uint32_t>(declared < 0 ? data.size() : declared);
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((length >> shift) & 0xFF));
    return bytes + type + data + QByteArray(4, '\0');
}

QByteArray header(std::uint32_t width, std::uint32_t height)
{
    QByteArray data;
    for (std::uint32_t v : { width, height })
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(static_cast<char>((v >> shift) & 0xFF));
    // Width, height and these five bytes make the 13 that IHDR must have: depth 1, colour type 3
    // (palette), then three zeros. The explicit length 5 is needed because the text contains zero
    // bytes.
    return chunk("IHDR", data + QByteArray("\x01\x03\x00\x00\x00", 5));
}

const QByteArray kSignature("\x89PNG\r\n\x1A\n", 8);

// A 16 x 16 one-bit PNG as Qt writes it: the top half colour 0 (red), the
// rest colour 1 (blue), with text chunks before the pixels.
QByteArray tinyPng()
{
    QImage image(16, 16, QImage::Format_Mono);
    image.setColorTable({ 0xFFFF0000, 0xFF0000FF });
    // Everything starts as index 1, blue; the loops then set the upper eight rows to index 0, red.
    image.fill(1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, 0);
    image.setText(QStringLiteral("Title"), QStringLiteral("tiny"));
    image.setText(QStringLiteral("Comment"), QStringLiteral("a comment"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return bytes;
}

// tinyPng() with the length of its last text chunk set to declared.
QByteArray withTextLength(std::uint32_t declared)
{
    QByteArray png = tinyPng();
    const qsizetype type = png.lastIndexOf("tEXt");
    // lastIndexOf gives -1 when there is no such chunk, and a real one can only come after the 8
    // signature bytes.
    EXPECT_GT(type, 8);
    // The length is the four bytes before the type, highest byte first: 1728053288 is 0x67000028
    // and is stored as 67 00 00 28.
    for (int i = 0; i < 4; ++i)
        png[type - 4 + i] = static_cast<char>((declared >> (24 - 8 * i)) & 0xFF);
    return png;
}

pictures::PngFault check(const QByteArray& png)
{
    return pictures::checkPng(pictures::ByteView(png));
}

} // namespace

TEST(PngCheck, RefusesWhatWouldMakeTheReaderAllocateMoreThanTheBytes)
{
    using pictures::PngFault;
    application();
    const QByteArray good = tinyPng();
    const QByteArray end = chunk("IEND", {});
    // Ten letters are not valid compressed pixels. Cases with this chunk still expect
    // PngFault::None, because the check looks at structure and not at pixel data.
    const QByteArray pixels = chunk("IDAT", QByteArray(10, 'x'));
    // The cut at 8 + 25 + 6 keeps the signature, the whole IHDR chunk (4 + 4 + 13 + 4 bytes) and 6
    // of the next chunk's 8 header bytes. Size 1 x (2^31 - 1) is legal in each direction, so it
    // must be refused for its pixel count, while 2^31 is already a bad header.
    const struct {
        const char* name;
        QByteArray png;
        PngFault fault;
    } rows[] = {
        { "as Qt writes it", good, PngFault::None },
        { "bytes after the end are not read", good + "trailing", PngFault::None },
        { "16384 x 16384: the largest allowed", kSignature + header(16384, 16384) + pixels + end,
            PngFault::None },
        { "no signature", "\x89PNG\r\n\x1B\n" + good.mid(8), PngFault::NoSignature },
        { "text chunk declaring 1,728,053,288 bytes", withTextLength(1728053288), PngFault::ChunkCutShort },
        { "chunk header cut short", good.left(8 + 25 + 6), PngFault::ChunkCutShort },
        { "end declaring one byte more than there is",
            kSignature + header(4, 4) + pixels + chunk("IEND", {}, 1), PngFault::ChunkCutShort },
        { "length over 2^31 - 1", kSignature + header(4, 4) + chunk("IDAT", {}, 0x80000000),
            PngFault::ChunkCutShort },
        { "signature only", kSignature, PngFault::HeaderNotFirst },
        { "no header", kSignature + pixels + end, PngFault::HeaderNotFirst },
        { "header not first",
            kSignature + chunk("tEXt", QByteArray("key\0value", 9)) + header(4, 4) + pixels + end,
            PngFault::HeaderNotFirst },
        { "header of 12 bytes", kSignature + chunk("IHDR", QByteArray(12, '\x01')) + pixels + end,
            PngFault::BadHeader },
        { "width 0", kSignature + header(0, 4) + pixels + end, PngFault::BadHeader },
        { "height 0", kSignature + header(4, 0) + pixels + end, PngFault::BadHeader },
        { "width 2^31", kSignature + header(0x80000000, 1) + pixels + end, PngFault::BadHeader },
        { "16385 x 16384", kSignature + header(16385, 16384) + pixels + end, PngFault::TooManyPixels },
        { "1 x (2^31 - 1)", kSignature + header(1, 0x7FFFFFFF) + pixels + end, PngFault::TooManyPixels },
        { "no end", kSignature + header(4, 4) + pixels, PngFault::NoEnd },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const pictures::PngFault fault = check(row.png);
        EXPECT_EQ(fault, row.fault) << pictures::describePngFault(fault);
    }
}

TEST(IconDecoder, DecodesAPngImage)
{
    const pictures::Picture picture = decode(iconFile({ tinyPng() }));
    ASSERT_EQ(picture.sizePixels(), QSize(16, 16));
    // Row 3 is in the red upper half and row 12 in the blue lower one, so a flipped image or
    // swapped colours would fail.
    EXPECT_EQ(picture.image().pixel(5, 3), R);
    EXPECT_EQ(picture.image().pixel(5, 12), B);
}

TEST(IconDecoder, RefusesADamagedPngImageBeforeQtReadsIt)
{
    application();
    QString error;
    // The directory entry is correct for the bytes stored; the one thing wrong is the length
    // inside the PNG.
    const pictures::Picture picture
        = pictures::loadPictureFromBytes(iconFile({ withTextLength(1728053288) }), &error);
    EXPECT_TRUE(picture.isEmpty());
    // The structure check's reason, not Qt's: the reader never saw the bytes.
    EXPECT_EQ(error.toStdString(), pictures::describePngFault(pictures::PngFault::ChunkCutShort));
}
