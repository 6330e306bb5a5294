// The backdrop on a private Xvfb (on_xvfb.sh): what it shows is the show's
// retained image, pixel for pixel, on the stage's screen and the colour on
// the others; the input that meets it is handed over in order; and it goes
// whole. The choice of where it stands is a table on the environment. On a
// screen that Qt scales, the backdrop is the show's frame at that scale, and
// its scale is the one Qt decides from the same inputs.

#include "backdrop/Backdrop.h"

#include "backdrop/QtScale.h"
#include "show/ShowPainter.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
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

// What the show's painter holds as the stage's retained image, in device
// pixels of a screen of size at ratio.
QImage stageImage(QSize size, const backdrop::Look& look, double ratio = 1)
{
    show::ShowPainter painter;
    painter.resetSurface(
        show::StageGeometry::ofDeviceScreen(size.width(), size.height(), ratio), look.backColor);
    if (look.gradient)
        painter.drawGradient(look.backColor);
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

// Variables of the environment, set for a scope.
class Environment {
public:
    explicit Environment(const std::map<std::string, std::string>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            m_old.push_back({ name, old ? std::optional<std::string>(old) : std::nullopt });
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~Environment()
    {
        for (const auto& [name, old] : m_old) {
            if (old)
                setenv(name.c_str(), old->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};

// The X resources of the display: Xft.dpi, or none where dpi is 0.
void setXftDpi(const std::string& dpi)
{
    if (dpi.empty()) {
        run("xrdb -remove");
        return;
    }
    const std::string file = testing::TempDir() + "tsukimi3-xresources";
    std::ofstream(file) << "Xft.dpi: " << dpi << "\n";
    run("xrdb -nocpp -load " + file);
}

// Two monitors side by side, the right one primary, where split is true.
void splitScreen(const Display& display, bool split)
{
    const int width = display.screen().width_in_pixels, height = display.screen().height_in_pixels;
    const std::string half = std::to_string(width / 2), h = std::to_string(height);
    run("xrandr --delmonitor LEFT >/dev/null 2>&1; xrandr --delmonitor RIGHT >/dev/null 2>&1; true");
    if (split) {
        run("xrandr --setmonitor RIGHT " + half + "/100x" + h + "/100+" + half + "+0 screen >/dev/null");
        run("xrandr --setmonitor LEFT " + half + "/100x" + h + "/100+0+0 none");
        run("xrandr --output screen --primary");
    }
}

double qtsRatio()
{
    std::FILE* probe = popen(TSUKIMI3_QT_SCALE_PROBE " 2>/dev/null", "r");
    double ratio = 0;
    if (probe) {
        if (std::fscanf(probe, "%lf", &ratio) != 1)
            ratio = 0;
        pclose(probe);
    }
    return ratio;
}

// The backdrop's scale is the ratio Qt gives the stage's screen, from every
// input Qt reads, on one screen and on two monitors.
TEST(BackdropScale, IsTheRatioQtGivesTheStagesScreen)
{
    const Display display;
    const struct {
        std::map<std::string, std::string> env;
        std::string xftDpi; // empty: no X resources
        bool split;
    } cases[] = {
        { {}, "", false }, { { { "QT_SCALE_FACTOR", "2" } }, "", false },
        { { { "QT_SCALE_FACTOR", "1.5" } }, "", false }, { { { "QT_SCALE_FACTOR", " 1.25" } }, "", false },
        { { { "QT_SCALE_FACTOR", "abc" } }, "", false }, { {}, "192", false }, { {}, "120", false },
        { {}, "192.5", false }, // rounded to a whole DPI
        { {}, "60", false }, // never below 1
        { { { "QT_SCALE_FACTOR", "1.5" } }, "192", false }, // both: multiplied
        { { { "QT_ENABLE_HIGHDPI_SCALING", "0" } }, "192", false },
        { { { "QT_ENABLE_HIGHDPI_SCALING", "false" } }, "192", false }, // no number: on
        { { { "QT_FONT_DPI", "144" } }, "", false }, { { { "QT_FONT_DPI", "144" } }, "192", false },
        { { { "QT_FONT_DPI", "144.5" } }, "", false }, // no whole number: left out
        { { { "QT_SCALE_FACTOR_ROUNDING_POLICY", "Round" } }, "144", false },
        { { { "QT_SCALE_FACTOR_ROUNDING_POLICY", "round" } }, "144", false },
        { { { "QT_SCALE_FACTOR_ROUNDING_POLICY", "Ceil" } }, "120", false },
        { { { "QT_SCALE_FACTOR_ROUNDING_POLICY", "Floor" } }, "180", false },
        { { { "QT_SCALE_FACTOR_ROUNDING_POLICY", "RoundPreferFloor" } }, "144", false },
        { { { "QT_SCALE_FACTOR_ROUNDING_POLICY", "RoundPreferFloor" } }, "168", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "screen=2" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "screen=1.5" } }, "192", false }, // in place of the DPI's
        { { { "QT_SCREEN_SCALE_FACTORS", "screen=1" } }, "192", false }, // 1 alone changes nothing
        { { { "QT_SCREEN_SCALE_FACTORS", "1.25" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", ";1.5" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "abc;2" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "other=3;2" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "other=3;screen=1" } }, "192", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "screen=0" } }, "192", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "=2" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "screen=1.5;screen=1.25" } }, "", false },
        { { { "QT_SCREEN_SCALE_FACTORS", "screen=2" }, { "QT_SCALE_FACTOR", "1.5" } }, "", false },
        { {}, "", true }, { { { "QT_SCREEN_SCALE_FACTORS", "RIGHT=2;LEFT=1" } }, "", true },
        { { { "QT_SCREEN_SCALE_FACTORS", "LEFT=1.5" } }, "", true },
        { { { "QT_SCREEN_SCALE_FACTORS", "LEFT=2" } }, "144", true }, // RIGHT keeps its DPI's
        { { { "QT_SCREEN_SCALE_FACTORS", "RIGHT=1;LEFT=2" } }, "144", true }, // RIGHT's own 1 counts
        { { { "QT_SCREEN_SCALE_FACTORS", "2;1" } }, "", true },
        { { { "QT_SCREEN_SCALE_FACTORS", "1;2" } }, "", true },
        { { { "QT_USE_PHYSICAL_DPI", "1" } }, "", true }, // monitors of 100 mm
    };
    for (const auto& c : cases) {
        std::string text = c.split ? "two monitors " : "";
        for (const auto& [name, value] : c.env)
            text += name + "=\"" + value + "\" ";
        SCOPED_TRACE(text + "Xft.dpi " + (c.xftDpi.empty() ? "none" : c.xftDpi));
        setXftDpi(c.xftDpi);
        splitScreen(display, c.split);
        const Environment env(c.env);
        const double qt = qtsRatio();
        ASSERT_GT(qt, 0) << "the probe gave no ratio";
        EXPECT_DOUBLE_EQ(backdrop::stageScale(), qt);
    }
    setXftDpi("");
    splitScreen(display, false);
}

TEST(BackdropScale, XftDpiIsReadFromTheResources)
{
    EXPECT_EQ(backdrop::xftDpi("Xft.dpi:\t192\n"), 192);
    EXPECT_EQ(backdrop::xftDpi("Xcursor.size:\t24\nXft.dpi:\t 120.5\nXft.hinting: 1\n"), 121);
    EXPECT_EQ(backdrop::xftDpi("Xft.dpi:"), 0);
    EXPECT_EQ(backdrop::xftDpi("Xft.dpi:\tbig\n"), 0);
    EXPECT_EQ(backdrop::xftDpi("*Xft.dpi:\t192\n"), 0); // not this resource
    EXPECT_EQ(backdrop::xftDpi(""), 0);
}

// At Qt's scale the backdrop shows the show's frame at that scale: at a
// whole ratio the unscaled frame with every pixel repeated; with two
// monitors of different scales, the stage's monitor at its own.
TEST(BackdropScale, ShowsTheFrameAtQtsScale)
{
    const Display display;
    const int width = display.screen().width_in_pixels, height = display.screen().height_in_pixels;
    const backdrop::Look look { 0xF0E0D0, true };
    const auto shownWith = [&](const std::map<std::string, std::string>& values) {
        const Environment env(values);
        auto backdrop = backdrop::raise(look);
        EXPECT_TRUE(backdrop);
        if (!backdrop)
            return QImage();
        backdrop::waitUntilShown(*backdrop);
        QImage shown = display.shown();
        backdrop->withdraw();
        return shown;
    };
    {
        SCOPED_TRACE("QT_SCALE_FACTOR=2");
        const QImage shown = shownWith({ { "QT_SCALE_FACTOR", "2" } });
        const QImage doubled = stageImage(QSize(width / 2, height / 2), look)
                                   .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_EQ(firstDifferentRow(shown, doubled), -1);
    }
    for (const char* factor : { "1.25", "1.5" }) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + factor);
        const QImage shown = shownWith({ { "QT_SCALE_FACTOR", factor } });
        EXPECT_EQ(firstDifferentRow(shown, stageImage(QSize(width, height), look, std::stod(factor))), -1);
    }
    {
        SCOPED_TRACE("QT_SCREEN_SCALE_FACTORS=RIGHT=2;LEFT=1");
        splitScreen(display, true);
        const QImage shown = shownWith({ { "QT_SCREEN_SCALE_FACTORS", "RIGHT=2;LEFT=1" } });
        splitScreen(display, false);
        const int half = width / 2;
        const QImage doubled = stageImage(QSize(half / 2, height / 2), look)
                                   .scaled(half, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_EQ(firstDifferentRow(shown.copy(half, 0, half, height), doubled), -1);
        EXPECT_EQ(shown.pixel(0, height - 1) & 0xFFFFFF, 0xD0E0F0u) << "the other monitor in the colour";
    }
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
