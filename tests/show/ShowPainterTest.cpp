// The show's painting under the offscreen platform: the copies that make a
// frame, and the frame they paint, against the plain way of drawing it
// (the retained image, then each box in turn: its background colour, then
// its picture at its top-left corner, cut to the box).

#include "show/ShowPainter.h"

#include "show/PaintStages.h"
#include "units/Colour.h"
#include "units/Twips.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace {

using show::ShowPainter;

QRect pixelsOf(const show::Box& b)
{
    return units::twipsToPixels(b.L, b.T, b.W, b.H);
}

// Drawn the plain way, box after box.
QImage drawnBoxByBox(ShowPainter& pictures, const QImage& surface, const show::Stage& stage)
{
    QImage image = surface.copy();
    QPainter painter(&image);
    for (int i = 0; i < show::kLaneBoxCount; ++i) {
        const show::Box& b = show::box(stage, static_cast<show::LaneBox>(i));
        const QRect r = pixelsOf(b);
        if (r.isEmpty())
            continue;
        painter.fillRect(r, units::colourFromSystem(b.backColor));
        const pictures::Picture& picture = pictures.pictureOf(b.picture);
        if (picture.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(r);
        picture.paint(painter,
            QRectF(r.topLeft(),
                QSizeF(units::twipsToPixels(picture.sizeTwips().width()),
                    units::twipsToPixels(picture.sizeTwips().height()))));
        painter.restore();
    }
    return image;
}

QImage paintedByPainter(
    ShowPainter& painter, const QImage& start, const show::Stage& stage, const QRegion& dirty)
{
    QImage image = start.copy();
    QPainter p(&image);
    painter.paint(p, stage, dirty);
    return image;
}

class ShowPainting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rows = paintstages::rows(dir.path());
    }
    QTemporaryDir dir;
    std::vector<paintstages::Row> rows;
};

TEST_F(ShowPainting, PlanWritesEveryDirtyPixelOnceFromTheBoxOnTop)
{
    const QRect window(0, 0, paintstages::kWidth, paintstages::kHeight);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QRegion& dirty : { QRegion(window),
                 QRegion(QRect(10, 20, 130, 90)) + QRect(200, 100, 60, 120), QRegion(QRect(40, 40, 1, 1)) }) {
            std::vector<int> writes(std::size_t(window.width() * window.height()), 0);
            for (const ShowPainter::Copy& c : ShowPainter::plan(row.stage, dirty)) {
                const QRect target(c.to, c.from.size());
                ASSERT_TRUE(window.contains(target)) << "a copy outside the window";
                QRect sourceBox = target; // where the source stands in the window
                if (c.source != ShowPainter::kSurface)
                    sourceBox = pixelsOf(show::box(row.stage, static_cast<show::LaneBox>(c.source)));
                EXPECT_EQ(c.from.topLeft(),
                    c.to - (c.source == ShowPainter::kSurface ? QPoint() : sourceBox.topLeft()));
                for (int y = target.top(); y <= target.bottom(); ++y)
                    for (int x = target.left(); x <= target.right(); ++x) {
                        ++writes[std::size_t(y * window.width() + x)];
                        // The topmost box that covers the pixel, or the retained image.
                        int top = ShowPainter::kSurface;
                        for (int i = show::kLaneBoxCount - 1; i >= 0 && top == ShowPainter::kSurface; --i)
                            if (pixelsOf(show::box(row.stage, static_cast<show::LaneBox>(i))).contains(x, y))
                                top = i;
                        ASSERT_EQ(c.source, top) << "pixel " << x << "," << y;
                    }
            }
            for (int y = 0; y < window.height(); ++y)
                for (int x = 0; x < window.width(); ++x)
                    ASSERT_EQ(
                        writes[std::size_t(y * window.width() + x)], dirty.contains(QPoint(x, y)) ? 1 : 0)
                        << "pixel " << x << "," << y;
        }
    }
}

TEST_F(ShowPainting, FrameEqualsDrawingEachBoxInTurn)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ShowPainter painter;
        paintstages::prepareSurface(painter);
        const QImage surface = painter.surface().copy();
        const QImage expected = drawnBoxByBox(painter, surface, row.stage);
        const QImage frame = paintedByPainter(
            painter, QImage(surface.size(), QImage::Format_RGB32), row.stage, QRegion(surface.rect()));
        EXPECT_TRUE(frame == expected) << paintstages::firstDifference(frame, expected);
    }
}

