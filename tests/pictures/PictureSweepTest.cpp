// The shared corpus of real pictures made by others: every good file loads
// with its header's size and, for bitmaps, icons and cursors, the pixels
// ImageMagick decodes; every bad file gives the empty picture and one line.
// Skipped where the corpus is absent (failed under CI, support/TestData.h),
// and the pixels left unchecked where ImageMagick is. The suite runs as a
// CTest entry of its own, picture_corpus_test.
//
// The reference may refuse a file that Windows shows. A bitmap's length
// field plays no part in its picture (Windows reads past a wrong one, and so
// do we), so ImageMagick always gets a copy whose length field is the
// file's size: whether an ImageMagick update refuses a wrong length, as
// Debian 12's later ones do, then decides nothing. A file it refuses for
// any other reason is held against a second reference, Qt's reader, and
// where that cannot read it either, the test says so.

#include "pictures/Picture.h"
#include "pictures/PictureCache.h"
#include "pictures/PictureFixtures.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace picture_test;

namespace {

bool isMetafile(const QString& name)
{
    return name.endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive);
}

// How a file's pixels are held against ImageMagick's, where the two differ
// and we looked at both.
enum class Oracle { Exact, RgbOnly, OpaqueOnly, WithinOne, TopBits231, Other };
struct Difference {
    Oracle oracle;
    const char* other = nullptr; // Oracle::Other: the corpus file ImageMagick reads right
};
const std::map<QString, Difference> kDifferences = {
    // A 40-byte header has no alpha; ImageMagick takes the fourth byte as
    // alpha, a Windows 3.1 display ignores it.
    { QStringLiteral("clipboard.dib"), { Oracle::RgbOnly } },
    // Pixels the runs never reach: ImageMagick paints palette colour 0,
    // we leave them transparent.
    { QStringLiteral("pal4rletrns.bmp"), { Oracle::OpaqueOnly } },
    // ImageMagick misreads the OS/2 2.x header; the picture is the suite's pal8.
    { QStringLiteral("pal8os2v2.bmp"), { Oracle::Other, "pal8.bmp" } },
    // ImageMagick cannot read the 56-byte header; the same picture in 5-5-5.
    { QStringLiteral("V3_R5_G6_B5.bmp"), { Oracle::Other, "Info_X1_R5_G5_B5.bmp" } },
    // 2-3-1 bit fields: ImageMagick shifts without widening (3 becomes 192,
    // not 255); the channel values agree in their top bits.
    { QStringLiteral("rgb16-231.bmp"), { Oracle::TopBits231 } },
    // 11-11-10 bit fields: ImageMagick rounds the largest value to 254.
    { QStringLiteral("rgb32-111110.bmp"), { Oracle::WithinOne } },
};

bool samePixel(QRgb ours, QRgb theirs, Oracle oracle)
{
    switch (oracle) {
    case Oracle::RgbOnly:
        return (ours & 0xFFFFFF) == (theirs & 0xFFFFFF);
    case Oracle::OpaqueOnly:
        return qAlpha(ours) == 0 || ours == theirs;
    case Oracle::WithinOne:
        return std::abs(qRed(ours) - qRed(theirs)) <= 1 && std::abs(qGreen(ours) - qGreen(theirs)) <= 1
            && std::abs(qBlue(ours) - qBlue(theirs)) <= 1 && qAlpha(ours) == qAlpha(theirs);
    case Oracle::TopBits231:
        return qRed(ours) >> 6 == qRed(theirs) >> 6 && qGreen(ours) >> 5 == qGreen(theirs) >> 5
            && qBlue(ours) >> 7 == qBlue(theirs) >> 7;
    default:
        // Fully transparent pixels are equal whatever colour they carry.
        return ours == theirs || (qAlpha(ours) == 0 && qAlpha(theirs) == 0);
    }
}

