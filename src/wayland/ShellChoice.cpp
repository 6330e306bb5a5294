#include "wayland/ShellChoice.h"

#include <cstring>
#include <string_view>

namespace wayland {

ShellRequest shellRequest(const char* value)
{
    if (!value)
        return ShellRequest::Auto;
    if (std::strcmp(value, "layer") == 0)
        return ShellRequest::Layer;
    if (std::strcmp(value, "toplevel") == 0)
        return ShellRequest::Toplevel;
    if (std::strcmp(value, "qt") == 0)
        return ShellRequest::Qt;
    return ShellRequest::Auto;
}

std::optional<Role> chooseRole(ShellRequest request, bool layerShell, bool xdgShell)
{
    switch (request) {
    case ShellRequest::Qt:
        return std::nullopt;
    case ShellRequest::Layer:
        return layerShell ? std::optional(Role::Layer) : std::nullopt;
    case ShellRequest::Toplevel:
        return xdgShell ? std::optional(Role::Toplevel) : std::nullopt;
    case ShellRequest::Auto:
        break;
    }
    if (layerShell)
        return Role::Layer;
    if (xdgShell)
        return Role::Toplevel;
    return std::nullopt;
}

bool ownClientWanted(const std::function<const char*(const char*)>& getenv)
{
    const auto set = [&](const char* name) {
        const char* value = getenv(name);
        return value && value[0] != '\0';
    };
    if (!set("WAYLAND_DISPLAY") || set("XSCREENSAVER_WINDOW"))
        return false;
    if (shellRequest(getenv("TSUKIMI3_WAYLAND_SHELL")) == ShellRequest::Qt)
        return false;
    // The first platform of Qt's list, as Qt tries them in order.
    if (set("QT_QPA_PLATFORM"))
        return std::string_view(getenv("QT_QPA_PLATFORM")).starts_with("wayland");
    // Without one, Qt takes Wayland where the session is Wayland's, or
    // where there is no X display to take.
    if (set("XDG_SESSION_TYPE"))
        return std::string_view(getenv("XDG_SESSION_TYPE")) == "wayland";
    return !set("DISPLAY");
}

} // namespace wayland
