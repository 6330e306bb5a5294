// The demo's bitmap and icon writers, and the demo pictures that the build
// draws with them.

#include "demo/PictureWriter.h"
#include "support/GuiApplication.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

// With no format given, the reader works it out from the data itself. A failed read gives a null
// image, whose size is 0 by 0, so the callers' size checks catch it.
QImage readImage(QIODevice* device, const QByteArray& format = {})
{
    QImageReader reader(device, format);
    return reader.read();
}

// QBuffer wants a QByteArray it may write to, hence the copy. It is declared before the buffer so
// that it outlives it.
QImage readBytes(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return readImage(&buffer);
}

// The little-endian 16-bit field at offset.
int field16(const QByteArray& bytes, int offset)
{
    // Without the casts a byte of 0x80 or more could be negative where char is signed, and would
    // set all the higher bits of the result. The shift binds tighter than the or: bytes 0x36 0x01
    // give 0x0136, which is 310.
    return static_cast<unsigned char>(bytes[offset]) | static_cast<unsigned char>(bytes[offset + 1]) << 8;
}

std::string text(const QString& s)
{
    return s.toStdString();
}

// QImage needs no application, but QIcon and the image plugins do.
class WithApplication : public ::testing::Test {
protected:
    // Runs once before a suite's first case. Suites in the same process share one application,
    // because guiApplication() returns at once when there is one.
    static void SetUpTestSuite() { support::guiApplication(); }
};

// A test card: every pixel differs from its right and lower neighbours, so a
// swapped nibble, a lost row padding or an upside-down row shows.
QImage indexedCard(int width, int height, const QList<QRgb>& colours)
{
    QImage card(width, height, QImage::Format_Indexed8);
    card.setColorTable(colours);
    // With 16 colours the corner pixel is index 1, its right neighbour 6 and its lower one 4.
    // Neighbours differ as long as the colour count divides neither 5 nor 3, which holds for any
    // count above 5. The remainder keeps each index inside the colour table.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            card.setPixel(x, y, static_cast<uint>((x * 5 + y * 3 + 1) % colours.size()));
    return card;
}

// Red climbs while green falls and blue jumps by 37, so swapped channels show too: of 16 colours,
// entry 1 is (17, 238, 37). Up to 256 entries all differ in red. The count must be at least 2, or
// the division is by zero.
QList<QRgb> greyRamp(int count)
{
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours << qRgb(i * 255 / (count - 1), 255 - i * 255 / (count - 1), (i * 37) % 256);
    return colours;
}

// Alpha is forced to opaque on both sides, so only the colours are compared. The size check comes
// first because the loops would otherwise read outside a smaller image. A failed ASSERT here
// leaves this function only; the calling test goes on.
void expectSamePixels(const QImage& read, const QImage& written)
{
    ASSERT_EQ(read.size(), written.size());
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            ASSERT_EQ(read.pixel(x, y) | 0xFF000000, written.pixel(x, y) | 0xFF000000)
                << "at " << x << "," << y;
}

using PictureWriter = WithApplication;

