// Loading by file name: the empty name, missing files, the format told by
// content, the standard-error line and the cache.

#include "pictures/Picture.h"
#include "pictures/PictureCache.h"
#include "pictures/PictureFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace picture_test;

namespace {

constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00;

QByteArray solidBmp(QRgb colour, int width = 2)
{
    const QByteArray head = infoHeader(width, 1, 8, 0, 1) + quads({ colour });
    return bmpFile(head + QByteArray(qsizetype { 4 } * ((width + 3) / 4), '\0'), head.size());
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

void setModified(const QString& path, long seconds)
{
    const struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

int complaintLines(const std::string& text)
{
    int lines = 0;
    for (std::size_t at = text.find("TSUKIMI3: "); at != std::string::npos;
         at = text.find("TSUKIMI3: ", at + 1))
        ++lines;
    return lines;
}

} // namespace

TEST(PictureLoader, EmptyNameAndMissingFile)
{
    application();
    testing::internal::CaptureStderr();
    const pictures::Picture none = pictures::loadPicture(QString());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.sizeTwips(), QSize(0, 0));

    const QString missing = QDir::temp().filePath(QStringLiteral("tsukimi3-no-such-picture.bmp"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(pictures::loadPicture(missing).isEmpty());
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(complaintLines(line), 1);
    EXPECT_NE(line.find(missing.toStdString()), std::string::npos);
}

TEST(PictureLoader, RefusesPipesAndFoldersWithoutWaiting)
{
    application();
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.bmp"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : { pipe, dir.path() }) {
        SCOPED_TRACE(path.toStdString());
        testing::internal::CaptureStderr();
        EXPECT_TRUE(pictures::loadPicture(path).isEmpty()); // opening the pipe would wait for a writer
        EXPECT_EQ(complaintLines(testing::internal::GetCapturedStderr()), 1);
    }
}

TEST(PictureLoader, TellsTheFormatByContentNotByName)
{
    application();
    QTemporaryDir dir;
    const QByteArray dib = infoHeader(2, 1, 8, 0, 1) + quads({ R }) + QByteArray(4, '\0');
    const struct {
        const char* name;
        QString file;
        QByteArray bytes;
    } rows[] = {
        { "bitmap with a file header named .DIB", QStringLiteral("a.DIB"), solidBmp(R) },
        { "DIB without a file header", QStringLiteral("b.dib"), dib },
        { "bitmap named .ico", QStringLiteral("c.ico"), solidBmp(R) },
        { "icon named .Bmp", QStringLiteral("d.Bmp"),
            iconFile({ infoHeader(1, 2, 1) + quads({ R, G }) + QByteArray(8, '\0') }) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const pictures::Picture picture = pictures::loadPicture(write(dir, row.file, row.bytes));
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_EQ(picture.image().pixel(0, 0), R);
    }
}

TEST(PictureLoader, UnchangedFileComesFromTheCache)
{
    application();
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("p.bmp"), solidBmp(R));
    setModified(path, 1000000000);
    const pictures::Picture first = pictures::loadPicture(path);
    const pictures::Picture again = pictures::loadPicture(path);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(again.image().constBits(), first.image().constBits()); // the same decoded pixels

    // Same size, new content and time: decoded afresh.
    write(dir, QStringLiteral("p.bmp"), solidBmp(G));
    setModified(path, 1000000001);
    EXPECT_EQ(pictures::loadPicture(path).image().pixel(0, 0), G);

    // A damaged file is not decoded again either, but each load says why.
    const QString bad = write(dir, QStringLiteral("bad.bmp"), QByteArray("BM and nothing"));
    for (int i = 0; i < 2; ++i) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(pictures::loadPicture(bad).isEmpty());
        EXPECT_EQ(complaintLines(testing::internal::GetCapturedStderr()), 1);
    }
}

namespace {

// A one-bit icon image of width x height pixels, all colour 0, opaque.
QByteArray iconImage(int width, int height)
{
    const qsizetype stride = ((width + 31) / 32) * 4;
    return infoHeader(width, 2 * height, 1) + quads({ R, G }) + QByteArray(2 * stride * height, '\0');
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(G);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "png"));
    return bytes;
}

// png with the data of its pixels' chunk overwritten: its structure holds,
// its pixels do not.
QByteArray withDamagedPixels(QByteArray png)
{
    const qsizetype data = png.indexOf("IDAT") + 4;
    EXPECT_GT(data, 8);
    for (qsizetype i = data; i < data + 8; ++i)
        png[i] = '\xA5';
    return png;
}

// png with its header's width and height set to width x height.
QByteArray withHeaderSize(QByteArray png, std::uint32_t width, std::uint32_t height)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}