// A tick moves boxes and changes looks; painting only the changed region over
// the previous frame gives the whole new frame.
TEST_F(ShowPainting, ChangedRegionRepaintsToTheWholeNewFrame)
{
    for (const auto& row : rows) {
        for (const auto& t : paintstages::ticks()) {
            SCOPED_TRACE(row.name + ", " + t.name);
            ShowPainter painter;
            paintstages::prepareSurface(painter);
            const QImage surface = painter.surface().copy();
            const QImage before = drawnBoxByBox(painter, surface, row.stage);
            show::Stage after = row.stage;
            t.change(after);
            const QRegion dirty
                = ShowPainter::changedRegion(show::laneBoxes(row.stage), after) & surface.rect();
            const QImage frame = paintedByPainter(painter, before, after, dirty);
            const QImage expected = drawnBoxByBox(painter, surface, after);
            EXPECT_TRUE(frame == expected) << paintstages::firstDifference(frame, expected);
        }
    }
}

QRegion fileBoxes(const show::Stage& stage)
{
    QRegion region;
    for (int i = 0; i < show::kLaneBoxCount; ++i) {
        const show::Box& b = show::box(stage, static_cast<show::LaneBox>(i));
        if (b.picture.source == show::PictureRef::Source::File)
            region += pixelsOf(b);
    }
    return region;
}

// A painter whose work the test does by hand, beside one that does it at
// once, over the same retained image.
struct ByHand {
    ByHand()
        : painter(std::make_unique<paintstages::HandWork>(work))
    {
        paintstages::prepareSurface(plain);
        paintstages::prepareSurface(painter);
        surface = plain.surface().copy();
    }
    // The whole frame of stage, painted before any work is done.
    QImage unready(const show::Stage& stage)
    {
        return paintedByPainter(
            painter, QImage(surface.size(), QImage::Format_RGB32), stage, QRegion(surface.rect()));
    }
    ShowPainter plain;
    std::shared_ptr<paintstages::HandWork::Shared> work = std::make_shared<paintstages::HandWork::Shared>();
    ShowPainter painter;
    QImage surface;
};

// While a box's picture is decoded and composed the box shows its colour;
// the first advance after the work gives the region to paint again, once,
// and painting it completes the frame.
TEST_F(ShowPainting, ABoxIsPaintedInItsColourUntilItsPictureIsMadeThenAgain)
{
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ByHand t;
        auto& [plain, work, painter, surface] = t;
        for (int i = 0; i < show::kLaneBoxCount; ++i) {
            const show::Box& b = show::box(row.stage, static_cast<show::LaneBox>(i));
            EXPECT_EQ(painter.pictureSize(b.picture), plain.pictureOf(b.picture).sizeTwips());
        }

        const QImage unready = t.unready(row.stage);
        const QImage inColour = drawnBoxByBox(plain, surface, paintstages::withoutFiles(row.stage));
        EXPECT_TRUE(unready == inColour) << paintstages::firstDifference(unready, inColour);
        EXPECT_TRUE(painter.advance(row.stage).isEmpty()) << "nothing is made before its decode";
        paintstages::finishDecodes(*work);
        EXPECT_TRUE(painter.advance(row.stage).isEmpty()) << "nothing is made before it is composed";
        paintstages::runJobs(*work);

        const QRegion again = painter.advance(row.stage) & surface.rect();
        EXPECT_TRUE((again - fileBoxes(row.stage)).isEmpty()) << "only the boxes of files";
        const QImage frame = paintedByPainter(painter, unready, row.stage, again);
        const QImage expected = drawnBoxByBox(plain, surface, row.stage);
        EXPECT_TRUE(frame == expected) << paintstages::firstDifference(frame, expected);
        EXPECT_TRUE(painter.advance(row.stage).isEmpty()) << "handed over once";
        EXPECT_TRUE(work->jobs.empty());
    }
}

// A picture that leaves its box before the box is made: its work ends
// unseen, and only the boxes that still show a picture painted unready are
// painted again.
TEST_F(ShowPainting, APictureThatLeavesBeforeItsBoxIsMadeIsNotPaintedAgain)
{
    const auto& row = rows.front();
    ByHand t;
    auto& [plain, work, painter, surface] = t;
    const QImage unready = t.unready(row.stage);
    paintstages::finishDecodes(*work);
    painter.advance(row.stage); // composing starts

    // The first lane begins a pass with the empty picture before its box is made.
    show::Stage after = row.stage;
    after.picdisplay.picture = show::PictureRef::empty();
    after.picdisplay.W = after.picdisplay.H = 0;
    painter.dropUnusedPictures(after);
    paintstages::runJobs(*work);
    const QRegion again = painter.advance(after) & surface.rect();
    EXPECT_EQ(again, QRegion(pixelsOf(after.picdisplay2)) & surface.rect());
    const QRegion dirty = ShowPainter::changedRegion(show::laneBoxes(row.stage), after) & surface.rect();
    const QImage frame = paintedByPainter(painter, unready, after, dirty + again);
    const QImage expected = drawnBoxByBox(plain, surface, after);
    EXPECT_TRUE(frame == expected) << paintstages::firstDifference(frame, expected);
    EXPECT_TRUE(painter.advance(after).isEmpty());
}

