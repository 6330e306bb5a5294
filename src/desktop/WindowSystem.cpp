#include "desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <xcb/xcb.h>

namespace desktop {

xcb_connection_t* qtX11Connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Xwayland: its own extension (from Xwayland 23.1 on), or before that its
// outputs' names.
bool underXwayland()
{
    xcb_connection_t* c = qtX11Connection();
    if (!c)
        return false;
    static const char kXwayland[] = "XWAYLAND";
    xcb_query_extension_reply_t* extension
        = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kXwayland - 1, kXwayland), nullptr);
    const bool present = extension && extension->present;
    std::free(extension);
    if (present)
        return true;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name().startsWith(QLatin1String(kXwayland)))
            return true;
    return false;
}

void waitForWindowSystem()
{
    if (xcb_connection_t* c = qtX11Connection())
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A compositor gives no keyboard to a window opened over a full-screen one
// (sway); through Xwayland it takes the X focus back from a window that
// bypasses it.
bool messageBoxTakesKeyboard()
{
    return !compositorPlacesWindows() && !underXwayland();
}

} // namespace desktop