// A plain metafile whose window extent, 800 x 600, comes after bytes of
// other records.
QByteArray extentAfter(qsizetype bytes)
{
    Wmf wmf;
    for (qsizetype at = 0; at < bytes; at += 8)
        wmf.record(kWmfSetBkMode, { 1 });
    return wmf.record(kWmfSetWindowExt, { 600, 800 }).solidBrush(R).rectangle(0, 0, 400, 300).plain();
}

} // namespace

// The size told ahead of the decode is the size the load gives, in every
// format, or the load fails on damage that only the decode finds; none is
// told where only the decode can tell the size, or where the headers
// already fail the file.
TEST(PictureLoader, SizeAheadOfTheDecodeIsTheLoadsSize)
{
    application();
    QTemporaryDir dir;
    pictures::PictureCache::shared().clear();
    const QByteArray rgb24 = infoHeader(3, 2, 24) + QByteArray(2 * 12, '\x40');
    const QByteArray fullPalette = infoHeader(5, 2, 1) + quads({ R, G }) + QByteArray(2 * 4, '\0');
    const QByteArray shortPalette = infoHeader(2, 1, 8, 0, 1) + quads({ R }) + QByteArray(4, '\0');
    const QByteArray badIndex = infoHeader(2, 1, 8, 0, 1) + quads({ R }) + QByteArray("\0\x01\0\0", 4);
    const QByteArray rle8 = infoHeader(2, 1, 8, 1, 1) + quads({ R }) + QByteArray("\x02\x00\x00\x01", 4);
    const QByteArray rlePastTheRow
        = infoHeader(2, 1, 8, 1, 1) + quads({ R }) + QByteArray("\x03\x00\x00\x01", 4);
    // 8 Mpixels need 64 KiB of runs at least; these are 2 bytes.
    const QByteArray rleFarTooShort
        = infoHeader(4096, 2048, 8, 1, 1) + quads({ R }) + QByteArray("\x00\x01", 2);
    const QByteArray rle4
        = infoHeader(3, 2, 4, 2, 2) + quads({ R, G }) + QByteArray("\x03\x01\x00\x00\x03\x10\x00\x01", 8);
    const QByteArray topDown = infoHeader(3, -4, 32) + QByteArray(4 * 12, '\x7f');
    const QByteArray rle8Icon = infoHeader(2, 2, 8, 1, 1) + quads({ R }) + QByteArray("\x02\x00\x00\x01", 4);
    const QByteArray maskless = infoHeader(1, 2, 1) + quads({ R, G }) + QByteArray(4, '\0');
    const QByteArray drawn = Wmf().solidBrush(R).rectangle(0, 0, 100, 50).plain();
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> ahead; // twips
        QSize loaded; // twips
    } rows[] = {
        { "24-bit bitmap", bmpFile(rgb24, 40), QSize(45, 30), QSize(45, 30) },
        { "1-bit bitmap with a full palette", bmpFile(fullPalette, 48), QSize(75, 30), QSize(75, 30) },
        { "top-down 32-bit bitmap", bmpFile(topDown, 40), QSize(45, 60), QSize(45, 60) },
        { "DIB without a file header", rgb24, QSize(45, 30), QSize(45, 30) },
        { "a palette that an index could fall outside", bmpFile(shortPalette, 44), QSize(30, 15),
            QSize(30, 15) },
        { "an index beyond the palette", bmpFile(badIndex, 44), QSize(30, 15), QSize(0, 0) },
        { "run-length pixels", bmpFile(rle8, 44), QSize(30, 15), QSize(30, 15) },
        { "4-bit run-length pixels", bmpFile(rle4, 48), QSize(45, 30), QSize(45, 30) },
        { "run-length DIB without a file header", rle8, QSize(30, 15), QSize(30, 15) },
        { "a run past the end of its row", bmpFile(rlePastTheRow, 44), QSize(30, 15), QSize(0, 0) },
        { "runs far too few for the size", bmpFile(rleFarTooShort, 44), std::nullopt, QSize(0, 0) },
        { "pixels cut short", bmpFile(rgb24.chopped(1), 40), std::nullopt, QSize(0, 0) },
        { "file cut short of its header's size", bmpFile(rgb24, 40).chopped(1), std::nullopt, QSize(0, 0) },
        { "pixel offset beyond the file", bmpFile(rgb24, 4000), std::nullopt, QSize(0, 0) },
        { "an icon", iconFile({ iconImage(1, 1) }), QSize(15, 15), QSize(15, 15) },
        { "a cursor", iconFile({ iconImage(3, 5) }, 2), QSize(45, 75), QSize(45, 75) },
        // Both 16 from 32 each way: the larger is the one decoded.
        { "the icon's image that the decode picks", iconFile({ iconImage(16, 16), iconImage(48, 48) }),
            QSize(720, 720), QSize(720, 720) },
        { "a run-length icon image", iconFile({ rle8Icon }), std::nullopt, QSize(0, 0) },
        { "an icon without its mask", iconFile({ maskless }), std::nullopt, QSize(0, 0) },
        { "an icon image outside the file", iconFile({ iconImage(1, 1) }).chopped(1), std::nullopt,
            QSize(0, 0) },
        { "a PNG icon image", iconFile({ png(20, 10) }), QSize(300, 150), QSize(300, 150) },
        { "a PNG icon image whose pixels are damaged", iconFile({ withDamagedPixels(png(20, 10)) }),
            QSize(300, 150), QSize(0, 0) },
        { "a PNG icon image of too many pixels", iconFile({ withHeaderSize(png(20, 10), 20000, 20000) }),
            std::nullopt, QSize(0, 0) },
        // 1000 x 333 at 1000 a inch: 1440 x 479.52 twips, rounded.
        { "a placeable metafile",
            Wmf().solidBrush(R).rectangle(0, 0, 1000, 333).placeable(0, 0, 1000, 333, 1000), QSize(1440, 480),
            QSize(1440, 480) },
        { "a placeable metafile with damaged records",
            Wmf().solidBrush(R).rectangle(0, 0, 10, 10).placeable(0, 0, 1000, 333, 1000).chopped(4),
            QSize(1440, 480), QSize(1440, 480) },
        { "a placeable metafile of absurd size", Wmf().placeable(0, 0, 30000, 30000, 1), std::nullopt,
            QSize(0, 0) },
        { "a placeable metafile without a size", Wmf().placeable(5, 5, 5, 80, 1000), std::nullopt,
            QSize(0, 0) },
        // 800 x 600 shrunk into 640 x 480.
        { "a plain metafile with a window extent", extentAfter(0), QSize(9600, 7200), QSize(9600, 7200) },
        { "a plain metafile's window extent after 64 KiB of records", extentAfter(64 << 10), std::nullopt,
            QSize(9600, 7200) },
        { "a plain metafile sized by its drawing", drawn, std::nullopt, QSize(1500, 750) },
        { "not a picture", QByteArray("BM and nothing"), std::nullopt, QSize(0, 0) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = write(dir, QString::fromLatin1(row.name) + QStringLiteral(".bmp"), row.bytes);
        EXPECT_EQ(pictures::pictureSizeAhead(path), row.ahead);
        testing::internal::CaptureStderr();
        EXPECT_EQ(pictures::loadPicture(path).sizeTwips(), row.loaded);
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(pictures::pictureSizeAhead(QString()), QSize(0, 0));
    EXPECT_EQ(pictures::pictureSizeAhead(dir.filePath(QStringLiteral("missing.bmp"))), std::nullopt);
    // Once loaded, the cache tells any picture's size.
    const QString cached = write(dir, QStringLiteral("cached.wmf"), drawn);
    EXPECT_EQ(pictures::pictureSizeAhead(cached), std::nullopt);
    EXPECT_EQ(pictures::loadPicture(cached).sizeTwips(), QSize(1500, 750));
    EXPECT_EQ(pictures::pictureSizeAhead(cached), QSize(1500, 750));
}

TEST(PictureCache, DropsTheLeastRecentlyUsedBeyondItsBudget)
{
    application();
    // Each 32 x 32 picture costs 4 KB of pixels; the budget holds two.
    pictures::PictureCache cache(2 * 4096 + 1024, 8);
    const pictures::FileStamp stamp { 1, 2, 3, 4 };
    const auto picture = [] {
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(Qt::red);
        return pictures::CachedPicture { pictures::Picture(image), QString() };
    };
    cache.insert(QStringLiteral("a"), stamp, picture());
    cache.insert(QStringLiteral("b"), stamp, picture());
    EXPECT_TRUE(cache.find(QStringLiteral("a"), stamp)); // a is now the most recent
    cache.insert(QStringLiteral("c"), stamp, picture());
    EXPECT_TRUE(cache.find(QStringLiteral("a"), stamp));
    EXPECT_FALSE(cache.find(QStringLiteral("b"), stamp));
    EXPECT_TRUE(cache.find(QStringLiteral("c"), stamp));
    // A changed stamp is a miss and drops the old entry.
    EXPECT_FALSE(cache.find(QStringLiteral("c"), pictures::FileStamp { 1, 2, 3, 5 }));
    EXPECT_FALSE(cache.find(QStringLiteral("c"), stamp));
}

TEST(PictureLoader, PreloadedPictureWaitsInTheCacheSilently)
{
    application();
    QTemporaryDir dir;
    const QString good = write(dir, QStringLiteral("next.bmp"), solidBmp(G));
    const QString bad = write(dir, QStringLiteral("next-bad.bmp"), QByteArray("BM and nothing"));
    auto& cache = pictures::PictureCache::shared();
    ASSERT_FALSE(cache.find(good, *pictures::stampOf(good)));
    testing::internal::CaptureStderr();
    pictures::preloadPicture(good);
    pictures::preloadPicture(bad);
    pictures::preloadPicture(QString());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const auto waiting = cache.find(good, *pictures::stampOf(good));
    ASSERT_TRUE(waiting);
    const pictures::Picture loaded = pictures::loadPicture(good);
    EXPECT_EQ(loaded.image().constBits(), waiting->picture.image().constBits()); // no second decode
    // The file that does not load is told when it is loaded.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(pictures::loadPicture(bad).isEmpty());
    EXPECT_EQ(complaintLines(testing::internal::GetCapturedStderr()), 1);
}

// A picture larger than the cache's whole budget, preloaded on another
// thread, is handed to the next load of the unchanged file as it was
// decoded (the same pixels, no second decode); after that it is gone, and
// a load decodes the file again.
TEST(PictureLoader, PreloadedPictureOverTheBudgetIsHandedOnOnce)
{
    application();
    QTemporaryDir dir;
    const QString path = write(dir, QStringLiteral("large.bmp"), solidBmp(R, 64));
    setModified(path, 1000000000);
    pictures::setPictureCacheBudget(16); // smaller than any picture
    std::thread preload([&] { pictures::preloadPicture(path); });
    preload.join();
    const pictures::Picture handed = pictures::loadPicture(path);
    ASSERT_FALSE(handed.isEmpty());
    EXPECT_EQ(handed.image().pixel(0, 0), R);
    // Nothing was kept beyond that one hand-over: the next load is a decode
    // of its own, with pixels of its own.
    const pictures::Picture again = pictures::loadPicture(path);
    ASSERT_FALSE(again.isEmpty());
    EXPECT_NE(again.image().constBits(), handed.image().constBits());

    // A file changed since its preload is decoded afresh, not handed on.
    pictures::preloadPicture(path);
    write(dir, QStringLiteral("large.bmp"), solidBmp(G, 64));
    setModified(path, 1000000001);
    EXPECT_EQ(pictures::loadPicture(path).image().pixel(0, 0), G);
    pictures::setPictureCacheBudget(pictures::PictureCache::kDefaultBudget);
}

// A load of a file that another thread is decoding gets the same picture.
TEST(PictureLoader, LoadWhilePreloadingOnAnotherThread)
{
    application();
    QTemporaryDir dir;
    std::vector<QString> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(write(dir, QStringLiteral("p%1.bmp").arg(i), solidBmp(i % 2 ? R : G, 256)));
    std::thread preload([&] {
        for (const QString& path : paths)
            pictures::preloadPicture(path);
    });
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pictures::loadPicture(paths[std::size_t(i)]).image().pixel(255, 0), i % 2 ? R : G) << i;
    preload.join();
}

