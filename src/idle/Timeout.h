#pragma once

// The idle time before the show. The command line's wins; on GNOME the
// default is half of GNOME's own idle delay (org.gnome.desktop.session
// idle-delay, after which GNOME blanks the screen and then locks it), at
// least 30 seconds, so that the show is on the screen before the blank;
// elsewhere 300 seconds.

#include <optional>
#include <string>
#include <string_view>

namespace idle {

constexpr int kDefaultTimeoutSeconds = 300;
constexpr int kShortestGnomeTimeoutSeconds = 30;

// True when XDG_CURRENT_DESKTOP (a colon-separated list) names GNOME.
bool isGnomeDesktop(std::string_view currentDesktop);

// The seconds in the output of "gsettings get org.gnome.desktop.session
// idle-delay" ("uint32 600"); none for 0 (GNOME's "never") or another text.
std::optional<int> parseIdleDelay(std::string_view gsettingsOutput);

struct TimeoutChoice {
    int seconds = kDefaultTimeoutSeconds;
    std::string why; // for the log line: where the figure comes from, and GNOME's beside it
};

// commandLine: --timeout; gnomeDelay: GNOME's idle delay, where the session
// is GNOME's and it is set.
TimeoutChoice chooseTimeout(std::optional<int> commandLine, std::optional<int> gnomeDelay);

} // namespace idle
