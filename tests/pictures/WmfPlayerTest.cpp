// Metafile playing: box sizes, and small metafiles of our own with known pixels.

#include "pictures/Picture.h"
#include "pictures/PictureFixtures.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringEncoder>
#include <QTextItem>
#include <gtest/gtest.h>
#include <vector>

using namespace picture_test;

namespace {

// Builds small metafiles in memory, loads them from their bytes and checks the sizes, pixels,
// messages and text that come out. hundred() and box() work as a pair: the first sets up 100 x 100
// logical units, the second a frame of 100 x 100 pixels, so a coordinate in a record is the
// coordinate read back from the image. load() turns the bytes into a picture, which the tests then
// read through image() or paint onto a target of their own. Painting at another size plays the
// records again, and that is how TextRecorder sees the fonts the player hands to Qt.
constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000, T = 0;

// A metafile whose logical units are the pixels of its 100 x 100 box.
Wmf hundred()
{
    Wmf wmf;
    // Metafile records store their parameters last one first, so an extent is height, then width.
    // The two are equal here, but the order matters in rows such as { 200, 300 }, which is 300
    // wide and 200 high.
    wmf.record(kWmfSetWindowOrg, { 0, 0 }).record(kWmfSetWindowExt, { 100, 100 });
    return wmf;
}

// Gives the drawing a placeable header of 1500 units at 1440 an inch, which is 1500 twips. At 15
// twips a pixel that makes 100 pixels each way, matching the window extent hundred() sets; change
// one and the other must follow, or the sample points below no longer hit what they name.
QByteArray box(const Wmf& wmf)
{
    return wmf.placeable(0, 0, 1500, 1500, 1440);
}

// Without an error argument the message goes to a local string and is dropped, so the loader is
// handed a real string either way. Tests that care about a warning on a picture that still loads
// must pass their own.
pictures::Picture load(const QByteArray& file, QString* error = nullptr)
{
    // Comes before the decode because Qt needs its application object before fonts can be used.
    application();
    QString ignored;
    return pictures::loadPictureFromBytes(file, error ? error : &ignored);
}

// Rows 10 to 19 of columns 10 to 29 and 50 to 69, in one scan.
QByteArray region()
{
    Bytes b;
    // The header ends with one scan, at most 4 x values in a scan, and the bounds 10, 10 to 70,
    // 20, which must enclose the scan that follows.
    b.u16(0).u16(6).u32(0).i16(0).i16(1).i16(4).i16(10).i16(10).i16(70).i16(20);
    // The count of x values, 4, stands both before and after them. The right and bottom ends are
    // exclusive: 10 to 30 covers columns 10 to 29, and the gap from 30 to 49 is what the sample at
    // x = 40 tests.
    b.u16(4).i16(10).i16(20).i16(10).i16(30).i16(50).i16(70).u16(4);
    return b.data();
}

// Rows are stored bottom up, with bytes in blue, green, red order and two bytes of padding to
// reach a multiple of four. The first row is therefore the lower one, blue and white; the second
// is the upper one, red and green.
QByteArray dib2x2()
{
    return infoHeader(2, 2, 24)
        + Bytes().bytes({ 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0 }).data();
}

// A paint device that keeps the text items drawn on it, with their fonts,
// and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Item {
        QString text;
        QFont font;
    };
    // Filled by the engine in drawing order. Qt may split one string into several items, so a test
    // joins their texts before comparing.
    std::vector<Item> items;

    // Qt asks for the engine through a const method but needs a changeable one, hence the mutable
    // member.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // Describes a 200 x 200 surface at 96 dots an inch with a pixel ratio of 1. The size is twice
    // that of a box() picture, so painting over the whole device is a stretch.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as the ratio multiplied by its fixed scale, so a ratio of 1 is
            // the scale itself; a plain 1 would be taken for a tiny fraction.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Claims all features so that QPainter passes the drawing on as it is instead of emulating
    // parts of it. Shapes and images are swallowed by the empty overrides, and only drawTextItem
    // leaves a trace.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& owner)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_owner(owner)
        { }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawRects(const QRectF*, int) override { }
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            // Copies the text and font out, because the item Qt passes is valid only during the
            // call.
            m_owner.items.push_back({ item.text(), item.font() });
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        TextRecorder& m_owner;
    };
    // Keeps a reference to its device, so the two must live and die together; as a member it does.
    mutable Engine m_engine { *this };
};

// Whether any installed family, loaded alone, has the character.
bool anyFamilyHas(char32_t c)
{
    for (const QString& family : QFontDatabase::families()) {
        QFont font(family);
        // Without this flag a fallback family could supply the character, and the answer would be
        // yes for a family that lacks it.
        font.setStyleStrategy(QFont::NoFontMerging);
        if (QFontMetricsF(font).inFontUcs4(c))
            return true;
    }
    return false;
}

} // namespace

