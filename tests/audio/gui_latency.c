/* How long a program's GUI thread keeps its window waiting: pings the
 * window with _NET_WM_PING, one after another, for SECONDS or until SIGTERM,
 * and prints how many were answered and the slowest round trip. Qt answers a
 * ping from the GUI thread's event loop, so a round trip is at least as long
 * as anything that blocks that thread while the ping waits. The first ping
 * is answered but not timed: it only finds the program ready to answer.
 *
 *   gui_latency WINDOW SECONDS
 *
 * prints "pings N slowest MS at S" (S: seconds since the first ping) and
 * exits 0; 1 when a ping went unanswered for two seconds or the window went
 * away (Xlib's own error handler), 2 on bad arguments or no display.
 */
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static volatile sig_atomic_t g_stop;

static void stop(int sig)
{
    (void)sig;
    g_stop = 1;
}

static void unanswered(int sig)
{
    static const char text[] = "gui_latency: a ping unanswered for 2 s\n";
    const ssize_t written = write(2, text, sizeof text - 1);
    (void)sig;
    (void)written;
    _exit(1);
}

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    const Window w = (Window)strtoul(argv[1], NULL, 0);
    const double duration = atof(argv[2]);
    signal(SIGTERM, stop);
    signal(SIGALRM, unanswered);
    /* The answer goes to the root window (Qt sends it there). */
    XSelectInput(d, DefaultRootWindow(d), StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);

    const double first = seconds();
    double slowest = 0, slowestAt = 0;
    long pings = 0;
    while (!g_stop && seconds() - first < duration) {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = (long)ping;
        e.xclient.data.l[1] = pings + 1; /* tells this ping's answer from earlier ones */
        e.xclient.data.l[2] = (long)w;
        const double sent = seconds();
        alarm(2);
        XSendEvent(d, w, False, NoEventMask, &e);
        do
            XNextEvent(d, &e);
        while (!(e.type == ClientMessage && e.xclient.message_type == protocols
            && (Atom)e.xclient.data.l[0] == ping && e.xclient.data.l[1] == pings + 1));
        alarm(0);
        const double trip = seconds() - sent;
        if (pings > 0 && trip > slowest) {
            slowest = trip;
            slowestAt = sent - first;
        }
        ++pings;
        /* One ping at a time, 5 ms apart: the program is never flooded. */
        poll(NULL, 0, 5);
    }
    printf("pings %ld slowest %.1f at %.2f\n", pings, slowest * 1000, slowestAt);
    XCloseDisplay(d);
    return 0;
}
