/* Reads the X server for the end-to-end tests and the start-up benchmark.
 *
 *   xprobe cursor              prints HIDDEN or VISIBLE; exit 0 when hidden
 *   xprobe pixel X Y           prints the root window's pixel as R G B
 *   xprobe shot FILE           writes the root window's pixels to FILE as a
 *                              binary PPM, in one request to the server
 *   xprobe frame TIMEOUT_MS X Y R G B [X Y R G B ...] -- PROGRAM ARGS...
 *                              runs PROGRAM and prints the seconds from its
 *                              exec until every listed root pixel has its
 *                              colour (within 2 per component); exit 1 on
 *                              timeout. The program keeps running; its pid
 *                              is printed on a second line.
 *   xprobe sync WINDOW [X Y]   waits (when X Y are given) until the server has
 *                              the pointer at X,Y, then sends the client that
 *                              owns WINDOW a _NET_WM_PING and waits for its
 *                              answer; exit 0 once answered, 1 when the window
 *                              is gone or no answer comes within 5 s.
 *
 * A client answers the ping once it has read every event that the server
 * sent it before. Qt drops a pointer move when the next one is already
 * waiting to be read; a move followed by "sync" reaches the program's
 * windows on its own. The answer does not say that the windows have handled
 * that input yet: Qt hands it to them after it has read what is waiting.
 * The wait for the pointer serves a server that takes its input from
 * elsewhere (Xwayland): the move has been sent to the clients once the
 * server has the pointer there.
 */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

static int cursorHidden(Display* d)
{
    XFixesCursorImage* ci = XFixesGetCursorImage(d);
    if (!ci)
        return 0;
    unsigned long opaque = 0;
    for (unsigned long i = 0; i < (unsigned long)ci->width * ci->height; ++i)
        if (ci->pixels[i] >> 24)
            ++opaque;
    XFree(ci);
    return opaque == 0;
}

static unsigned long pixelAt(Display* d, int x, int y)
{
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img)
        return 0;
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p;
}

static int writeShot(Display* d, const char* path)
{
    XWindowAttributes root;
    if (!XGetWindowAttributes(d, DefaultRootWindow(d), &root))
        return 1;
    XImage* img = XGetImage(
        d, DefaultRootWindow(d), 0, 0, (unsigned)root.width, (unsigned)root.height, AllPlanes, ZPixmap);
    FILE* f = img ? fopen(path, "wb") : NULL;
    if (!f) {
        if (img)
            XDestroyImage(img);
        return 1;
    }
    fprintf(f, "P6\n%d %d\n255\n", root.width, root.height);
    for (int y = 0; y < root.height; ++y)
        for (int x = 0; x < root.width; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            const unsigned char rgb[3]
                = { (unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p };
            fwrite(rgb, 1, 3, f);
        }
    XDestroyImage(img);
    return fclose(f) == 0 ? 0 : 1;
}

static int near(unsigned long p, int r, int g, int b)
{
    int pr = (int)((p >> 16) & 0xFF), pg = (int)((p >> 8) & 0xFF), pb = (int)(p & 0xFF);
    return abs(pr - r) <= 2 && abs(pg - g) <= 2 && abs(pb - b) <= 2;
}

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static int g_windowGone;

static int noteError(Display* d, XErrorEvent* e)
{
    (void)d;
    if (e->error_code == BadWindow)
        g_windowGone = 1;
    return 0;
}

/* Waits up to the deadline for an event; 0 when none came. */
static int nextEvent(Display* d, XEvent* event, double deadline)
{
    while (!XPending(d)) {
        double left = deadline - now();
        if (left <= 0)
            return 0;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(d), &fds);
        struct timeval tv = { 0, left < 0.05 ? (long)(left * 1e6) : 50000 };
        select(ConnectionNumber(d) + 1, &fds, NULL, NULL, &tv);
    }
    XNextEvent(d, event);
    return 1;
}

static int pointerAt(Display* d, int x, int y)
{
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask) && rx == x
        && ry == y;
}

static int syncStatus(Display* d, Window w, int pointer, int x, int y)
{
    const double deadline = now() + 5;
    while (pointer && !pointerAt(d, x, y)) {
        if (now() > deadline)
            return 1;
        usleep(5000);
    }
    XSetErrorHandler(noteError);
    /* The answer goes to the root window, to those who listen there for
     * changes of it (Qt) or of its children (the usual answer). */
    XSelectInput(d, DefaultRootWindow(d), StructureNotifyMask | SubstructureNotifyMask);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)ping;
    e.xclient.data.l[1] = (long)getpid();
    e.xclient.data.l[2] = (long)w;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    while (!g_windowGone && nextEvent(d, &e, deadline)) {
        if (e.type == DestroyNotify && e.xdestroywindow.window == w)
            return 1;
        if (e.type == ClientMessage && e.xclient.message_type == protocols
            && (Atom)e.xclient.data.l[0] == ping && e.xclient.data.l[1] == (long)getpid()
            && (Window)e.xclient.data.l[2] == w)
            return 0;
    }
    return 1;
}

int main(int argc, char** argv)
{
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "xprobe: cannot open display\n");
        return 2;
    }
    if (argc >= 2 && strcmp(argv[1], "cursor") == 0) {
        int hidden = cursorHidden(d);
        puts(hidden ? "HIDDEN" : "VISIBLE");
        return hidden ? 0 : 1;
    }
    if (argc == 4 && strcmp(argv[1], "pixel") == 0) {
        unsigned long p = pixelAt(d, atoi(argv[2]), atoi(argv[3]));
        printf("%lu %lu %lu\n", (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "shot") == 0)
        return writeShot(d, argv[2]);
    if (argc >= 4 && strcmp(argv[1], "frame") == 0) {
        int timeoutMs = atoi(argv[2]);
        int i = 3, n = 0;
        int pts[64][5];
        while (i < argc && strcmp(argv[i], "--") != 0 && n < 64) {
            if (i + 5 > argc)
                return 2;
            for (int k = 0; k < 5; ++k)
                pts[n][k] = atoi(argv[i + k]);
            ++n;
            i += 5;
        }
        if (i >= argc - 1)
            return 2;
        double start = now();
        pid_t pid = fork();
        if (pid == 0) {
            /* Not our stdout: whoever reads it must not wait for the program. */
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0)
                dup2(devnull, STDOUT_FILENO);
            execv(argv[i + 1], argv + i + 1);
            _exit(127);
        }
        for (;;) {
            int all = 1;
            for (int k = 0; k < n && all; ++k)
                all = near(pixelAt(d, pts[k][0], pts[k][1]), pts[k][2], pts[k][3], pts[k][4]);
            double t = now() - start;
            if (all) {
                printf("%.4f\n%d\n", t, (int)pid);
                return 0;
            }
            if (t * 1000 > timeoutMs) {
                printf("timeout\n%d\n", (int)pid);
                return 1;
            }
            usleep(1000);
        }
    }
    if ((argc == 3 || argc == 5) && strcmp(argv[1], "sync") == 0) {
        Window w = (Window)strtoul(argv[2], NULL, 0);
        return argc == 5 ? syncStatus(d, w, 1, atoi(argv[3]), atoi(argv[4])) : syncStatus(d, w, 0, 0, 0);
    }
    fprintf(stderr,
        "usage: xprobe cursor | pixel X Y | shot FILE | frame TIMEOUT_MS X Y R G B ... -- PROGRAM ARGS | "
        "sync WINDOW [X Y]\n");
    return 2;
}