TEST_F(PictureWriter, BitmapsReadBackPixelForPixel)
{
    // A bitmap's rows are filled up to a multiple of four bytes, so the widths decide what is
    // tested: nine 4-bit pixels take five bytes and are stored in eight. A colour count of 0 marks
    // the rows without a palette.
    const struct {
        const char* name;
        int bits, width, height, colours;
    } rows[] = {
        { "24 bits, one pixel wide (three bytes of row padding)", 24, 1, 3, 0 },
        { "24 bits, no row padding", 24, 4, 2, 0 },
        { "24 bits, odd width", 24, 5, 3, 0 },
        { "8 bits, odd width", 8, 3, 4, 256 },
        { "8 bits, short palette", 8, 6, 2, 20 },
        { "4 bits, one pixel wide", 4, 1, 3, 16 },
        { "4 bits, odd width ends in a high nibble", 4, 5, 3, 16 },
        { "4 bits, nine pixels spill into a second row word", 4, 9, 2, 7 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The 24-bit rows draw from a 64-colour card, converted to RGB32 before writing; the card
        // itself stays the reference for the comparison below.
        const QImage card = indexedCard(row.width, row.height, greyRamp(row.colours ? row.colours : 64));
        const QByteArray bytes = row.bits == 24 ? demo::bmp24(card.convertToFormat(QImage::Format_RGB32))
                                                : demo::bmpIndexed(card, row.bits);
        ASSERT_FALSE(bytes.isEmpty());
        // The depth sits 14 bytes into the info header, which follows the 14-byte file header.
        EXPECT_EQ(field16(bytes, 28), row.bits);
        // The size is a 32-bit field, put together from its low half at 2 and its high half at 4.
        EXPECT_EQ(field16(bytes, 2) | field16(bytes, 4) << 16, bytes.size()) << "file size field";
        expectSamePixels(readBytes(bytes), card);
    }
}

// A refusal is an empty byte array. The last two images are never filled, so they must be turned
// down by format or size and not by their pixels.
TEST_F(PictureWriter, RefusesWhatTheDepthCannotHold)
{
    EXPECT_TRUE(demo::bmpIndexed(indexedCard(4, 4, greyRamp(17)), 4).isEmpty()) << "17 colours in 4 bits";
    EXPECT_TRUE(demo::bmpIndexed(indexedCard(4, 4, greyRamp(16)), 1).isEmpty()) << "unsupported depth";
    EXPECT_TRUE(demo::bmpIndexed(QImage(4, 4, QImage::Format_RGB32), 8).isEmpty()) << "not indexed";
    EXPECT_TRUE(demo::ico16(QImage(256, 16, QImage::Format_ARGB32)).isEmpty()) << "too wide for an icon";
}

TEST_F(PictureWriter, IconKeepsItsMaskAndItsColours)
{
    const QList<QRgb> vga = demo::vgaPalette();
    // A mask row of 32 pixels fills its four bytes exactly; one of 7 pixels needs padding, and its
    // 4-bit colour row ends in half a byte.
    for (const QSize size : { QSize(32, 32), QSize(7, 5) }) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_ARGB32);
        // Every third diagonal is transparent, the others opaque: (0,0) is clear, (1,0) takes
        // palette entry 1 and (0,1) entry 2.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(
                    x, y, (x + y) % 3 == 0 ? qRgba(0, 0, 0, 0) : (vga[(x + 2 * y) % 16] | 0xFF000000));
        const QByteArray bytes = demo::ico16(image);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(field16(bytes, 2), 1) << "an icon";
        // The 6-byte icon header and one 16-byte directory entry come before the info header,
        // which holds the depth at its offset 14.
        EXPECT_EQ(field16(bytes, 6 + 16 + 14), 4) << "bits per pixel";

        const QImage read = readBytes(bytes);
        ASSERT_EQ(read.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const QRgb want = image.pixel(x, y);
                const QRgb got = read.pixel(x, y);
                EXPECT_EQ(qAlpha(got), qAlpha(want));
                // Under the mask only the transparency counts, so the colour of a clear pixel is
                // not compared.
                if (qAlpha(want) != 0) {
                    EXPECT_EQ(got, want);
                }
            }
        }
    }
}

TEST_F(PictureWriter, DitheringKeepsTheAverageOfAFlatColour)
{
    QImage grey(40, 40, QImage::Format_RGB32);
    grey.fill(qRgb(64, 64, 64));
    const QList<QRgb> blackAndWhite = { qRgb(0, 0, 0), qRgb(255, 255, 255) };

    // Grey 64 is 64 steps from black and 191 from white, so without dithering it all turns black.
    const QImage plain = demo::quantized(grey, blackAndWhite, false);
    const QImage dithered = demo::quantized(grey, blackAndWhite, true);
    int plainWhite = 0, ditheredWhite = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            // White is entry 1 of the palette and black entry 0, so adding up the indices counts
            // the white pixels.
            plainWhite += plain.pixelIndex(x, y);
            ditheredWhite += dithered.pixelIndex(x, y);
        }
    }
    EXPECT_EQ(plainWhite, 0) << "without dither every pixel takes the nearest colour";
    // 64 of 255 is a quarter: a quarter of the pixels white, give or take a row.
    EXPECT_NEAR(ditheredWhite, 400, 40);
}

