#include "backdrop/Backdrop.h"

#include "backdrop/QtScale.h"
#include "show/FirstFrame.h"
#include "show/Geometry.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace backdrop {

bool showTakesOwnX11Windows(const std::function<const char*(const char*)>& getenv)
{
    const auto set = [&](const char* name) {
        const char* value = getenv(name);
        return value && value[0] != '\0';
    };
    // A host's window: the show draws into it.
    if (!set("DISPLAY") || set("XSCREENSAVER_WINDOW"))
        return false;
    // Qt's platform: the one named, else X11 unless the session is Wayland.
    // An X display beside a Wayland one is Xwayland, where the compositor
    // places the show's windows (an Xwayland before 23.1 does not name
    // itself to its clients), or leaves the platform to Qt's rules for
    // desktops: the backdrop stays away.
    if (set("QT_QPA_PLATFORM"))
        return std::string_view(getenv("QT_QPA_PLATFORM")).starts_with("xcb") && !set("WAYLAND_DISPLAY");
    if (set("WAYLAND_DISPLAY"))
        return false;
    return !set("XDG_SESSION_TYPE")
        || std::string_view(getenv("XDG_SESSION_TYPE")).find("wayland") == std::string_view::npos;
}

namespace {

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// 0xRRGGBB as a pixel of a 24-bit true-colour visual with 8 bits a channel.
class PixelFormat {
public:
    static bool fits(const xcb_visualtype_t& visual)
    {
        const auto eightBits = [](std::uint32_t mask) {
            return std::popcount(mask) == 8 && (mask >> std::countr_zero(mask)) == 0xFF;
        };
        return visual._class == XCB_VISUAL_CLASS_TRUE_COLOR && eightBits(visual.red_mask)
            && eightBits(visual.green_mask) && eightBits(visual.blue_mask);
    }
    explicit PixelFormat(const xcb_visualtype_t& visual)
        : m_red(std::countr_zero(visual.red_mask))
        , m_green(std::countr_zero(visual.green_mask))
        , m_blue(std::countr_zero(visual.blue_mask))
    { }
    std::uint32_t pixel(int red, int green, int blue) const
    {
        const auto channel = [](int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); };
        return channel(red) << m_red | channel(green) << m_green | channel(blue) << m_blue;
    }
    // The stage's colour, 00BBGGRR; the high byte carries none.
    std::uint32_t pixel(std::uint32_t system) const
    {
        return pixel(static_cast<int>(system & 0xFF), static_cast<int>((system >> 8) & 0xFF),
            static_cast<int>((system >> 16) & 0xFF));
    }

private:
    int m_red, m_green, m_blue;
};

const xcb_visualtype_t* rootVisual(const xcb_screen_t& screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen.root_visual)
                return visuals.data;
    return nullptr;
}

template <typename Reply> struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// The screen the show's stage takes, as Qt names its primary screen (the
// monitor marked primary, else the first one; the whole root where the
// server tells no monitors), and what Qt's scale of it comes from.
struct StageScreen {
    Area area;
    ScaleScreen scale;
};

std::string propertyText(xcb_connection_t* c, xcb_get_property_cookie_t cookie)
{
    const Freed<xcb_get_property_reply_t> reply { xcb_get_property_reply(c, cookie, nullptr) };
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.reply)),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.reply)));
}

