// The settings dialog with long lists: 100,000 registered pictures and
// 100,000 music files. How long the dialog takes to open (reading the file,
// building the controls, the first paint), to remove half of one list
// (every other entry, the worst case for the selection, and one half in a
// block), and to write the file with ＯＫ.

#include "dialog/SCRSV2.h"
#include "files/FileStore.h"
#include "process/Terminate.h"

#include <QApplication>
#include <QImage>
#include <QItemSelection>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kEntries = 100000;

// A settings file with kEntries pictures (the first a real bitmap, so that
// the preview has something to load) and kEntries music files.
void writeLongSettings(const std::string& folder)
{
    const std::string first = folder + "/first.bmp";
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(QString::fromStdString(first), "BMP");
    std::string text = "[Screen Option]\r\nopDate=2026/12/21\r\nopBackColor=255\r\nopBackColor2=1\r\n"
                       "opSpeed=50\r\nopRandom=0\r\nopRmusic=1\r\n[Bmp Data]\r\n"
        + first + "\r\n";
    for (int i = 1; i < kEntries; ++i)
        text += "/home/user/写真/2026/旅行/IMG_" + std::to_string(100000 + i) + ".BMP\r\n";
    text += "[Midi Wave Data]\r\n";
    for (int i = 0; i < kEntries; ++i)
        text += "/home/user/音楽/曲_" + std::to_string(i) + (i % 2 ? ".mid" : ".wav") + "\r\n";
    std::string error;
    if (!files::writeFileAtomically(files::settingsFilePath(), text, error))
        std::abort();
}

std::unique_ptr<dialog::SCRSV2> openDialog()
{
    auto d = std::make_unique<dialog::SCRSV2>();
    d->Show();
    QApplication::processEvents();
    return d;
}

void BM_OpenWithLongLists(benchmark::State& state)
{
    for (auto _ : state) {
        auto d = openDialog();
        benchmark::DoNotOptimize(d->List2.count());
        state.PauseTiming();
        if (d->List1.count() != kEntries || d->List2.count() != kEntries)
            state.SkipWithError("the lists were not filled");
        d.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWithLongLists)->Unit(benchmark::kMillisecond)->Iterations(5);

// Selects half of List1: every other entry (50,000 ranges) or the first half.
void selectHalf(QListWidget& list, bool everyOther)
{
    QItemSelection half;
    if (everyOther) {
        for (int row = 0; row < list.count(); row += 2)
            half.select(list.model()->index(row, 0), list.model()->index(row, 0));
    } else {
        half.select(list.model()->index(0, 0), list.model()->index(list.count() / 2 - 1, 0));
    }
    list.selectionModel()->select(half, QItemSelectionModel::ClearAndSelect);
}

void BM_RemoveHalfOfPictures(benchmark::State& state)
{
    const bool everyOther = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = openDialog();
        selectHalf(d->List1, everyOther);
        state.ResumeTiming();
        d->Command4.click();
        QApplication::processEvents();
        state.PauseTiming();
        if (d->List1.count() != kEntries / 2)
            state.SkipWithError("half was not removed");
        d.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveHalfOfPictures)
    ->ArgName("every_other")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_OkWrites(benchmark::State& state)
{
    int ends = 0;
    process::setTerminateHook([&](int) { ++ends; });
    auto d = openDialog();
    for (auto _ : state)
        d->Command2.click();
    if (ends != static_cast<int>(state.iterations()))
        state.SkipWithError("ＯＫ did not write the file");
    process::setTerminateHook({});
}
BENCHMARK(BM_OkWrites)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // A private settings folder: the benchmark never touches the user's file.
    char folder[] = "/tmp/tsukimi3-dialog-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    writeLongSettings(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