// The file's bytes with a bitmap's length field (the little-endian word at
// offset 2 after "BM") set to the file's size; other files as they are.
QByteArray withTrueLength(QByteArray bytes)
{
    if (bytes.size() >= 6 && bytes.startsWith("BM")) {
        const auto size = static_cast<quint32>(bytes.size());
        for (int i = 0; i < 4; ++i)
            bytes[2 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// ImageMagick's decoding of each image in the file (an icon gives several);
// none where it refuses the file.
QList<QImage> imageMagick(const QString& convert, const QString& path)
{
    QTemporaryDir out;
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    // The copy keeps the name's extension: ImageMagick reads a .dib or .ico by it.
    const QString copy = out.filePath(QStringLiteral("source.") + QFileInfo(path).suffix());
    QFile target(copy);
    if (!target.open(QIODevice::WriteOnly) || target.write(withTrueLength(source.readAll())) < 0)
        return {};
    target.close();
    QProcess::execute(convert, { copy, out.filePath(QStringLiteral("frame-%d.png")) });
    QList<QImage> frames;
    for (const QString& name :
        QDir(out.path()).entryList({ QStringLiteral("frame-*.png") }, QDir::Files, QDir::Name))
        frames.append(QImage(out.filePath(name)).convertToFormat(QImage::Format_ARGB32));
    return frames;
}

// The second reference, for a file that ImageMagick refuses: Qt's reader,
// which picks the format from the content.
QList<QImage> qtReader(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QList<QImage> frames;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        frames.append(frame.convertToFormat(QImage::Format_ARGB32));
        if (!reader.jumpToNextImage())
            break;
    }
    return frames;
}

int differingPixels(const QImage& ours, const QImage& theirs, Oracle oracle)
{
    if (ours.size() != theirs.size())
        return -1;
    int count = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            count += !samePixel(ours.pixel(x, y), theirs.pixel(x, y), oracle);
    return count;
}

// Box sizes in twips from the placeable headers: frame x 1440 / inch.
const std::map<QString, QSize> kMetafileTwips = {
    { QStringLiteral("2doorvan.wmf"), { 4771, 1733 } }, // 1905 x 692 at 575
    { QStringLiteral("Eg.wmf"), { 9000, 4493 } }, // at 1440
    { QStringLiteral("arrow01.wmf"), { 2540, 2372 } }, // 1764 x 1647 at 1000
    { QStringLiteral("cell.wmf"), { 15827, 12261 } }, // 9947 x 7706 at 905
    { QStringLiteral("dash-dot.wmf"), { 2400, 2400 } }, // 2000 at 1200
    { QStringLiteral("drawing.wmf"), { 1643, 1643 } }, // 1369 at 1200
    { QStringLiteral("ellipse.wmf"), { 1440, 1440 } }, // 1200 at 1200
    { QStringLiteral("empty.wmf"), { 1499, 1499 } }, // 1249 at 1200
    { QStringLiteral("fjftest.wmf"), { 11906, 16838 } }, // 8268 x 11693 at 1000
    { QStringLiteral("formula1.wmf"), { 3330, 615 } }, // 222 x 41 at 96
    { QStringLiteral("fulltest.wmf"), { 15840, 12240 } }, // 27940 x 21590 at 2540
    { QStringLiteral("pie.wmf"), { 2880, 2880 } }, // 2400 at 1200
    { QStringLiteral("polyline.wmf"), { 1440, 1440 } }, // 1200 at 1200
    { QStringLiteral("rect.wmf"), { 1440, 1440 } }, // 1200 at 1200
    { QStringLiteral("sample.wmf"), { 4537, 4072 } }, // 3151 x 2828 at 1000
    // Plain: window extent 4800 x 1792 shrunk into 640 x 480 pixels.
    { QStringLiteral("p0000001.wmf"), { 9600, 3584 } },
};

} // namespace

TEST(PictureCorpus, GoodFilesLoadWithTheirHeadersSize)
{
    const auto folder = support::sharedTestData("pictures/good");
    if (!folder)
        return; // skipped, or failed under CI
    const QDir good(*folder);
    application();
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    const QFileInfoList files = good.entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& file : files) {
        SCOPED_TRACE(file.fileName().toStdString());
        const pictures::Picture picture = pictures::loadPicture(file.filePath());
        ASSERT_FALSE(picture.isEmpty());
        if (isMetafile(file.fileName())) {
            const auto size = kMetafileTwips.find(file.fileName());
            if (size != kMetafileTwips.end()) {
                EXPECT_EQ(picture.sizeTwips(), size->second);
            }
            EXPECT_FALSE(picture.image().isNull());
            continue;
        }
        EXPECT_EQ(picture.sizeTwips(), picture.sizePixels() * 15);
        if (convert.isEmpty())
            continue;
        const auto known = kDifferences.find(file.fileName());
        const Difference difference
            = known == kDifferences.end() ? Difference { Oracle::Exact } : known->second;
        const QString oraclePath
            = difference.other ? good.filePath(QLatin1String(difference.other)) : file.filePath();
        const QImage ours = picture.image().convertToFormat(QImage::Format_ARGB32);
        QList<QImage> frames = imageMagick(convert, oraclePath);
        const char* reference = "ImageMagick's";
        if (frames.isEmpty()) {
            // Refused: a verdict of its own, and the second reference holds.
            frames = qtReader(oraclePath);
            reference = "Qt's reader's (ImageMagick refused the file)";
            if (frames.isEmpty()) {
                ADD_FAILURE() << "refused by ImageMagick and by Qt's reader: no reference";
                continue;
            }
        }
        int best = -1;
        for (const QImage& frame : frames) {
            const int count = differingPixels(ours, frame, difference.oracle);
            if (count >= 0 && (best < 0 || count < best))
                best = count;
        }
        EXPECT_EQ(best, 0) << "pixels differing from " << reference << " image of the same size";
    }
}

