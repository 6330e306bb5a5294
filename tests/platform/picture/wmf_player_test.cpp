// Metafile playing: box sizes, and small metafiles of our own with known pixels.

#include "platform/Picture.h"
#include "platform/picture/PictureFixtures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringEncoder>
#include <gtest/gtest.h>

using namespace picture_test;

namespace {

// T stands for a fully transparent pixel; the others are opaque.
constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000, T = 0;

// A metafile whose logical units are the pixels of its 100 x 100 box.
Wmf hundred()
{
    // Window records take y before x, which does not show here because both values are equal.
    Wmf wmf;
    wmf.record(kWmfSetWindowOrg, { 0, 0 }).record(kWmfSetWindowExt, { 100, 100 });
    return wmf;
}

// 1500 units at 1440 per inch are 1500 twips, and at 15 twips a pixel that makes the box 100
// pixels wide and high.
QByteArray box(const Wmf& wmf)
{
    return wmf.placeable(0, 0, 1500, 1500, 1440);
}

// The application has to exist before a metafile is played, since drawing text needs Qt's fonts.
// Callers that do not care about the message leave error out, and it goes to a local string.
platform::Picture load(const QByteArray& file, QString* error = nullptr)
{
    application();
    QString ignored;
    return platform::loadPictureFromBytes(file, error ? error : &ignored);
}

// Rows 10 to 19 of columns 10 to 29 and 50 to 69, in one scan.
QByteArray region()
{
    // The right and bottom edges are exclusive: the bounds 10, 10, 70, 20 end at column 69 and row
    // 19. The scan gives its number of x values (4), its top and bottom, the pairs 10-30 and
    // 50-70, and then the 4 again.
    Bytes b;
    b.u16(0).u16(6).u32(0).i16(0).i16(1).i16(4).i16(10).i16(10).i16(70).i16(20);
    b.u16(4).i16(10).i16(20).i16(10).i16(30).i16(50).i16(70).u16(4);
    return b.data();
}

// Rows are stored bottom first with blue, green, red in each pixel, and each 6-byte row is padded
// to 8. The bytes therefore read blue, white, then red, green, which shows as red and green above
// blue and white.
QByteArray dib2x2()
{
    return infoHeader(2, 2, 24)
        + Bytes().bytes({ 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0 }).data();
}

} // namespace