StageScreen stageScreen(xcb_connection_t* c, const xcb_screen_t& screen, bool randr, bool names)
{
    // The X resources come in the same round trip as the monitors.
    const auto resources
        = xcb_get_property(c, 0, screen.root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 16384);
    StageScreen stage { { 0, 0, screen.width_in_pixels, screen.height_in_pixels }, {} };
    if (randr) {
        const auto version = xcb_randr_query_version(c, 1, 5);
        const auto monitorsCookie = xcb_randr_get_monitors(c, screen.root, 1);
        const Freed<xcb_randr_query_version_reply_t> v { xcb_randr_query_version_reply(c, version, nullptr) };
        const Freed<xcb_randr_get_monitors_reply_t> monitors { xcb_randr_get_monitors_reply(
            c, monitorsCookie, nullptr) };
        if (v && (v->major_version > 1 || v->minor_version >= 5) && monitors) {
            // Qt's order: the primary monitor first, then the others as listed.
            std::vector<const xcb_randr_monitor_info_t*> listed;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.reply); it.rem;
                 xcb_randr_monitor_info_next(&it))
                if (it.data->width > 0 && it.data->height > 0)
                    listed.push_back(it.data);
            std::stable_partition(listed.begin(), listed.end(),
                [](const xcb_randr_monitor_info_t* m) { return m->primary != 0; });
            if (!listed.empty()) {
                const xcb_randr_monitor_info_t& m = *listed.front();
                stage.area = { m.x, m.y, m.width, m.height };
                if (m.width_in_millimeters > 0 && m.height_in_millimeters > 0)
                    stage.scale.physicalDpi = (double(m.width) / m.width_in_millimeters
                                                  + double(m.height) / m.height_in_millimeters)
                        * 25.4 / 2;
            }
            // The names only where a factor may be given by name.
            std::vector<xcb_get_atom_name_cookie_t> cookies;
            if (names)
                for (const xcb_randr_monitor_info_t* m : listed)
                    cookies.push_back(xcb_get_atom_name(c, m->name));
            for (const xcb_get_atom_name_cookie_t cookie : cookies) {
                const Freed<xcb_get_atom_name_reply_t> name { xcb_get_atom_name_reply(c, cookie, nullptr) };
                stage.scale.names.push_back(name
                        ? std::string(xcb_get_atom_name_name(name.reply),
                            static_cast<std::size_t>(xcb_get_atom_name_name_length(name.reply)))
                        : std::string());
            }
            if (!names)
                stage.scale.names.resize(listed.size());
        }
    }
    stage.scale.xftDpi = xftDpi(propertyText(c, resources));
    return stage;
}

class X11Backdrop final : public show::Backdrop {
public:
    X11Backdrop(xcb_connection_t* c, xcb_window_t cover)
        : m_c(c)
        , m_cover(cover)
    { }
    // Without the show: the backdrop goes, the keyboard stays with the focus
    // where it was, and the server has done both on return.
    ~X11Backdrop() override
    {
        if (!m_c)
            return;
        xcb_destroy_window(m_c, m_cover);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        xcb_disconnect(m_c);
    }
    X11Backdrop(const X11Backdrop&) = delete;
    X11Backdrop& operator=(const X11Backdrop&) = delete;