// Covers each way a size is found. A placeable frame is scaled by its units per inch: -100 to 476
// is 576 units, one inch, so 1440 twips. A plain file counts its extent as pixels of 15 twips, so
// 300 x 200 gives 4500 x 3000. An extent of 1280 x 480 is halved to fit, giving 640 x 240 pixels.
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
        const pictures::Picture picture = load(row.file);
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_EQ(picture.sizeTwips(), row.twips);
        // Every expected size is a multiple of 15, so the division is exact and hides no rounding.
        EXPECT_EQ(picture.sizePixels(), row.twips / 15);
    }
}

// Objects are numbered from 0 in the order they are created, which is why the rows that follow
// nullPen() use 1 for a region or palette and 2 for the brush made next; adding an object ahead of
// them shifts these numbers. Rectangles in raw records run bottom, right, top, left, so { 100, 50,
// 0, 0 } is the left half of the box.
TEST(WmfPlayer, DrawsRecordsWithKnownPixels)
{
    const QByteArray dib = dib2x2();
    Bytes stretch;
    // Sizes and positions come height before width and y before x, source ahead of target. Two
    // pixels stretched over 100 make each source pixel a 50 x 50 quarter, and the samples at 25
    // and 75 sit in the middle of those quarters.
    stretch.u32(0x00CC0020).u16(0).i16(2).i16(2).i16(0).i16(0).i16(100).i16(100).i16(0).i16(0).raw(dib);
    const QList<int> star = { 5, 50, 5, 76, 86, 7, 36, 93, 36, 24, 86 }; // count, then x, y pairs
    const struct {
        const char* name;
        Wmf wmf;
        // Points to sample, paired by index with the colours in expected; the loop runs over this
        // list, so both must have the same length.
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
        // Has to hold before sampling, since the points count on one pixel per logical unit.
        ASSERT_EQ(image.size(), QSize(100, 100));
        for (qsizetype i = 0; i < row.at.size(); ++i) {
            SCOPED_TRACE(i);
            const QRgb pixel = image.pixel(row.at[i]);
            // A pixel with zero alpha counts as T whatever colour bits it carries, so transparent
            // areas compare equal.
            EXPECT_EQ(qAlpha(pixel) ? pixel : T, row.expected[i]);
        }
    }
}

