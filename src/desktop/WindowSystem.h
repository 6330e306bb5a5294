#pragma once

// What kind of window system the program runs on, where that changes what
// the windows must do.

struct xcb_connection_t;

namespace desktop {

// Qt's own connection to the X server, for this folder's X11 requests on
// the application's windows; none on other platforms (and before the
// application object exists).
xcb_connection_t* qtX11Connection();

// True where the window system places every top-level window itself and
// ignores positions asked for (Wayland): a window that is to cover a screen
// asks to be full screen on that screen instead.
bool compositorPlacesWindows();

// True under Xwayland (X11 through a Wayland compositor).
bool underXwayland();

// On X11: sends what the application holds for the X server and returns
// once the server has done all of it (its windows shown are on the screen).
// Nothing elsewhere.
void waitForWindowSystem();

// False where a message box over the show cannot take the keyboard itself
// and the show's windows keep it for the box (Wayland, Xwayland).
bool messageBoxTakesKeyboard();

} // namespace desktop
