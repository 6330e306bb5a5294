#pragma once

// The idle time before the show when the command line gives none: the
// desktop's own idle delay where it has one (GNOME's
// org.gnome.desktop.session idle-delay), 300 seconds otherwise.

#include <optional>
#include <string_view>

namespace idle {

constexpr int kDefaultTimeoutSeconds = 300;

// True when XDG_CURRENT_DESKTOP (a colon-separated list) names GNOME.
bool isGnomeDesktop(std::string_view currentDesktop);

// The seconds in the output of "gsettings get org.gnome.desktop.session
// idle-delay" ("uint32 600"); none for 0 (GNOME's "never") or another text.
std::optional<int> parseIdleDelay(std::string_view gsettingsOutput);

// The timeout in seconds: the command line's, else the desktop's delay,
// else the default.
int chooseTimeout(std::optional<int> commandLine, std::optional<int> desktopDelay);

} // namespace idle
