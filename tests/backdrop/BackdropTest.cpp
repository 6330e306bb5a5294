// The backdrop on a private Xvfb (on_xvfb.sh): what it shows is the show's
// retained image, pixel for pixel, on the stage's screen and the colour on
// the others; the input that meets it is handed over in order; and it goes
// whole. The choice of where it stands is a table on the environment.

#include "backdrop/Backdrop.h"

#include "show/ShowPainter.h"

#include <QImage>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

using show::EarlyInput;

struct Display {
    Display()
        : c(xcb_connect(nullptr, nullptr))
    { }
    ~Display() { xcb_disconnect(c); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    const xcb_screen_t& screen() const { return *xcb_setup_roots_iterator(xcb_get_setup(c)).data; }
    // The root window's pixels as the screen shows them, 0xRRGGBB.
    QImage shown() const
    {
        const xcb_screen_t& s = screen();
        xcb_get_image_reply_t* reply = xcb_get_image_reply(c,
            xcb_get_image(
                c, XCB_IMAGE_FORMAT_Z_PIXMAP, s.root, 0, 0, s.width_in_pixels, s.height_in_pixels, ~0u),
            nullptr);
        if (!reply)
            return {};
        const QImage image(
            xcb_get_image_data(reply), s.width_in_pixels, s.height_in_pixels, QImage::Format_RGB32);
        QImage copy = image.copy();
        std::free(reply);
        return copy;
    }
    int rootChildren() const
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen().root), nullptr);
        const int n = tree ? xcb_query_tree_children_length(tree) : -1;
        std::free(tree);
        return n;
    }
    xcb_connection_t* c;
};

// What the show's painter holds as the stage's retained image.
QImage stageImage(QSize size, const backdrop::Look& look)
{
    show::ShowPainter painter;
    painter.resetSurface(size, look.backColor);
    if (look.gradient)
        painter.drawGradient(look.backColor, size.width() * 15.0, size.height() * 15.0);
    return painter.surface().convertToFormat(QImage::Format_RGB32);
}

// Rows of image as 0xRRGGBB, for a readable difference.
int firstDifferentRow(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return y;
    return -1;
}

void run(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(Backdrop, ShowsTheStagesRetainedImage)
{
    const backdrop::Look looks[] = {
        { 0xFFFFFF, false }, // plain white
        { 0xFFFFFF, true }, // the gradient from white
        { 0x123456, true }, // odd and even components, stopping at 1 and 2
        { 0x7F00FF80, true }, // the high byte carries no colour
        { 0, false },
    };
    const Display display;
    const int before = display.rootChildren();
    for (const backdrop::Look& look : looks) {
        SCOPED_TRACE(testing::Message() << std::hex << look.backColor << " gradient " << look.gradient);
        auto backdrop = backdrop::raise(look);
        ASSERT_TRUE(backdrop);
        backdrop::waitUntilShown(*backdrop);
        const QImage shown = display.shown();
        const QImage expected = stageImage(shown.size(), look);
        EXPECT_EQ(firstDifferentRow(shown, expected), -1);
        EXPECT_TRUE(backdrop->withdraw().empty());
        EXPECT_EQ(display.rootChildren(), before);
    }
}

// Two monitors, the stage on the primary one: the gradient starts at its
// top, the rest of the display is in the colour.
TEST(Backdrop, StandsOnThePrimaryMonitor)
{
    const Display display;
    const int width = display.screen().width_in_pixels, height = display.screen().height_in_pixels;
    const int half = width / 2, top = 80;
    // The server lists the monitor of its output first, and marks it
    // primary: the screen that Qt calls primary either way.
    run("xrandr --setmonitor RIGHT " + std::to_string(half) + "/100x" + std::to_string(height - top) + "/100+"
        + std::to_string(half) + "+" + std::to_string(top) + " screen >/dev/null");
    run("xrandr --setmonitor LEFT " + std::to_string(half) + "/100x" + std::to_string(height)
        + "/100+0+0 none");
    run("xrandr --output screen --primary");
    const backdrop::Look look { 0x00C0FF, true };
    auto backdrop = backdrop::raise(look);
    ASSERT_TRUE(backdrop);
    backdrop::waitUntilShown(*backdrop);
    const QImage shown = display.shown();
    backdrop->withdraw();
    run("xrandr --delmonitor LEFT && xrandr --delmonitor RIGHT");

    const QImage stage = stageImage(QSize(half, height - top), look);
    EXPECT_EQ(firstDifferentRow(shown.copy(half, top, half, height - top), stage), -1);
    for (const QPoint p : { QPoint(0, 0), QPoint(half - 1, height - 1), QPoint(width - 1, top - 1) })
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, 0xFFC000u) << "the colour at " << p.x() << "," << p.y();
}

