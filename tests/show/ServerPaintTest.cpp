// The show's painting on a real X server (a private Xvfb): the frames that
// the server draws from the pictures it holds are the frames that Qt paints
// from the same stage, first whole and then after each kind of tick.

#include "desktop/ServerPictures.h"
#include "show/PaintStages.h"
#include "show/ShowPainter.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using show::ShowPainter;

// A window drawn by the server, as the show window is.
class ServerWindow : public QWidget {
public:
    ServerWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_PaintOnScreen);
        setGeometry(0, 0, paintstages::kWidth, paintstages::kHeight);
        winId();
    }
    QPaintEngine* paintEngine() const override { return nullptr; }
    ShowPainter painter;
    show::Stage stage;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (painter.drawsOnServer())
            painter.paint(stage, event->region());
    }
};

QImage onScreen()
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, 0, 0, paintstages::kWidth, paintstages::kHeight)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage paintedByQt(const show::Stage& stage)
{
    ShowPainter painter;
    paintstages::prepareSurface(painter);
    QImage image(paintstages::kWidth, paintstages::kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    painter.paint(p, stage, QRegion(image.rect()));
    return image;
}

TEST(ServerPainting, FramesEqualQtsFramesOfTheSameStage)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& row : paintstages::rows(dir.path())) {
        SCOPED_TRACE(row.name);
        ServerWindow w;
        w.stage = row.stage;
        paintstages::prepareSurface(w.painter);
        auto server = desktop::ServerPictures::create(w);
        ASSERT_TRUE(server) << "the X server holds no pictures";
        w.painter.drawOnServer(std::move(server));
        w.painter.dropUnusedPictures(w.stage);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.painter.paint(w.stage, QRegion(w.rect()));
        QImage expected = paintedByQt(w.stage);
        QImage frame = onScreen();
        ASSERT_TRUE(frame == expected) << "first frame " << paintstages::firstDifference(frame, expected);
        for (const auto& t : paintstages::ticks()) {
            SCOPED_TRACE(t.name);
            const show::LaneBoxes before = show::laneBoxes(w.stage);
            t.change(w.stage);
            w.painter.paint(w.stage, ShowPainter::changedRegion(before, w.stage) & w.rect());
            w.painter.dropUnusedPictures(w.stage);
            expected = paintedByQt(w.stage);
            frame = onScreen();
            EXPECT_TRUE(frame == expected) << paintstages::firstDifference(frame, expected);
        }
    }
}

} // namespace