TEST(PictureCache, ANewBudgetDropsWhatNoLongerFits)
{
    application();
    pictures::PictureCache cache(4 * 4096 + 1024, 8);
    const pictures::FileStamp stamp { 1, 2, 3, 4 };
    const auto picture = [] {
        QImage image(32, 32, QImage::Format_RGB32); // 4 KB of pixels
        image.fill(Qt::red);
        return pictures::CachedPicture { pictures::Picture(image), QString() };
    };
    for (const char* name : { "a", "b", "c" })
        cache.insert(QString::fromLatin1(name), stamp, picture());
    cache.setBudget(2 * 4096 + 1024); // room for the two most recent
    EXPECT_FALSE(cache.find(QStringLiteral("a"), stamp));
    EXPECT_TRUE(cache.find(QStringLiteral("b"), stamp));
    EXPECT_TRUE(cache.find(QStringLiteral("c"), stamp));
    cache.insert(QStringLiteral("d"), stamp, picture()); // b goes: c was found last
    EXPECT_FALSE(cache.find(QStringLiteral("b"), stamp));
    EXPECT_TRUE(cache.find(QStringLiteral("d"), stamp));
    cache.setBudget(0);
    EXPECT_FALSE(cache.find(QStringLiteral("c"), stamp));
    EXPECT_FALSE(cache.find(QStringLiteral("d"), stamp));
}
