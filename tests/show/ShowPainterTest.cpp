// The show's painting under the offscreen platform: the copies that make a
// frame, and the frame they paint, against the plain way of drawing it
// (the retained image, then each box in turn: its background colour, then
// its picture at its top-left corner, cut to the box).

#include "show/ShowPainter.h"

#include "show/PaintStages.h"
#include "units/Colour.h"
#include "units/Twips.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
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

} // namespace