// The target is three times the picture's size. The rectangle from 10 to 40 lands on 30 to 120, so
// 75 is its middle, and the ellipse from 50 to 90 lands on 150 to 270, with its centre at 210. The
// point 20, 280 lies outside both and must keep the canvas's white.
TEST(WmfPlayer, PaintStretchesTheDrawingIntoTheTarget)
{
    const pictures::Picture picture = load(box(hundred()
                                                   .nullPen()
                                                   .solidBrush(R)
                                                   .rectangle(10, 10, 40, 40)
                                                   .solidBrush(B)
                                                   .record(kWmfEllipse, { 90, 90, 50, 50 })));
    QImage canvas(300, 300, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    picture.paint(painter, QRectF(0, 0, 300, 300));
    // The painter has to finish before the canvas is read.
    painter.end();
    EXPECT_EQ(canvas.pixel(75, 75), R);
    EXPECT_EQ(canvas.pixel(210, 210), B);
    EXPECT_EQ(canvas.pixel(20, 280), W);

    // At its own size it paints what image() holds.
    QImage natural(100, 100, QImage::Format_ARGB32_Premultiplied);
    natural.fill(Qt::transparent);
    QPainter own(&natural);
    picture.paint(own, QRectF(0, 0, 100, 100));
    own.end();
    // Images compare equal only in the same format, so the picture's own image is converted to the
    // canvas's.
    EXPECT_EQ(natural, picture.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(WmfPlayer, DrawsShiftJisTextInTheIpaFont)
{
    QStringEncoder sjis("Shift_JIS");
    const QByteArray face = sjis.encode(QStringLiteral("ＭＳ ゴシック"));
    const QByteArray text = sjis.encode(QStringLiteral("日本"));
    Bytes font;
    // A negative height asks for a character height of 40 units, here 40 pixels, without the
    // font's internal leading. The value 128 is the character set that marks both the face name
    // and the text as Shift-JIS.
    font.i16(-40).i16(0).i16(0).i16(0).i16(400).u8(0).u8(0).u8(0).u8(128).u8(0).u8(0).u8(0).u8(0);
    // The face name field is filled up to 32 bytes with zeros. This name takes 13 bytes in
    // Shift-JIS, so 19 zeros follow.
    font.raw(face + QByteArray(32 - face.size(), '\0'));
    Bytes out;
    // The length counts bytes, not characters: two characters make 4. The padding keeps the
    // coordinates after the text on a word boundary, should the text ever have an odd length.
    out.u16(static_cast<unsigned>(text.size())).raw(text).pad(2).i16(10).i16(10);
    Wmf wmf = hundred();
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
    // Qt places text by its baseline while the metafile gives the top of the text, so the ascent
    // is added to y.
    painter.drawText(QPointF(10, 10 + QFontMetricsF(ipa).ascent()), QStringLiteral("日本"));
    painter.end();

    int inked = 0, differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            inked += qAlpha(drawn.pixel(x, y)) > 128;
            differing += std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 64;
        }
    EXPECT_GT(inked, 300);
    // Allows edges to differ: a pixel counts only when its alpha is off by more than 64, and fewer
    // than one in twenty of the inked pixels may do so. With 600 inked pixels, 29 may differ. The
    // check on inked before it makes sure that text was drawn at all.
    EXPECT_LT(differing, inked / 20);
}

TEST(WmfPlayer, DamagedMetafileKeepsWhatCameBefore)
{
    QByteArray cut = box(hundred().nullPen().solidBrush(R).rectangle(0, 0, 100, 100).rectangle(0, 0, 5, 5));
    // The end record takes 6 bytes, so the other 4 come off the second rectangle's 14.
    cut.chop(10); // into the second rectangle; the end record is gone too
    QString warning;
    const pictures::Picture partial = load(cut, &warning);
    ASSERT_FALSE(partial.isEmpty());
    EXPECT_EQ(partial.image().pixel(50, 50), R);
    // The error string also carries a warning when the picture loads, so a message alone does not
    // mean failure; isEmpty() tells the two apart.
    EXPECT_FALSE(warning.isEmpty());

    QByteArray badHeader = box(hundred());
    // The placeable header takes 22 bytes and the type word 2 more, so this is the low byte of the
    // header size.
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
    // The division gives 419, so 619 fills of 10,000 pixels are recorded, 6.19 million in all. The
    // total must stay above the player's allowance, or the green square would be reached and the
    // test would fail.
    for (int i = 0; i < 200 + 4 * 1024 * 1024 / 10000; ++i)
        wmf.rectangle(0, 0, 100, 100);
    wmf.solidBrush(G).rectangle(0, 0, 10, 10);
    const QImage image = load(box(wmf)).image();
    EXPECT_EQ(image.pixel(50, 50), R);
    // Red here shows that playing stopped before the green square, while the fills already painted
    // were kept.
    EXPECT_EQ(image.pixel(5, 5), R);
}

TEST(WmfPlayer, ManyClipCutOutsDoNotStallTheLoad)
{
    // Twenty thousand small cut-outs, then a fill: the load must end (a clip
    // kept as a vector path took seconds per thousand cut-outs); the growing
    // clip counts against the painting allowance, which ends the playing.
    Wmf wmf;
    wmf.record(kWmfSetWindowOrg, { 0, 0 }).record(kWmfSetWindowExt, { 1000, 1000 });
    for (int i = 0; i < 20000; ++i) {
        // Lays the cut-outs on a grid of 100 columns by 200 rows, each 7 x 3 in a cell of 10 x 5,
        // so none overlap and the clip keeps growing more complex. For i = 12345, x is 450 and y
        // is 615.
        const int x = (i % 100) * 10, y = (i / 100) * 5 % 1000;
        wmf.record(kWmfExcludeClipRect, { y + 3, x + 7, y, x });
    }
    wmf.nullPen().solidBrush(R).rectangle(0, 0, 1000, 1000);
    const pictures::Picture picture = load(wmf.placeable(0, 0, 1000, 1000, 96));
    ASSERT_EQ(picture.sizePixels(), QSize(1000, 1000));
    // Checks only that an image exists, not its colours, because playing may end before the final
    // fill.
    EXPECT_FALSE(picture.image().isNull());
}

TEST(WmfPlayer, DrawsTextInInstalledFamiliesWithoutFontMerging)
{
    // Faces as a metafile names them, each writing letters with 0x1F, which
    // no installed font has, between them (TextOut, then ExtTextOut with its
    // advances). A merging font engine keeps fontconfig's patterns of every
    // fallback family it tried for such a character, for every size and face
    // asked; the player must hand Qt only unmerged fonts of installed
    // families, each drawing characters it has or that no family has.
    QStringEncoder sjis("Shift_JIS");
    const QByteArray mincho = sjis.encode(QStringLiteral("ＭＳ 明朝"));
    const struct {
        const char* name;
        QByteArray face;
        int charset;
        // Each entry must stand for exactly one character of letters, since the two are walked
        // with the same index. An entry may be two bytes long, as Japanese characters are in
        // Shift-JIS.
        QList<QByteArray> stored; // the letters as the metafile stores them
        QString letters; // as they are drawn
    } rows[] = {
        { "installed face", "DejaVu Serif", 0, { "I", "t", " ", "i", "s" }, QStringLiteral("It is") },
        { "face not installed", "Garamond", 0, { "I", "t", " ", "i", "s" }, QStringLiteral("It is") },
        { "another face not installed, default character set", "Arial", 1, { "I", "a", " ", "g" },
            QStringLiteral("Ia g") },
        { "Symbol, through its table", "Symbol", 2, { "I", "a", " ", "g" }, QStringLiteral("Ια γ") },
        { "a face for the Japanese character set", mincho, 128,
            { sjis.encode(QStringLiteral("ほ")), sjis.encode(QStringLiteral("し")),
                sjis.encode(QStringLiteral("日")) },
            QStringLiteral("ほし日") },
        { "Japanese in a Latin face", "DejaVu Sans", 1,
            { "A", sjis.encode(QStringLiteral("日")), "b", sjis.encode(QStringLiteral("本")) },
            QStringLiteral("A日b本") },
    };
    application();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The letters with 0x1F between them, as stored and as drawn.
        QByteArray bytes;
        QString expected;
        for (qsizetype i = 0; i < row.stored.size(); ++i) {
            // Puts the control character between letters but not at the ends: the 5 characters of
            // "It is" become 9.
            if (i) {
                bytes.append('\x1F');
                expected.append(QChar(0x1F));
            }
            bytes.append(row.stored[i]);
            expected.append(row.letters[i]);
        }
        Wmf wmf = hundred();
        wmf.font(-20, row.charset, row.face).record(kWmfSetBkMode, { 1 });
        wmf.textOut(5, 5, bytes).extTextOut(5, 50, bytes, 6);
        const pictures::Picture picture = load(box(wmf));
        ASSERT_FALSE(picture.isEmpty());
        // Stretched, so that the records are played onto the recorder.
        TextRecorder recorder;
        {
            // The inner scope ends the painter before the recorded items are read and before its
            // device goes away.
            QPainter painter(&recorder);
            picture.paint(painter, QRectF(0, 0, 200, 200));
        }
        // Without any items the loop below would check nothing about fonts.
        ASSERT_FALSE(recorder.items.empty());
        QString drawn;
        for (const auto& item : recorder.items) {
            SCOPED_TRACE(item.text.toStdString());
            drawn += item.text;
            EXPECT_TRUE(item.font.styleStrategy() & QFont::NoFontMerging);
            EXPECT_TRUE(QFontDatabase::hasFamily(item.font.family())) << item.font.family().toStdString();
            const QFontMetricsF metrics(item.font);
            for (const char32_t c : item.text.toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(c) || !anyFamilyHas(c))
                    << "U+" << std::hex << static_cast<unsigned>(c);
        }
        // Nothing lost: the text twice, the second time character by character.
        EXPECT_EQ(drawn, expected + expected);
    }
}

// Here the pixels must match exactly, with no tolerance as in the IPA Gothic test. For the face
// that is not installed, both sides ask Qt for the same missing name and so get the same
// substitute, whatever fonts the machine has.
TEST(WmfPlayer, TextThatItsFamilyHasDrawsAsQtDrawsIt)
{
    // Drawing without merging must not change what a family that has every
    // character draws: the same pixels as Qt's own text in that face.
    QStringEncoder sjis("Shift_JIS");
    const struct {
        const char* name;
        QByteArray face;
        int charset;
        QByteArray text;
        QString family;
        QString expected;
    } rows[] = {
        { "installed face", "DejaVu Serif", 0, "Night sky", QStringLiteral("DejaVu Serif"),
            QStringLiteral("Night sky") },
        { "face not installed: Qt's stand-in", "Garamond", 0, "Night sky", QStringLiteral("Garamond"),
            QStringLiteral("Night sky") },
        { "Japanese face", sjis.encode(QStringLiteral("ＭＳ 明朝")), 128, sjis.encode(QStringLiteral("星空")),
            QStringLiteral("IPAMincho"), QStringLiteral("星空") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Wmf wmf = hundred();
        wmf.font(-20, row.charset, row.face).record(kWmfSetBkMode, { 1 }).textOut(10, 10, row.text);
        const QImage drawn = load(box(wmf)).image().convertToFormat(QImage::Format_ARGB32);

        QImage expected(100, 100, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QFont font(row.family);
        // Matches the height of -20 given to the metafile font.
        font.setPixelSize(20);
        {
            QPainter painter(&expected);
            // Moves the origin to the metafile's text position, so that only the ascent remains to
            // be added below.
            painter.translate(10, 10);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), row.expected);
        }
        int inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                inked += qAlpha(drawn.pixel(x, y)) > 128;
        // Guards against two blank images passing as equal.
        EXPECT_GT(inked, 40);
        EXPECT_EQ(drawn, expected.convertToFormat(QImage::Format_ARGB32));
    }
}
