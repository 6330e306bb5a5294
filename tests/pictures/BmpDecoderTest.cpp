// BMP and DIB decoding: every classic form, run-length escapes, damage.

#include "pictures/Picture.h"
#include "pictures/PictureFixtures.h"

#include <array>
#include <gtest/gtest.h>

using namespace picture_test;

namespace {

// Feeds the picture loader BMP and DIB bytes built in memory, so that each case states exactly
// what is stored and which pixels or failure must follow. The builders join headers, palettes and
// pixel rows, decode() starts the Qt application and hands the bytes to loadPictureFromBytes, and
// the tests compare sizes, pixels and error texts. The tables name their current row through
// SCOPED_TRACE. R, G, B and W serve both as palette entries and as expected pixels, while T is
// what a pixel skipped by run-length data must read as.
constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, T = 0x00000000;

// A 2 x 2 bitmap whose top row is red, green and bottom row blue, white, in
// the given depth; rows are given bottom first, as the file stores them.
QByteArray twoByTwo(int bitCount, std::uint32_t compression, const QByteArray& extra,
    const QByteArray& bottom, const QByteArray& top, int height = 2)
{
    // extra lands directly behind the 40-byte header, where a palette or the three colour masks
    // belong. The header's colour count stays 0, which stands for a full palette, although the 4
    // and 8 bpp cases store four entries. The pixel offset, 14 + 40 + 16 = 70, is what shows where
    // those entries stop.
    QByteArray dib = infoHeader(2, height, bitCount, compression) + extra;
    const qsizetype head = dib.size();
    return bmpFile(dib + bottom + top, head);
}

// Two 16-bit pixels fill 4 bytes, so the row already ends on the 4-byte boundary that BMP rows
// need.
QByteArray row16(unsigned a, unsigned b)
{
    return Bytes().u16(a).u16(b).data();
}
QByteArray row32(std::uint32_t a, std::uint32_t b)
{
    return Bytes().u32(a).u32(b).data();
}

// The 12-byte core header has 16-bit sizes and no colour count. Just four of 256 possible entries
// are stored, and the pixel offset, 14 + 12 + 4 * 3 = 38, is the one field that tells this.
QByteArray coreHeader8()
{
    Bytes b;
    b.u32(12).u16(2).u16(2).u16(1).u16(8);
    for (QRgb c : { R, G, B, W })
        b.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c));
    const qsizetype head = b.size();
    // Indices 2 and 3 (blue, white) are the bottom row; two zero bytes pad each row from 2 to 4
    // bytes.
    b.bytes({ 2, 3, 0, 0, 0, 1, 0, 0 });
    return bmpFile(b.data(), head);
}

// The four masks lie inside the 124-byte header here, at bytes 40 to 55, so the pixels follow the
// header directly. In twoByTwo's bit field cases the masks come after a 40-byte header instead.
QByteArray v5Alpha32()
{
    Bytes b;
    b.u32(124).i32(2).i32(2).u16(1).u16(32).u32(3).u32(16).i32(0).i32(0).u32(0).u32(0);
    b.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000);
    // Zeros fill the header fields behind the masks, bytes 56 to 123; the size written first must
    // match the bytes really present.
    while (b.size() < 124)
        b.u8(0);
    const qsizetype head = b.size();
    b.u32(0x800000FF).u32(0x80FFFFFF).u32(0x80FF0000).u32(0x8000FF00);
    return bmpFile(b.data(), head);
}

// Without a file header there is no pixel offset, so the colour count of 4 must be given: the
// pixels start at 40 + 4 * 4 = 56.
QByteArray packedDib8()
{
    return infoHeader(2, 2, 8, 0, 4) + quads({ R, G, B, W })
        + Bytes().bytes({ 2, 3, 0, 0, 0, 1, 0, 0 }).data();
}

pictures::Picture decode(const QByteArray& bytes, QString* error = nullptr)
{
    application();
    return pictures::loadPictureFromBytes(bytes, error);
}

} // namespace