    void waitUntilShown() const
    {
        if (m_c)
            std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

    std::vector<show::EarlyInput> withdraw() override
    {
        std::vector<show::EarlyInput> input;
        if (!m_c)
            return input;
        // Going, the window also ends its hold on the keyboard, which the
        // show's windows, standing under the pointer, take over at once: a
        // key that comes before the show's own hold goes to them, not to
        // the window that had the focus before the show. Once the round
        // trip is back the server has done all of it, and every input that
        // it sent before is in.
        xcb_set_input_focus(
            m_c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        xcb_destroy_window(m_c, m_cover);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
            switch (event->response_type & 0x7F) {
            case XCB_KEY_PRESS: {
                const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
                input.push_back({ show::EarlyInput::Kind::Key, key->root_x, key->root_y });
                break;
            }
            case XCB_BUTTON_PRESS: {
                const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
                input.push_back({ show::EarlyInput::Kind::Click, button->root_x, button->root_y });
                break;
            }
            case XCB_MOTION_NOTIFY: {
                const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
                input.push_back({ show::EarlyInput::Kind::Move, motion->root_x, motion->root_y });
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        xcb_disconnect(std::exchange(m_c, nullptr));
        return input;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_cover;
};

// A pointer of two clear bitmaps: none to be seen over the backdrop.
xcb_cursor_t blankPointer(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_pixmap_t clear = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, clear, root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t zero = 0;
    xcb_create_gc(c, gc, clear, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t all { 0, 0, 1, 1 };
    xcb_poly_fill_rectangle(c, clear, gc, 1, &all);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, clear, clear, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, clear);
    return cursor;
}

// The gradient as the stage's retained image holds it, in a pixmap a few
// columns wide that the server repeats across the stage (one column would be
// repeated pixel by pixel, which the server does far more slowly): every
// band filled by the server, as the show's painter fills it, in the device
// pixels of the stage's geometry.
xcb_pixmap_t gradientColumn(xcb_connection_t* c, const xcb_screen_t& screen, const PixelFormat& format,
    const Look& look, const show::StageGeometry& geometry, int stageHeight)
{
    // The window's height, where the scale's rounding makes the stage a row
    // shorter: the server would repeat the column from its top there.
    const auto height = static_cast<std::uint16_t>(std::max(geometry.deviceHeight(), stageHeight));
    const xcb_pixmap_t column = xcb_generate_id(c);
    xcb_create_pixmap(c, screen.root_depth, column, screen.root, 1920, height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    std::uint32_t pixel = format.pixel(look.backColor);
    xcb_create_gc(c, gc, column, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all { 0, 0, 1920, height };
    xcb_poly_fill_rectangle(c, column, gc, 1, &all);
    for (const show::BandFill& band : geometry.gradient(static_cast<std::int32_t>(look.backColor))) {
        pixel = format.pixel(band.red, band.green, band.blue);
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &pixel);
        const xcb_rectangle_t rows { 0, static_cast<std::int16_t>(band.rect.y), 1920,
            static_cast<std::uint16_t>(band.rect.height) };
        xcb_poly_fill_rectangle(c, column, gc, 1, &rows);
    }
    xcb_free_gc(c, gc);
    return column;
}

const xcb_screen_t* screenOf(xcb_connection_t* c, int number)
{
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem && number > 0; --number)
        xcb_screen_next(&it);
    return it.rem ? it.data : nullptr;
}

} // namespace

std::unique_ptr<show::Backdrop> raise(const Look& look)
{
    if (!showTakesOwnX11Windows([](const char* name) { return std::getenv(name); }))
        return nullptr;
    int number = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &number), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return nullptr;
    const xcb_screen_t* screen = screenOf(c, number);
    const xcb_visualtype_t* visual = screen ? rootVisual(*screen) : nullptr;
    if (!visual || screen->root_depth != 24 || !PixelFormat::fits(*visual))
        return nullptr;
    // Under Xwayland the compositor places the show's windows itself.
    static const char kXwayland[] = "XWAYLAND";
    const auto xwayland = xcb_query_extension(c, sizeof kXwayland - 1, kXwayland);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    const Freed<xcb_query_extension_reply_t> underXwayland { xcb_query_extension_reply(
        c, xwayland, nullptr) };
    if (!underXwayland || underXwayland->present)
        return nullptr;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    const auto getenv = [](const char* name) { return std::getenv(name); };
    const char* screenFactors = getenv("QT_SCREEN_SCALE_FACTORS");
    const StageScreen stageOn = stageScreen(c, *screen, randr && randr->present,
        screenFactors && std::string_view(screenFactors).find('=') != std::string_view::npos);
    const Area& stage = stageOn.area;
    // The stage as the show will draw it: Qt's logical pixels at Qt's scale.
    const show::StageGeometry geometry = show::StageGeometry::ofDeviceScreen(
        stage.width, stage.height, qtScaleFactor(getenv, stageOn.scale));
    const PixelFormat format(*visual);

    // One window over the whole display in the colour, the other screens'
    // covers; the stage's screen with the gradient in a window inside it.
    const xcb_window_t cover = xcb_generate_id(c);
    const xcb_cursor_t pointer = blankPointer(c, screen->root);
    const std::uint32_t coverValues[] = { format.pixel(look.backColor), 1,
        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION, pointer };
    xcb_create_window(c, XCB_COPY_FROM_PARENT, cover, screen->root, 0, 0, screen->width_in_pixels,
        screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, coverValues);
    xcb_free_cursor(c, pointer);
    if (look.gradient && stage.width > 0 && stage.height > 0) {
        const xcb_pixmap_t column = gradientColumn(c, *screen, format, look, geometry, stage.height);
        const xcb_window_t gradient = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, gradient, cover, static_cast<std::int16_t>(stage.x),
            static_cast<std::int16_t>(stage.y), static_cast<std::uint16_t>(stage.width),
            static_cast<std::uint16_t>(stage.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            XCB_CW_BACK_PIXMAP, &column);
        xcb_free_pixmap(c, column);
        xcb_map_window(c, gradient);
    }
    xcb_map_window(c, cover);
    // Keys reach the backdrop, as they will the show. Nothing waits for the
    // server: it draws while the windows module loads.
    xcb_discard_reply(c,
        xcb_grab_keyboard(c, 0, cover, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC).sequence);
    xcb_flush(c);
    return std::make_unique<X11Backdrop>(connection.release(), cover);
}

double stageScale()
{
    int number = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, &number), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = xcb_connection_has_error(c) ? nullptr : screenOf(c, number);
    if (!screen)
        return 1;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    return qtScaleFactor([](const char* name) { return std::getenv(name); },
        stageScreen(c, *screen, randr && randr->present, true).scale);
}

void waitUntilShown(const show::Backdrop& backdrop)
{
    if (const auto* x11 = dynamic_cast<const X11Backdrop*>(&backdrop))
        x11->waitUntilShown();
}

} // namespace backdrop
