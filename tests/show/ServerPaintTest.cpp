// The show's painting on a real X server (a private Xvfb): the frames that
// the server draws from the pictures it holds are the frames that Qt paints
// from the same stage, first whole and then after each kind of tick. The
// suite runs twice: on an unscaled screen, and with QT_SCALE_FACTOR=2, where
// every frame is the unscaled one with each pixel repeated twice each way.

#include "desktop/ServerPictures.h"
#include "show/PaintStages.h"
#include "show/ShowPainter.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

using show::ShowPainter;

// A window drawn by the server, as the show window is.
class ServerWindow : public QWidget {
public:
    explicit ServerWindow(std::unique_ptr<ShowPainter::Work> work = ShowPainter::workAtOnce())
        : painter(std::move(work))
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAttribute(Qt::WA_PaintOnScreen);
        setGeometry(0, 0, paintstages::kWidth, paintstages::kHeight);
        winId();
    }
    QPaintEngine* paintEngine() const override { return nullptr; }
    // Shows the stage, drawn by the server; false where the server holds no
    // pictures or the window does not appear.
    bool start(const show::Stage& shown)
    {
        stage = shown;
        paintstages::prepareSurface(painter, devicePixelRatioF());
        auto server = desktop::ServerPictures::create(*this);
        if (!server)
            return false;
        painter.drawOnServer(std::move(server));
        show();
        return QTest::qWaitForWindowExposed(this);
    }
    ShowPainter painter;
    show::Stage stage;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (painter.drawsOnServer())
            painter.paint(stage, event->region());
    }
};

// The screen's device-pixel ratio, a whole number in these tests.
int screenRatio()
{
    return static_cast<int>(QGuiApplication::primaryScreen()->devicePixelRatio());
}

// The window's area on the screen, in device pixels.
QImage onScreen()
{
    QImage frame = QGuiApplication::primaryScreen()
                       ->grabWindow(0, 0, 0, paintstages::kWidth, paintstages::kHeight)
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    frame.setDevicePixelRatio(1);
    return frame;
}

// This process's connections to an X server: its sockets whose peer is an
// X server's socket.
int xConnections()
{
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_un peer {};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX
            || length <= offsetof(sockaddr_un, sun_path))
            continue;
        // Abstract names start with a NUL; a path ends with one.
        const std::string_view name(peer.sun_path, length - offsetof(sockaddr_un, sun_path));
        if (name.find("/.X11-unix/X") != std::string_view::npos)
            ++count;
    }
    return count;
}

// The frame Qt paints of stage unscaled, with each pixel repeated as the
// screen's ratio asks.
QImage paintedByQt(const show::Stage& stage)
{
    ShowPainter painter;
    paintstages::prepareSurface(painter);
    QImage image(paintstages::kWidth, paintstages::kHeight, QImage::Format_RGB32);
    {
        QPainter p(&image);
        painter.paint(p, stage, QRegion(image.rect()));
    }
    const int ratio = screenRatio();
    return ratio == 1 ? image
                      : image.scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Where the screen is scaled, a metafile is drawn at the device's
// resolution, not as its unscaled drawing enlarged: its boxes are left out
// of the comparison there (in both frames), and bitmaps and icons compared
// pixel for pixel.
void leaveOutMetafiles(const show::Stage& stage, QImage& frame, QImage& expected)
{
    const int ratio = screenRatio();
    if (ratio == 1)
        return;
    const show::StageGeometry geometry(paintstages::kWidth, paintstages::kHeight, ratio);
    for (int i = 0; i < show::kLaneBoxCount; ++i) {
        const show::Box& b = show::box(stage, static_cast<show::LaneBox>(i));
        if (!QString::fromStdString(b.picture.file).endsWith(QLatin1String(".wmf"), Qt::CaseInsensitive))
            continue;
        const show::PixelRect r = geometry.deviceBox(b);
        for (QImage* image : { &frame, &expected }) {
            QPainter p(image);
            p.fillRect(QRect(r.x, r.y, r.width, r.height), Qt::black);
        }
    }
}

bool sameFrame(const show::Stage& stage, QImage frame, QImage expected, std::string* difference)
{
    leaveOutMetafiles(stage, frame, expected);
    *difference = paintstages::firstDifference(frame, expected);
    return frame == expected;
}

TEST(ServerPainting, FramesEqualQtsFramesOfTheSameStage)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The scaled run is scaled.
    if (const QByteArray factor = qgetenv("QT_SCALE_FACTOR"); !factor.isEmpty()) {
        ASSERT_EQ(screenRatio(), factor.toInt());
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& row : paintstages::rows(dir.path())) {
        SCOPED_TRACE(row.name);
        ServerWindow w;
        ASSERT_TRUE(w.start(row.stage)) << "no window drawn by the X server";
        w.painter.dropUnusedPictures(w.stage);
        w.painter.paint(w.stage, QRegion(w.rect()));
        std::string difference;
        ASSERT_TRUE(sameFrame(w.stage, onScreen(), paintedByQt(w.stage), &difference))
            << "first frame " << difference;
        for (const auto& t : paintstages::ticks()) {
            SCOPED_TRACE(t.name);
            const show::LaneBoxes before = show::laneBoxes(w.stage);
            t.change(w.stage);
            w.painter.paint(w.stage, ShowPainter::changedRegion(before, w.stage) & w.rect());
            w.painter.dropUnusedPictures(w.stage);
            EXPECT_TRUE(sameFrame(w.stage, onScreen(), paintedByQt(w.stage), &difference)) << difference;
        }
    }
}

