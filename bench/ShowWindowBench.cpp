// The running show for bench/show_cpu.sh: the program's show window with a
// tick hook installed.
//   show_window_bench ticks         writes "tick TIMER MICROSECONDS WAITED"
//                                   for every tick of both timers to
//                                   standard error: the monotonic clock, and
//                                   the time the show's thread has waited for
//                                   a processor so far (the kernel's
//                                   schedstat, in microseconds; -1 where it
//                                   cannot be read); and "pass TIMER
//                                   MICROSECONDS FILE" before the tick whose
//                                   lane took a new picture
//   show_window_bench full-repaint  repaints the whole window after every
//                                   tick, to compare with the partial repaint
// Standard error is fully buffered, so writing costs no system call per tick;
// the show's ending flushes it. The process is set up as the program's is
// (its allocator's threshold for mapping blocks of their own among it).

#include "desktop/Pointer.h"
#include "process/ProcessSetup.h"
#include "show/SCRSV1.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The time the calling thread has waited on the run queue, in microseconds.
long long waitedUs()
{
    std::FILE* stat = std::fopen("/proc/thread-self/schedstat", "r");
    if (!stat)
        return -1;
    unsigned long long ranNs = 0, waitedNs = 0;
    const bool read = std::fscanf(stat, "%llu %llu", &ranNs, &waitedNs) == 2;
    std::fclose(stat);
    return read ? static_cast<long long>(waitedNs / 1000) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool ticks = argc == 2 && std::strcmp(argv[1], "ticks") == 0;
    const bool fullRepaint = argc == 2 && std::strcmp(argv[1], "full-repaint") == 0;
    if (!ticks && !fullRepaint) {
        std::fprintf(stderr, "usage: %s ticks|full-repaint\n", argv[0]);
        return 2;
    }
    process::prepareProcess();
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);
    static char buffer[1 << 20];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);

    desktop::ShowCursor(false);
    show::SCRSV1 window;
    std::string shown[2];
    if (ticks)
        window.setTickHook([&window, &shown](int timer) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            const auto us
                = static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
            const show::Stage& stage = window.stage();
            const std::string& file = (timer == 1 ? stage.picdisplay : stage.picdisplay2).picture.file;
            std::string& last = shown[timer == 1 ? 0 : 1];
            if (file != last) {
                last = file;
                std::fprintf(stderr, "pass %d %lld %s\n", timer, us, file.c_str());
            }
            std::fprintf(stderr, "tick %d %lld %lld\n", timer, us, waitedUs());
        });
    else
        window.setTickHook([&window](int) { window.update(); });
    window.Show();
    return QApplication::exec();
}