TEST(Backdrop, HandsOverTheInputThatMetIt)
{
    const Display display;
    run("xdotool mousemove 10 20");
    auto backdrop = backdrop::raise({ 0, false });
    ASSERT_TRUE(backdrop);
    backdrop::waitUntilShown(*backdrop);
    run("xdotool mousemove 30 40 && xdotool key a && xdotool click 1");
    const std::vector<EarlyInput> expected = {
        { EarlyInput::Kind::Move, 30, 40 },
        { EarlyInput::Kind::Key, 30, 40 },
        { EarlyInput::Kind::Click, 30, 40 },
    };
    EXPECT_EQ(backdrop->withdraw(), expected);
    // The keyboard is free again: another client can take it.
    xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(display.c,
        xcb_grab_keyboard(
            display.c, 0, display.screen().root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    ASSERT_TRUE(grab);
    EXPECT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
    std::free(grab);
    xcb_ungrab_keyboard(display.c, XCB_CURRENT_TIME);
    xcb_flush(display.c);
}

// A window of the test's own on the display, mapped, that is told of keys:
// the window that had the focus before the show, or the show's.
xcb_window_t openWindow(const Display& display, int width, int height, bool bypassing)
{
    const xcb_window_t window = xcb_generate_id(display.c);
    const std::uint32_t values[] = { bypassing ? 1u : 0u, XCB_EVENT_MASK_KEY_PRESS };
    xcb_create_window(display.c, XCB_COPY_FROM_PARENT, window, display.screen().root, 0, 0,
        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
        values);
    xcb_map_window(display.c, window);
    return window;
}

xcb_window_t focus(const Display& display)
{
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(display.c, xcb_get_input_focus(display.c), nullptr);
    const xcb_window_t window = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return window;
}

// The windows that the keys pressed so far went to, in order.
std::vector<xcb_window_t> keysWentTo(const Display& display)
{
    focus(display); // a round trip: every event sent before it is in
    std::vector<xcb_window_t> windows;
    while (xcb_generic_event_t* event = xcb_poll_for_event(display.c)) {
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS)
            windows.push_back(reinterpret_cast<const xcb_key_press_event_t*>(event)->event);
        std::free(event);
    }
    return windows;
}

bool keyboardIsFree(const Display& display)
{
    xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(display.c,
        xcb_grab_keyboard(
            display.c, 0, display.screen().root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool free = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    xcb_ungrab_keyboard(display.c, XCB_CURRENT_TIME);
    focus(display);
    return free;
}

// The show's windows come over the backdrop, which then goes: a key that
// comes before the show holds the keyboard itself goes to them, not to the
// window that had the focus before.
TEST(Backdrop, HandsTheKeyboardToTheShowsWindows)
{
    const Display display;
    const xcb_window_t before = openWindow(display, 10, 10, false);
    xcb_set_input_focus(display.c, XCB_INPUT_FOCUS_PARENT, before, XCB_CURRENT_TIME);
    ASSERT_EQ(focus(display), before);
    auto backdrop = backdrop::raise({ 0, false });
    ASSERT_TRUE(backdrop);
    backdrop::waitUntilShown(*backdrop);
    const xcb_window_t show
        = openWindow(display, display.screen().width_in_pixels, display.screen().height_in_pixels, true);
    focus(display);
    backdrop->withdraw();
    run("xdotool key b");
    EXPECT_EQ(keysWentTo(display), std::vector<xcb_window_t> { show });
    xcb_destroy_window(display.c, show);
    xcb_destroy_window(display.c, before);
    focus(display);
}

// A show that could not start: the backdrop goes, the keyboard is free and
// the focus stays where it was.
TEST(Backdrop, GoesWithoutTheShowAndLeavesTheFocus)
{
    const Display display;
    const xcb_window_t before = openWindow(display, 10, 10, false);
    xcb_set_input_focus(display.c, XCB_INPUT_FOCUS_PARENT, before, XCB_CURRENT_TIME);
    const int children = display.rootChildren();
    auto backdrop = backdrop::raise({ 0x00FF00, true });
    ASSERT_TRUE(backdrop);
    backdrop::waitUntilShown(*backdrop);
    ASSERT_FALSE(keyboardIsFree(display)) << "the backdrop holds the keyboard";
    backdrop.reset();
    EXPECT_EQ(display.rootChildren(), children);
    EXPECT_TRUE(keyboardIsFree(display));
    EXPECT_EQ(focus(display), before);
    run("xdotool key c");
    EXPECT_EQ(keysWentTo(display), std::vector<xcb_window_t> { before });
    xcb_destroy_window(display.c, before);
    focus(display);
}

TEST(Backdrop, StandsWhereTheShowTakesX11WindowsOfItsOwn)
{
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        bool expected;
    } cases[] = {
        { { { "DISPLAY", ":1" } }, true },
        { { { "DISPLAY", ":1" }, { "XDG_SESSION_TYPE", "x11" } }, true },
        { { { "DISPLAY", ":1" }, { "QT_QPA_PLATFORM", "xcb" } }, true },
        { {}, false },
        { { { "DISPLAY", "" } }, false },
        { { { "DISPLAY", ":1" }, { "XSCREENSAVER_WINDOW", "0x400007" } }, false }, // a host's window
        { { { "DISPLAY", ":1" }, { "XDG_SESSION_TYPE", "wayland" } }, false },
        { { { "DISPLAY", ":1" }, { "WAYLAND_DISPLAY", "wayland-1" } }, false },
        { { { "DISPLAY", ":1" }, { "WAYLAND_DISPLAY", "wayland-1" }, { "QT_QPA_PLATFORM", "xcb" } }, false },
        { { { "DISPLAY", ":1" }, { "QT_QPA_PLATFORM", "wayland" } }, false },
        { { { "DISPLAY", ":1" }, { "QT_QPA_PLATFORM", "offscreen" } }, false },
    };
    for (const auto& [env, expected] : cases) {
        std::string text;
        for (const auto& [name, value] : env)
            text += name + "=" + value + " ";
        EXPECT_EQ(backdrop::showTakesOwnX11Windows([&env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        }),
            expected)
            << text;
    }
}

TEST(Backdrop, LooksAsTheLoadWillDraw)
{
    const struct {
        const char* file;
        backdrop::Look expected;
    } cases[] = {
        { "[Screen Option]\r\nopBackColor=16777215\r\nopBackColor2=1\r\n", { 0xFFFFFF, true } },
        { "[Screen Option]\r\nopBackColor=255\r\nopBackColor2=0\r\n", { 255, false } },
        { "[Screen Option]\r\nopBackColor=blue\r\n", { 0, false } }, // no number: 0
        { "", { 0, false } },
    };
    for (const auto& [file, expected] : cases)
        EXPECT_EQ(backdrop::lookOf(settings::readForShow(file)), expected) << file;
}

} // namespace