TEST(PictureCorpus, BadFilesGiveTheEmptyPictureAndOneLine)
{
    const auto folder = support::sharedTestData("pictures/bad");
    if (!folder)
        return; // skipped, or failed under CI
    const QDir bad(*folder);
    application();
    // Damage in fields that do not touch the pixels: an absurd resolution
    // and alpha masks in a header whose compression says masks are unused.
    // A Windows 3.1 display shows both, and so do we.
    const QStringList shown
        = { QStringLiteral("baddens1.bmp"), QStringLiteral("V5_A8_R8_G8_B8_Rgb_BadMask.bmp") };
    const QFileInfoList files = bad.entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QFileInfo& file : files) {
        SCOPED_TRACE(file.fileName().toStdString());
        testing::internal::CaptureStderr();
        const pictures::Picture picture = pictures::loadPicture(file.filePath());
        const std::string said = testing::internal::GetCapturedStderr();
        if (shown.contains(file.fileName())) {
            EXPECT_FALSE(picture.isEmpty());
            continue;
        }
        EXPECT_TRUE(picture.isEmpty());
        EXPECT_EQ(picture.sizeTwips(), QSize(0, 0));
        EXPECT_NE(said.find("TSUKIMI3: " + file.filePath().toStdString() + ": "), std::string::npos) << said;
    }
}

// Where a size is told ahead of the decode (the show places a box by it
// while the picture is still decoding), the load gives a picture of that
// size, or the empty picture where only the decode finds the damage (the
// box then keeps that size and shows its colour). Every good file has its
// size told but the plain metafile that only its drawing sizes; of the bad
// files, only those damaged past their headers are told and then fail.
TEST(PictureCorpus, SizeAheadOfTheDecodeIsTheLoadsSize)
{
    application();
    const QStringList sizedByTheirDrawing = { QStringLiteral("good/text.wmf") };
    const QStringList damagedPastTheirHeaders = {
        QStringLiteral("bad/badrle.bmp"), // a run past the end of a row
        QStringLiteral("bad/hopper_rle8_row_overflow.bmp"), // the same
        QStringLiteral("bad/imagemagick_invalid_run_length_issue_2321.bmp"), // runs cut short
        QStringLiteral("bad/pal8badindex.bmp"), // a pixel index beyond the palette
    };
    QStringList notTold, toldThenFailed;
    int told = 0;
    for (const char* kind : { "good", "bad" }) {
        const auto folder = support::sharedTestData(std::string("pictures/") + kind);
        if (!folder)
            return; // skipped, or failed under CI
        pictures::PictureCache::shared().clear();
        for (const QFileInfo& file : QDir(*folder).entryInfoList(QDir::Files, QDir::Name)) {
            const QString name = QLatin1String(kind) + QLatin1Char('/') + file.fileName();
            SCOPED_TRACE(name.toStdString());
            const std::optional<QSize> ahead = pictures::pictureSizeAhead(file.filePath());
            testing::internal::CaptureStderr();
            const pictures::Picture picture = pictures::loadPicture(file.filePath());
            testing::internal::GetCapturedStderr();
            if (!ahead) {
                if (!picture.isEmpty())
                    notTold.append(name);
                continue;
            }
            ++told;
            if (picture.isEmpty())
                toldThenFailed.append(name);
            else
                EXPECT_EQ(*ahead, picture.sizeTwips());
        }
    }
    EXPECT_EQ(notTold, sizedByTheirDrawing) << "files that load with no size told ahead";
    EXPECT_EQ(toldThenFailed, damagedPastTheirHeaders) << "files told a size that then fail to load";
    EXPECT_GT(told, 80) << "the corpus's bitmaps, icons, cursors and metafiles have their size told";
}