// The generator writes into a folder of its own, as the build does.
class DemoPictures : public WithApplication {
protected:
    // Gives the generator's exit code, or -1 where it did not start, crashed or was still running
    // after 60 seconds.
    static int run(const QStringList& arguments)
    {
        QProcess generator;
        generator.start(QStringLiteral(TSUKIMI3_DEMO_PICTURES_EXE), arguments);
        if (!generator.waitForFinished(60000))
            return -1;
        return generator.exitStatus() == QProcess::NormalExit ? generator.exitCode() : -1;
    }
};

TEST_F(DemoPictures, EachLoadsBackInItsKindAndSize)
{
    QTemporaryDir dir;
    ASSERT_EQ(run({ dir.path() }), 0);
    const struct {
        const char* name;
        QByteArray format;
        QSize size;
        int bits;
    } rows[] = {
        { "MOUNTAIN.BMP", "bmp", QSize(480, 320), 24 },
        { "STARS.BMP", "bmp", QSize(320, 240), 8 },
        { "TSUKIMI.BMP", "bmp", QSize(256, 256), 4 },
        { "TOWER.BMP", "bmp", QSize(200, 400), 24 },
        { "OWL.ICO", "ico", QSize(32, 32), 4 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The icon's depth lies at 36, behind its directory; a bitmap's at 28.
        EXPECT_EQ(field16(bytes, row.format == "ico" ? 6 + 16 + 14 : 28), row.bits);

        QImageReader reader(path);
        EXPECT_EQ(reader.format(), row.format);
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull()) << text(reader.errorString());
        EXPECT_EQ(picture.size(), row.size);

        // The set holds colours with their alpha, so in the icon a clear pixel counts as a colour
        // of its own, within the same limit of 16.
        QSet<QRgb> colours;
        int transparent = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                colours.insert(picture.pixel(x, y));
                transparent += qAlpha(picture.pixel(x, y)) == 0;
            }
        }
        EXPECT_GE(colours.size(), 8) << "a picture, not a blank";
        if (row.bits == 4) {
            EXPECT_LE(colours.size(), 16);
        }
        if (row.format == "ico") {
            EXPECT_GT(transparent, 0) << "the mask shows the background";
            // Fewer than 512 of the icon's 1024 pixels may be clear.
            EXPECT_LT(transparent, 32 * 32 / 2);
        }
    }
}

// Two runs into separate folders must agree byte for byte, so nothing that changes between runs
// may reach the pictures or their headers.
TEST_F(DemoPictures, AreTheSameOnEveryRun)
{
    QTemporaryDir first, second;
    ASSERT_EQ(run({ first.path() }), 0);
    ASSERT_EQ(run({ second.path() }), 0);
    for (const char* name : { "MOUNTAIN.BMP", "STARS.BMP", "TSUKIMI.BMP", "TOWER.BMP", "OWL.ICO" }) {
        SCOPED_TRACE(name);
        QFile a(first.filePath(QString::fromLatin1(name))), b(second.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files whole.
        EXPECT_TRUE(a.readAll() == b.readAll());
    }
}

TEST_F(DemoPictures, FailWhenTheFolderCannotBeMade)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the parent folder would have to be, so the path cannot be made.
    EXPECT_NE(run({ dir.filePath(QStringLiteral("file/pictures")) }), 0);
    EXPECT_EQ(run({}), 2) << "no folder named";
}

} // namespace
