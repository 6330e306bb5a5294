// What a new pass's load of a picture file costs the show's thread: the
// show's own work (ShowPainter::workInBackground) is asked for the file as
// a pass asks for it, timed until it returns with the box's size; the
// decode it leaves to the pool is then waited for, untimed. Every file
// REPEAT (5) times, with the picture cache emptied before each; prints the
// median and the longest of the times, and the size told.
//   pass_load_bench FILE...
// Run it under QT_QPA_PLATFORM=offscreen; build it against an earlier tree
// to compare.

#include "pictures/PictureCache.h"
#include "show/ShowPainter.h"

#include <QApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    const QApplication app(qtArgc, qtArgv);
    const char* repeat = std::getenv("REPEAT");
    const int times = repeat ? std::max(1, std::atoi(repeat)) : 5;
    const auto work = show::ShowPainter::workInBackground();
    for (int i = 1; i < argc; ++i) {
        std::vector<double> ms;
        QSize told;
        for (int r = 0; r < times; ++r) {
            pictures::PictureCache::shared().clear();
            const auto start = std::chrono::steady_clock::now();
            const show::ShowPainter::Work::Load load = work->load(argv[i]);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            told = load.sizeTwips;
            load.picture.wait();
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s: %d x %d twips, show thread median %.2f ms, longest %.2f ms\n", argv[i], told.width(),
            told.height(), ms[ms.size() / 2], ms.back());
    }
    return 0;
}
