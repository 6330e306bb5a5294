// The running show for bench/show_cpu.sh: the program's show window with a
// tick hook installed.
//   show_window_bench ticks         writes "tick TIMER MICROSECONDS" for every
//                                   tick of both timers to standard error
//   show_window_bench full-repaint  repaints the whole window after every
//                                   tick, to compare with the partial repaint
// Standard error is fully buffered, so writing costs no system call per tick;
// the show's ending flushes it.

#include "desktop/Pointer.h"
#include "show/SCRSV1.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool ticks = argc == 2 && std::strcmp(argv[1], "ticks") == 0;
    const bool fullRepaint = argc == 2 && std::strcmp(argv[1], "full-repaint") == 0;
    if (!ticks && !fullRepaint) {
        std::fprintf(stderr, "usage: %s ticks|full-repaint\n", argv[0]);
        return 2;
    }
    int qtArgc = 1;
    char* qtArgv[] = { argv[0], nullptr };
    QApplication app(qtArgc, qtArgv);
    static char buffer[1 << 20];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);

    desktop::ShowCursor(false);
    show::SCRSV1 window;
    if (ticks)
        window.setTickHook([](int timer) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::fprintf(stderr, "tick %d %lld\n", timer,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
        });
    else
        window.setTickHook([&window](int) { window.update(); });
    window.Show();
    return QApplication::exec();
}
