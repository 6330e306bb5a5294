// What the show spends on the box of a 6000 x 4000 picture at 1920 x 1080
// (cut to the display's height less 100 twips: 6001 x 1075 pixels), on the
// thread that asks for it: composing the box (its colour, the picture over
// it) and sending the composed box to the X server, on the window's
// connection (what the show's thread spent before) and on the connection of
// the uploads from other threads, which returns once the server holds it.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/box_bench
// The upload is skipped where the platform is not X11.

#include "desktop/ServerPictures.h"
#include "pictures/Picture.h"
#include "show/ShowPainter.h"
#include "show/Stage.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The picture as a 24-bit BMP, written once for all runs.
const QString& largeBmp()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        for (int y = 0; y < kHeight; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < kWidth * 3; ++x)
                row[x] = static_cast<uchar>((x + y) & 0xFF);
        }
        QString file = QDir(dir.path()).filePath(QStringLiteral("large.bmp"));
        image.save(file, "BMP");
        return file;
    }();
    return path;
}

show::Box largeBox()
{
    return { 0, 0, kWidth * 15.0, 1080 * 15.0 - 100, show::PictureRef::fromFile(largeBmp().toStdString()),
        0x800000 };
}

void BM_ComposeLargeBox(benchmark::State& state)
{
    show::ShowPainter painter;
    const show::Box box = largeBox();
    painter.pictureOf(box.picture); // decoded before the runs
    for (auto _ : state)
        benchmark::DoNotOptimize(painter.composeBox(box));
}
BENCHMARK(BM_ComposeLargeBox)->Unit(benchmark::kMillisecond)->UseRealTime();

// upload: ServerPictures::upload or ServerPictures::uploadAside.
template <desktop::ServerPictures::Id (desktop::ServerPictures::*upload)(const QImage&)>
void BM_UploadLargeBox(benchmark::State& state)
{
    QWidget window;
    window.setAttribute(Qt::WA_PaintOnScreen);
    window.winId();
    auto server = desktop::ServerPictures::create(window);
    if (!server) {
        state.SkipWithError("the X server holds no pictures here");
        return;
    }
    show::ShowPainter painter;
    const QImage box = painter.composeBox(largeBox());
    for (auto _ : state) {
        const desktop::ServerPictures::Id id = (server.get()->*upload)(box);
        server->flush();
        state.PauseTiming();
        server->release(id);
        server->flush();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UploadLargeBox<&desktop::ServerPictures::upload>)
    ->Name("BM_UploadLargeBox")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_UploadLargeBox<&desktop::ServerPictures::uploadAside>)
    ->Name("BM_UploadLargeBoxAside")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