// The expected sizes follow from two rules. A placeable file divides its frame by its units per
// inch: 576 x 288 units at 576 per inch are 1 x 0.5 inch, or 1440 x 720 twips. A plain file counts
// its extent as pixels of 15 twips, so 300 x 200 gives 4500 x 3000. An extent that is too large
// shrinks in proportion: 1280 x 480 becomes 640 x 240, or 9600 x 3600 twips.
TEST(WmfPlayer, SizesTheBoxFromTheHeader)
{
    Wmf drawsTo100x50;
    drawsTo100x50.rectangle(0, 0, 100, 50);
    const struct {
        const char* name;
        QByteArray file;
        QSize twips;
    } rows[] = {
        { "placeable, 1440 units per inch", Wmf().placeable(0, 0, 1440, 720, 1440), { 1440, 720 } },
        { "placeable, 576 units per inch, frame off the origin", Wmf().placeable(-100, -100, 476, 188, 576),
            { 1440, 720 } },
        { "plain, window extent as pixels", Wmf().record(kWmfSetWindowExt, { 200, 300 }).plain(),
            { 4500, 3000 } },
        { "plain, large extent shrunk to 640 x 480", Wmf().record(kWmfSetWindowExt, { 480, 1280 }).plain(),
            { 9600, 3600 } },
        { "plain without extent: what it draws", drawsTo100x50.plain(), { 1500, 750 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const platform::Picture picture = load(row.file);
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_EQ(picture.sizeTwips(), row.twips);
        EXPECT_EQ(picture.sizePixels(), row.twips / 15);
    }
}

// Plays each small metafile in the 100 x 100 box and samples chosen pixels, at[i] against
// expected[i]. Sample points keep away from the edges of shapes, where smoothing could blend
// colours.
TEST(WmfPlayer, DrawsRecordsWithKnownPixels)
{
    const QByteArray dib = dib2x2();
    Bytes stretch;
    // The copy operation and colour usage come first, then the source height, width, y and x, then
    // the same four for the target. The 2 x 2 bitmap fills the box, so each of its pixels covers a
    // 50 x 50 quarter, and the samples at 25 and 75 hit the middle of each.
    stretch.u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(100).i16(100).i16(0).i16(0).raw(dib);
    const QList<int> star = { 5, 50, 5, 76, 86, 7, 36, 93, 36, 24, 86 }; // count, then x, y pairs
    // Rectangles in raw records run bottom, right, top, left: the clip { 100, 50, 0, 0 } is the
    // left half of the box. Objects are numbered from 0 in order of creation, and the null pen
    // takes a number as well. In the palette row the pen is 0, the palette 1 and the brush 2; the
    // brush's colour 0x01000001 means palette entry 1, the second one, which is green. Inserting
    // an object into a row shifts the numbers after it.
    const struct {
        const char* name;
        Wmf wmf;
        QList<QPoint> at;
        QList<QRgb> expected;
    } rows[] = {
        { "rectangle and ellipse; the rest transparent",
            hundred()
                .nullPen()
                .solidBrush(R)
                .rectangle(10, 10, 40, 40)
                .solidBrush(B)
                .record(kWmfEllipse, { 90, 90, 50, 50 }),
            { { 25, 25 }, { 70, 70 }, { 5, 95 }, { 52, 52 } }, { R, B, T, T } },
        { "alternate fill leaves the star's centre empty",
            hundred()
                .nullPen()
                .solidBrush(R)
                .record(kWmfSetPolyFillMode, { 1 })
                .record(kWmfPolygon, { 5, 50, 5, 76, 86, 7, 36, 93, 36, 24, 86 }),
            { { 50, 50 }, { 50, 12 } }, { T, R } },
        { "winding fill fills it",
            hundred()
                .nullPen()
                .solidBrush(R)
                .record(kWmfSetPolyFillMode, { 2 })
                .record(kWmfPolygon, { 5, 50, 5, 76, 86, 7, 36, 93, 36, 24, 86 }),
            { { 50, 50 } }, { R } },
        { "RestoreDC brings back the saved brush",
            hundred()
                .nullPen()
                .solidBrush(R)
                .record(kWmfSaveDc, {})
                .solidBrush(G)
                .record(kWmfRestoreDc, { -1 })
                .rectangle(0, 0, 100, 100),
            { { 50, 50 } }, { R } },
        { "intersected clip rectangle",
            hundred()
                .nullPen()
                .solidBrush(R)
                .record(kWmfIntersectClipRect, { 100, 50, 0, 0 })
                .rectangle(0, 0, 100, 100),
            { { 25, 50 }, { 75, 50 } }, { R, T } },
        { "excluded clip rectangle",
            hundred()
                .nullPen()
                .solidBrush(R)
                .record(kWmfExcludeClipRect, { 100, 50, 0, 0 })
                .rectangle(0, 0, 100, 100),
            { { 25, 50 }, { 75, 50 } }, { T, R } },
        { "R2_NOP paints nothing",
            hundred().nullPen().solidBrush(R).record(kWmfSetRop2, { 11 }).rectangle(0, 0, 100, 100),
            { { 50, 50 } }, { T } },
        { "R2_BLACK paints black",
            hundred().nullPen().solidBrush(R).record(kWmfSetRop2, { 1 }).rectangle(0, 0, 100, 100),
            { { 50, 50 } }, { K } },
        { "hatch over an opaque background",
            hundred()
                .nullPen()
                .record(kWmfSetBkMode, { 2 })
                .recordBytes(kWmfSetBkColor, Bytes().u32(0x0000FF00).data())
                .hatchBrush(R, 0)
                .rectangle(0, 0, 100, 100),
            { { 50, 2 } }, { G } },
        { "unknown records are skipped",
            hundred()
                .nullPen()
                .recordBytes(0x0999, QByteArray(10, '\x7F'))
                .solidBrush(R)
                .rectangle(0, 0, 100, 100),
            { { 50, 50 } }, { R } },
        { "palette-index colour from the selected palette",
            hundred()
                .nullPen()
                .recordBytes(0x00F7, Bytes().u16(0x0300).u16(2).u32(0x00FF0000).u32(0x0000FF00).data())
                .record(0x0234, { 1 })
                .recordBytes(0x02FC, Bytes().u16(0).u32(0x01000001).u16(0).data())
                .record(kWmfSelectObject, { 2 })
                .rectangle(0, 0, 100, 100),
            { { 50, 50 } }, { G } },
        { "a region filled with a brush",
            hundred().nullPen().recordBytes(0x06FF, region()).solidBrush(G).record(0x0228, { 1, 2 }),
            { { 20, 15 }, { 40, 15 }, { 60, 15 }, { 20, 25 } }, { G, T, G, T } },
        { "a region as the clip",
            hundred()
                .nullPen()
                .recordBytes(0x06FF, region())
                .record(0x012C, { 1 })
                .solidBrush(R)
                .rectangle(0, 0, 100, 100),
            { { 20, 15 }, { 40, 15 }, { 60, 15 }, { 20, 25 } }, { R, T, R, T } },
        { "embedded bitmap through StretchDIB", hundred().recordBytes(kWmfStretchDib, stretch.data()),
            { { 25, 25 }, { 75, 25 }, { 25, 75 }, { 75, 75 } }, { R, G, B, W } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = load(box(row.wmf)).image();
        // Stops here on a wrong size, because the sample points would otherwise lie outside the
        // image.
        ASSERT_EQ(image.size(), QSize(100, 100));
        for (qsizetype i = 0; i < row.at.size(); ++i) {
            SCOPED_TRACE(i);
            const QRgb pixel = image.pixel(row.at[i]);
            // A pixel with alpha 0 counts as T whatever its colour bits hold.
            EXPECT_EQ(qAlpha(pixel) ? pixel : T, row.expected[i]);
        }
    }
}

// The target is three times the natural size, so canvas point (75, 75) is (25, 25) in the drawing,
// inside the square, and (210, 210) is (70, 70), inside the ellipse. Point (20, 280) is drawn by
// neither and must keep the canvas's white.
TEST(WmfPlayer, PaintStretchesTheDrawingIntoTheTarget)
{
    const platform::Picture picture = load(box(hundred()
                                                   .nullPen()
                                                   .solidBrush(R)
                                                   .rectangle(10, 10, 40, 40)
                                                   .solidBrush(B)
                                                   .record(kWmfEllipse, { 90, 90, 50, 50 })));
    QImage canvas(300, 300, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    picture.paint(painter, QRectF(0, 0, 300, 300));
    painter.end();
    EXPECT_EQ(canvas.pixel(75, 75), R);
    EXPECT_EQ(canvas.pixel(210, 210), B);
    EXPECT_EQ(canvas.pixel(20, 280), W);

    // At its own size it paints what image() holds.
    QImage natural(100, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the exact comparison below.
    natural.fill(Qt::transparent);
    QPainter own(&natural);
    picture.paint(own, QRectF(0, 0, 100, 100));
    own.end();
    // Images of different formats never compare equal, hence the conversion to the format of
    // natural.
    EXPECT_EQ(natural, picture.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// Draws the text once through the metafile and once with QPainter, then compares coverage. This
// shows that the Japanese face name leads to IPA Gothic and that the bytes are decoded as
// Shift-JIS.
TEST(WmfPlayer, DrawsShiftJisTextInTheIpaFont)
{
    QStringEncoder sjis("Shift_JIS");
    const QByteArray face = sjis.encode(QStringLiteral("ＭＳ ゴシック"));
    const QByteArray text = sjis.encode(QStringLiteral("日本"));
    Bytes font;
    // A negative height asks for a character height of 40 units rather than a line height, which
    // matches setPixelSize(40) below. 400 is the normal weight, and 128 is the Shift-JIS character
    // set.
    font.i16(-40).i16(0).i16(0).i16(0).i16(400).u8(0).u8(0).u8(0).u8(128).u8(0).u8(0).u8(0).u8(0);
    // The face name takes a fixed field of 32 bytes, filled up with zeros.
    font.raw(face + QByteArray(32 - face.size(), '\0'));
    Bytes out;
    // The length counts bytes, not characters: two kanji make 4.
    out.u16(static_cast<unsigned>(text.size())).raw(text).pad(2).i16(10).i16(10);
    Wmf wmf = hundred();
    // The font is the first object created, so it is number 0. Background mode 1 is transparent;
    // an opaque text background would add alpha around the glyphs and spoil the comparison.
    wmf.recordBytes(kWmfCreateFont, font.data()).record(kWmfSelectObject, { 0 }).record(kWmfSetBkMode, { 1 });
    wmf.recordBytes(kWmfTextOut, out.data());
    const QImage drawn = load(box(wmf)).image();

    // The same text drawn straight with IPA Gothic, top at y = 10.
    QImage expected(100, 100, QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    QFont ipa(QStringLiteral("IPAGothic"));
    ipa.setPixelSize(40);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(ipa);
    // drawText places the baseline, so the ascent is added to bring the top of the text to y = 10.
    painter.drawText(QPointF(10, 10 + QFontMetricsF(ipa).ascent()), QStringLiteral("日本"));
    painter.end();

    // Only alpha is compared, and differences up to 64 are put down to smoothing. The minimum of
    // 300 inked pixels keeps an empty drawing from passing; with 1000 inked pixels, at most 49 may
    // differ.
    int inked = 0, differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            inked += qAlpha(drawn.pixel(x, y)) > 128;
            differing += std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 64;
        }
    EXPECT_GT(inked, 300);
    EXPECT_LT(differing, inked / 20);
}

TEST(WmfPlayer, DamagedMetafileKeepsWhatCameBefore)
{
    QByteArray cut = box(hundred().nullPen().solidBrush(R).rectangle(0, 0, 100, 100).rectangle(0, 0, 5, 5));
    // The end record has 6 bytes and a rectangle record 14, so the cut removes the end and the
    // last 4 bytes of the second rectangle.
    cut.chop(10); // into the second rectangle; the end record is gone too
    QString warning;
    const platform::Picture partial = load(cut, &warning);
    ASSERT_FALSE(partial.isEmpty());
    EXPECT_EQ(partial.image().pixel(50, 50), R);
    // The message can come with a usable picture, as here, where it is a warning. Only an empty
    // picture means that loading failed.
    EXPECT_FALSE(warning.isEmpty());

    QByteArray badHeader = box(hundred());
    // The placeable header takes 22 bytes; the size field follows the 2-byte type of the standard
    // header.
    badHeader[22 + 2] = 5; // header size in words must be 9
    QString error;
    EXPECT_TRUE(load(badHeader, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(WmfPlayer, StopsPaintingWhenTheRecordsPaintFarTooMuch)
{
    // Two hundred fills of the whole box, then a small green square: the
    // painting allowance (64 boxes and a little) is spent before it.
    Wmf wmf = hundred();
    wmf.nullPen().solidBrush(R);
    // The count comes to 200 + 419 = 619 fills of 10000 pixels each.
    for (int i = 0; i < 200 + 4 * 1024 * 1024 / 10000; ++i)
        wmf.rectangle(0, 0, 100, 100);
    wmf.solidBrush(G).rectangle(0, 0, 10, 10);
    const QImage image = load(box(wmf)).image();
    EXPECT_EQ(image.pixel(50, 50), R);
    // Red at this point shows that the green square was not painted.
    EXPECT_EQ(image.pixel(5, 5), R);
}

TEST(WmfPlayer, ManyClipCutOutsDoNotStallTheLoad)
{
    // Twenty thousand small cut-outs, then a fill: the load must end (a clip
    // kept as a vector path took seconds per thousand cut-outs); the growing
    // clip counts against the painting allowance, which ends the playing.
    Wmf wmf;
    wmf.record(kWmfSetWindowOrg, { 0, 0 }).record(kWmfSetWindowExt, { 1000, 1000 });
    // The cut-outs are 7 wide and 3 high on a grid of 10 by 5, in 200 rows of 100. None touch or
    // overlap, so the clip cannot become simpler as it grows.
    for (int i = 0; i < 20000; ++i) {
        const int x = (i % 100) * 10, y = (i / 100) * 5 % 1000;
        wmf.record(kWmfExcludeClipRect, { y + 3, x + 7, y, x });
    }
    wmf.nullPen().solidBrush(R).rectangle(0, 0, 1000, 1000);
    // At 96 units per inch one unit is one pixel, so the box is 1000 x 1000 pixels.
    const platform::Picture picture = load(wmf.placeable(0, 0, 1000, 1000, 96));
    ASSERT_EQ(picture.sizePixels(), QSize(1000, 1000));
    // Only the existence of an image is checked, since playing may stop before the final fill.
    EXPECT_FALSE(picture.image().isNull());
}