TEST(BmpDecoder, DecodesEveryClassicForm)
{
    const QByteArray pal4 = quads({ R, G, B, W });
    // Worked rows: at 1 bpp 0x80 starts with the bits 1, 0, giving white, red at the bottom, and
    // 0x40 gives red, white above it. At 4 bpp 0x23 holds indices 2 and 3, high nibble first. At
    // 24 bpp two pixels take 6 bytes, padded to 8. The top-down case has height -2, so its first
    // stored row, red and green, is the upper one.
    const struct {
        const char* name;
        QByteArray file;
        QList<QRgb> pixels; // top row first
    } rows[] = {
        { "1 bpp, two-colour palette",
            twoByTwo(1, 0, quads({ R, W }), Bytes().bytes({ 0x80, 0, 0, 0 }).data(),
                Bytes().bytes({ 0x40, 0, 0, 0 }).data()),
            { R, W, W, R } },
        { "4 bpp",
            twoByTwo(
                4, 0, pal4, Bytes().bytes({ 0x23, 0, 0, 0 }).data(), Bytes().bytes({ 0x01, 0, 0, 0 }).data()),
            { R, G, B, W } },
        { "8 bpp",
            twoByTwo(8, 0, pal4, Bytes().bytes({ 2, 3, 0, 0 }).data(), Bytes().bytes({ 0, 1, 0, 0 }).data()),
            { R, G, B, W } },
        { "16 bpp 5-5-5", twoByTwo(16, 0, {}, row16(0x001F, 0x7FFF), row16(0x7C00, 0x03E0)), { R, G, B, W } },
        { "16 bpp bit fields 5-6-5",
            twoByTwo(16, 3, Bytes().u32(0xF800).u32(0x07E0).u32(0x001F).data(), row16(0x001F, 0xFFFF),
                row16(0xF800, 0x07E0)),
            { R, G, B, W } },
        { "24 bpp",
            twoByTwo(24, 0, {}, Bytes().bytes({ 255, 0, 0, 255, 255, 255, 0, 0 }).data(),
                Bytes().bytes({ 0, 0, 255, 0, 255, 0, 0, 0 }).data()),
            { R, G, B, W } },
        { "24 bpp top-down",
            twoByTwo(24, 0, {}, Bytes().bytes({ 0, 0, 255, 0, 255, 0, 0, 0 }).data(),
                Bytes().bytes({ 255, 0, 0, 255, 255, 255, 0, 0 }).data(), -2),
            { R, G, B, W } },
        { "32 bpp, fourth byte ignored",
            twoByTwo(32, 0, {}, row32(0x000000FF, 0x00FFFFFF), row32(0x00FF0000, 0x0000FF00)),
            { R, G, B, W } },
        { "32 bpp bit fields in another order",
            twoByTwo(32, 3, Bytes().u32(0x000000FF).u32(0x0000FF00).u32(0x00FF0000).data(),
                row32(0x00FF0000, 0x00FFFFFF), row32(0x000000FF, 0x0000FF00)),
            { R, G, B, W } },
        { "V5 header with an alpha mask", v5Alpha32(), { 0x80FF0000, 0x8000FF00, 0x800000FF, 0x80FFFFFF } },
        { "OS/2 core header, three-byte palette", coreHeader8(), { R, G, B, W } },
        { "DIB without a file header", packedDib8(), { R, G, B, W } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        const pictures::Picture picture = decode(row.file, &error);
        // ASSERT leaves the whole test at the first failing row, before pixels of an empty image
        // are read.
        ASSERT_FALSE(picture.isEmpty()) << error.toStdString();
        // Two pixels at 15 twips each give 30, which is 96 dpi. The 2835 pixels per metre that
        // infoHeader writes mean 72 dpi and would give 40, so the size must not follow that field.
        EXPECT_EQ(picture.sizeTwips(), QSize(30, 30));
        // Converted to unpremultiplied ARGB, so that the half-transparent V5 colours compare as
        // stored, whatever format the loader returns.
        const QImage image = picture.image().convertToFormat(QImage::Format_ARGB32);
        const QList<QRgb> got
            = { image.pixel(0, 0), image.pixel(1, 0), image.pixel(0, 1), image.pixel(1, 1) };
        EXPECT_EQ(got, row.pixels);
    }
}

TEST(BmpDecoder, RunLengthEscapesLeaveUntouchedPixelsTransparent)
{
    // 4 x 3, RLE8: a run of two, a delta of (1, 1), one pixel, end of line,
    // three absolute pixels, end of bitmap. Rows are built from the bottom.
    Bytes rle;
    // Traced: 2,0 draws red at x 0 and 1 of the bottom row. 0,2,1,1 moves to x 3 of the middle
    // row, where 1,1 draws green. 0,0 goes to the start of the top row, 0,3 copies indices 0,1,0
    // with one byte padding them to an even length, and 0,1 ends.
    rle.bytes({ 2, 0, 0, 2, 1, 1, 1, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 1 });
    const QByteArray head = infoHeader(4, 3, 8, 1, 2) + quads({ R, G });
    const pictures::Picture rle8 = decode(bmpFile(head + rle.data(), head.size()));
    ASSERT_FALSE(rle8.isEmpty());
    const QImage& image = rle8.image();
    // The QImage uses the array's memory without copying it. Both are temporaries of this one
    // expression, so argbRows must turn the pixels into texts before it ends.
    EXPECT_EQ(argbRows(image),
        argbRows(QImage(reinterpret_cast<const uchar*>(
                            std::array<QRgb, 12> { R, G, R, T, T, T, T, G, R, R, T, T }.data()),
            4, 3, QImage::Format_ARGB32)));

    // RLE4: a run of four alternates the two nibbles.
    const QByteArray head4 = infoHeader(4, 1, 4, 2, 2) + quads({ R, G });
    // The byte 0x01 gives index 0 from its high nibble and 1 from its low one; over four pixels
    // that is 0, 1, 0, 1.
    const pictures::Picture rle4
        = decode(bmpFile(head4 + Bytes().bytes({ 4, 0x01, 0, 1 }).data(), head4.size()));
    ASSERT_FALSE(rle4.isEmpty());
    const QImage& image4 = rle4.image();
    EXPECT_EQ(QList<QRgb>({ image4.pixel(0, 0), image4.pixel(1, 0), image4.pixel(2, 0), image4.pixel(3, 0) }),
        QList<QRgb>({ R, G, R, G }));
}

TEST(BmpDecoder, DamagedFilesGiveTheEmptyPictureWithAReason)
{
    const QByteArray pal = quads({ R, G });
    // Four pixels at 8 bpp make a 4-byte row without padding, so this 4 x 2 bitmap needs exactly 8
    // pixel bytes; cutShort below has 4, one row.
    const QByteArray head8 = infoHeader(4, 2, 8, 0, 2) + pal;
    const QByteArray rleHead = infoHeader(4, 2, 8, 1, 2) + pal;
    QByteArray cutShort = bmpFile(head8 + QByteArray(4, '\0'), head8.size());
    QByteArray longerThanFile = bmpFile(head8 + QByteArray(8, '\0'), head8.size());
    // Byte 2 is the low byte of the file size. It was 14 + 48 + 8 = 70 and becomes 127, more than
    // there is.
    longerThanFile[2] = '\x7F';
    QByteArray unknownHeader = bmpFile(head8 + QByteArray(8, '\0'), head8.size());
    // Byte 14 begins the info header's own size, changed here from 40 to 66.
    unknownHeader[14] = 66;
    // Each case breaks one rule: 16385 is one column past the largest picture loaded further down,
    // index 5 meets a palette of two, three colours exceed the two that 1 bpp can address, a run
    // of 5 meets a row of 4, and a delta of 3 rows leaves a bitmap of 2.
    const struct {
        const char* name;
        QByteArray file;
    } rows[] = {
        { "pixel rows cut short", cutShort },
        { "file header larger than the file", longerThanFile },
        { "unknown header size", unknownHeader },
        { "16385 x 16384 pixels", bmpFile(infoHeader(16385, 16384, 1, 0, 2) + pal, 40 + 8) },
        { "negative width", bmpFile(infoHeader(-4, 2, 8, 0, 2) + pal + QByteArray(8, '\0'), 48) },
        { "2 bits per pixel", bmpFile(infoHeader(4, 2, 2, 0, 2) + pal + QByteArray(8, '\0'), 48) },
        { "index beyond the palette",
            bmpFile(head8 + Bytes().bytes({ 0, 1, 5, 0, 0, 0, 0, 0 }).data(), head8.size()) },
        { "more colours than the depth allows",
            bmpFile(infoHeader(4, 2, 1, 0, 3) + quads({ R, G, B }) + QByteArray(8, '\0'), 52) },
        { "run past the end of a row",
            bmpFile(rleHead + Bytes().bytes({ 5, 0, 0, 1 }).data(), rleHead.size()) },
        { "delta out of the bitmap",
            bmpFile(rleHead + Bytes().bytes({ 0, 2, 0, 3, 0, 1 }).data(), rleHead.size()) },
        { "run-length data ends on the first row",
            bmpFile(rleHead + Bytes().bytes({ 2, 0 }).data(), rleHead.size()) },
        { "a few bytes claiming 8000 x 8000 run-length pixels",
            bmpFile(infoHeader(8000, 8000, 8, 1, 2) + pal + Bytes().bytes({ 0, 1 }).data(), 48) },
        { "not a picture at all", QByteArray("GIF89a, or some text") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared afresh for each row, so a reason left by an earlier case cannot satisfy the
        // check below.
        QString error;
        const pictures::Picture picture = decode(row.file, &error);
        EXPECT_TRUE(picture.isEmpty());
        EXPECT_EQ(picture.sizeTwips(), QSize(0, 0));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(BmpDecoder, LoadsTheLargestAllowedPicture)
{
    // 16384 x 16384 at 1 bit per pixel: 32 MB of file, 1 GB decoded.
    const QByteArray head = infoHeader(16384, 16384, 1, 0, 2) + quads({ R, G });
    // A row is 16384 / 8 = 2048 bytes, already a multiple of 4.
    QByteArray file = bmpFile(head + QByteArray(qsizetype { 2048 } * 16384, '\0'), head.size());
    // The top row is stored last, and a byte's lowest bit is its rightmost pixel, so this sets x
    // 16383 of y 0 to index 1, green.
    file[file.size() - 1] = '\x01'; // the top row's last pixel
    const pictures::Picture picture = decode(file);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.sizeTwips(), QSize(16384 * 15, 16384 * 15));
    EXPECT_EQ(picture.image().pixel(16383, 0), G);
    EXPECT_EQ(picture.image().pixel(0, 16383), R);
}

TEST(BmpDecoder, LargePictureDecodedInPartsKeepsEveryRowInPlace)
{
    // 2048 x 2048 at 24 bits: large enough to be decoded by several threads.
    // Each row's first pixel carries the row number (stored bottom first).
    constexpr int side = 2048;
    const QByteArray head = infoHeader(side, side, 24);
    // A row is 2048 * 3 = 6144 bytes, a multiple of 4, so the offsets below need no padding.
    QByteArray pixels(qsizetype { side } * 3 * side, '\0');
    for (int stored = 0; stored < side; ++stored) {
        char* px = pixels.data() + qsizetype { stored } * 3 * side;
        px[0] = static_cast<char>(stored & 0xFF); // blue: low byte
        px[1] = static_cast<char>(stored >> 8); // green: high byte
    }
    const pictures::Picture picture = decode(bmpFile(head + pixels, head.size()));
    // Must stop the test on failure, since the loop below reads 2048 rows.
    ASSERT_EQ(picture.sizePixels(), QSize(side, side));
    int misplaced = 0;
    for (int y = 0; y < side; ++y) {
        const QRgb px = picture.image().pixel(0, y);
        // Stored row 300 carries blue 44 and green 1, 44 + 256 = 300, and must appear at y 2047 -
        // 300 = 1747. Misplaced rows are counted, so a failure prints one number and not up to
        // 2048 messages.
        misplaced += qBlue(px) + 256 * qGreen(px) != side - 1 - y;
    }
    EXPECT_EQ(misplaced, 0);
}

namespace {

// An RLE8 stream for a bitmap 4096 pixels wide: rows of red runs (sixteen
// of 255 pixels and one of 16, then an end of line: 36 bytes), then tail,
// then the end of the bitmap.
QByteArray redRows(int rows, const QByteArray& tail)
{
    Bytes b;
    for (int y = 0; y < rows; ++y) {
        for (int i = 0; i < 16; ++i)
            b.bytes({ 255, 0 });
        b.bytes({ 16, 0, 0, 0 });
    }
    // The end mark is added even with no rows and an empty tail, which leaves a stream of just 0,
    // 1.
    return b.raw(tail).bytes({ 0, 1 }).data();
}

// count runs of length red pixels.
QByteArray redRuns(int count, unsigned length)
{
    // length must stay within 255, as one byte stores it; each run takes two bytes whatever its
    // length.
    Bytes b;
    for (int i = 0; i < count; ++i)
        b.bytes({ length, 0 });
    return b.data();
}

} // namespace

TEST(BmpDecoder, LargeRunLengthBitmapNeedsRunsForItsSize)
{
    // 4096 x 2048 is 8 Mi pixels, past the 4 Mi decoded whatever the data:
    // the runs up to the end of the bitmap must hold 8 Mi / 128 = 65536
    // bytes. 1820 rows are 65520 bytes, seven single pixels 14, the end 2.
    const QByteArray head = infoHeader(4096, 2048, 8, 1, 1) + quads({ R });
    // In the last row the tail starts on a new line: sixteen runs of 255 reach x 4080, and the
    // seventeenth would end at 4335, past 4096. The third row shows that bytes behind the end mark
    // do not count towards the 65536.
    const struct {
        const char* name;
        QByteArray runs;
        bool loads;
    } rows[] = {
        { "65536 bytes of runs", redRows(1820, redRuns(7, 1)), true },
        { "65534 bytes of runs", redRows(1820, redRuns(6, 1)), false },
        { "the end at once, then 100000 bytes after it", redRows(0, {}) + QByteArray(100000, '\0'), false },
        // Damage after enough runs: found before the bitmap is allocated.
        { "65556 bytes whose last run goes past its row", redRows(1820, redRuns(17, 255)), false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QString error;
        const pictures::Picture picture = decode(bmpFile(head + row.runs, head.size()), &error);
        EXPECT_EQ(picture.isEmpty(), !row.loads) << error.toStdString();
        if (row.loads) {
            EXPECT_EQ(picture.image().pixel(4095, 2047), R); // the first row drawn, at the bottom
            // 1820 full rows and seven pixels are drawn from the bottom, so the stream never
            // reaches the top row.
            EXPECT_EQ(picture.image().pixel(0, 0), T);
        }
    }
}