// The retained image that the server paints from the surface's colour and
// bands is the image Qt makes of them: a colour whose three components
// differ, with the gradient and without, and bands that end between pixels.
TEST(ServerPainting, SurfaceEqualsQtsSurface)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    struct Case {
        const char* name;
        std::uint32_t colour; // 00BBGGRR
        bool gradient;
    };
    const Case cases[] = {
        { "orange, graded", 0x3080F0, true },
        { "orange, plain", 0x3080F0, false },
        { "dark blue, graded (components stop at 1 and 2)", 0x400201, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto prepare = [&](ShowPainter& painter, int ratio) {
            painter.resetSurface(
                show::StageGeometry(paintstages::kWidth, paintstages::kHeight, ratio), c.colour);
            if (c.gradient)
                painter.drawGradient(c.colour);
        };
        const int ratio = screenRatio();
        ShowPainter byQt;
        prepare(byQt, 1);
        QImage expected = byQt.surface().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), QSize(paintstages::kWidth, paintstages::kHeight));
        expected = expected.scaled(expected.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);

        ServerWindow w;
        // No box on the stage: every pixel is the surface's.
        for (show::Box* b : { &w.stage.picdisplay, &w.stage.picdisplay2, &w.stage.pic1, &w.stage.pic2,
                 &w.stage.pic3, &w.stage.pic4, &w.stage.picfocus })
            *b = show::Box {};
        prepare(w.painter, ratio);
        auto server = desktop::ServerPictures::create(w);
        ASSERT_TRUE(server) << "the X server holds no pictures";
        w.painter.drawOnServer(std::move(server));
        EXPECT_TRUE(w.painter.surface().isNull()) << "an image of the surface was made for the server";
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.painter.paint(w.stage, QRegion(w.rect()));
        const QImage frame = onScreen();
        EXPECT_TRUE(frame == expected) << paintstages::firstDifference(frame, expected);
    }
}

// The connection that carries the uploads aside is opened by the first of
// them, not when the window's server pictures are made (its round trips
// would come before the window is shown), it is opened once, and it closes
// with them; a picture sent on it is held by the server for the window.
TEST(ServerPainting, UploadConnectionOpensWithTheFirstUploadAside)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ServerWindow w;
    const int before = xConnections();
    ASSERT_GE(before, 1) << "the window's own connection was not found";
    auto server = desktop::ServerPictures::create(w);
    ASSERT_TRUE(server) << "the X server holds no pictures";
    EXPECT_EQ(xConnections(), before) << "a connection was opened before any upload";

    QImage green(8, 4, QImage::Format_RGB32);
    green.fill(qRgb(10, 200, 30));
    QImage red(8, 4, QImage::Format_RGB32);
    red.fill(qRgb(220, 20, 40));
    const desktop::ServerPictures::Id first = server->uploadAside(green);
    const desktop::ServerPictures::Id second = server->uploadAside(red);
    EXPECT_EQ(xConnections(), before + 1);
    ASSERT_NE(first, 0U);
    ASSERT_NE(second, 0U);

    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    server->copy(first, QRect(0, 0, 8, 4), QPoint(0, 0));
    server->copy(second, QRect(0, 0, 8, 4), QPoint(8, 0));
    server->flush();
    const QImage frame = onScreen();
    EXPECT_EQ(frame.pixel(3, 2), qRgb(10, 200, 30));
    EXPECT_EQ(frame.pixel(11, 2), qRgb(220, 20, 40));

    server->release(first);
    server->release(second);
    server.reset();
    EXPECT_EQ(xConnections(), before) << "the upload connection outlived the server pictures";
}

// A box whose picture is still decoding is filled by the server in the
// box's colour; the work done, the region advance() gives is painted from
// the box the server holds.
TEST(ServerPainting, BoxesNotYetMadeAreFilledInTheirColour)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& row : paintstages::rows(dir.path())) {
        SCOPED_TRACE(row.name);
        auto work = std::make_shared<paintstages::HandWork::Shared>();
        ServerWindow w(std::make_unique<paintstages::HandWork>(work));
        ASSERT_TRUE(w.start(row.stage)) << "no window drawn by the X server";
        w.painter.paint(w.stage, QRegion(w.rect()));
        const show::Stage unready = paintstages::withoutFiles(w.stage);
        std::string difference;
        ASSERT_TRUE(sameFrame(unready, onScreen(), paintedByQt(unready), &difference))
            << "unready " << difference;
        paintstages::finishDecodes(*work);
        w.painter.advance(w.stage);
        paintstages::runJobs(*work); // composed and sent to the server on this thread
        w.painter.paint(w.stage, w.painter.advance(w.stage) & w.rect());
        EXPECT_TRUE(sameFrame(w.stage, onScreen(), paintedByQt(w.stage), &difference)) << difference;
    }
}

} // namespace