// The retained image at another size, as when its screen changes: what was
// drawn (the gradient) stays where it was, the area it did not have shows
// its colour; wider, taller, smaller, and one way each.
TEST(ShowSurface, ResizedKeepsWhatWasDrawnAndShowsItsColourWhereItGrew)
{
    const std::uint32_t colour = 0x00C08040; // 00BBGGRR
    for (const QSize size : { QSize(300, 100), QSize(100, 300), QSize(320, 240), QSize(120, 90) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        ShowPainter painter;
        painter.resetSurface(show::StageGeometry(200, 150), colour);
        painter.drawGradient(colour);
        const QImage before = painter.surface().copy();
        painter.resizeSurface(show::StageGeometry(size.width(), size.height()));
        const QImage after = painter.surface();
        ASSERT_EQ(after.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = before.rect().contains(x, y) ? before.pixel(x, y)
                                                                   : units::colourFromSystem(colour).rgb();
                ASSERT_EQ(after.pixel(x, y), expected) << "pixel " << x << "," << y;
            }
    }
}

// The show's own work: a plain bitmap's load gives its size and, once its
// decode on the pool has ended, the picture a load at once gives; a file
// whose size no header tells is loaded before the load returns.
TEST(ShowPainterWork, InBackgroundGivesTheSizeAndThenThePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string plain = paintstages::writeBitmap(dir.path(), "plain.bmp", 64, 48, 1);
    const std::string missing = QDir(dir.path()).filePath(QStringLiteral("missing.bmp")).toStdString();
    const auto work = ShowPainter::workInBackground();
    const ShowPainter::Work::Load load = work->load(plain);
    EXPECT_EQ(load.sizeTwips, QSize(64 * 15, 48 * 15));
    EXPECT_EQ(load.picture.get().image(), pictures::loadPicture(QString::fromStdString(plain)).image());

    testing::internal::CaptureStderr();
    const ShowPainter::Work::Load none = work->load(missing);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(none.sizeTwips, QSize(0, 0));
    EXPECT_EQ(none.picture.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

} // namespace

namespace {

// A 2 x 1 run-length bitmap of one red palette colour, with runs as given.
std::string writeRunLengthBitmap(const QString& folder, const char* name, const QByteArray& runs)
{
    QByteArray file("BM");
    const auto u16 = [&](unsigned v) { file.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    constexpr std::uint32_t kBits = 14 + 40 + 4;
    // File header: size, reserved, where the runs start.
    for (std::uint32_t v : { kBits + static_cast<std::uint32_t>(runs.size()), 0u, kBits })
        u32(v);
    // Info header: 2 x 1 pixels, one plane of 8 bits, RLE8, one colour; then
    // the colour, red as BGRX.
    u32(40);
    u32(2);
    u32(1);
    u16(1);
    u16(8);
    for (std::uint32_t v : { 1u, 0u, 0u, 0u, 1u, 0u, 0x00FF0000u })
        u32(v);
    file.append(runs);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    return path.toStdString();
}

} // namespace

// A picture whose size only its headers tell, in another format than plain
// bitmap pixels, has it told at once too; where its decode then fails on
// its pixels, its box keeps that size and shows its colour, as a plain
// bitmap's box does.
TEST(ShowPainterWork, InBackgroundKeepsTheToldSizeOfAPictureThatFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string runs = writeRunLengthBitmap(dir.path(), "runs.bmp", QByteArray("\x02\x00\x00\x01", 4));
    const std::string damaged
        = writeRunLengthBitmap(dir.path(), "damaged.bmp", QByteArray("\x03\x00\x00\x01", 4));
    const auto work = ShowPainter::workInBackground();
    const ShowPainter::Work::Load good = work->load(runs);
    EXPECT_EQ(good.sizeTwips, QSize(30, 15));
    EXPECT_EQ(good.picture.get().image().pixel(1, 0), qRgb(255, 0, 0));

    ShowPainter painter(ShowPainter::workInBackground());
    const show::PictureRef ref = show::PictureRef::fromFile(damaged);
    testing::internal::CaptureStderr();
    EXPECT_EQ(painter.pictureSize(ref), QSize(30, 15));
    const std::uint32_t colour = 0x00336699;
    const QImage box = painter.composeBox(paintstages::box(0, 0, 30, 15, ref, colour));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(painter.pictureOf(ref).isEmpty());
    ASSERT_FALSE(box.isNull());
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            ASSERT_EQ(box.pixel(x, y), units::colourFromSystem(colour).rgb()) << "pixel " << x << "," << y;
}
