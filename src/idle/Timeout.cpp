/*
 * Settles the idle time before the show, together with the reason that the log gives for it. The
 * two parsers turn the desktop's name list and the gsettings output into plain values, and
 * chooseTimeout() ranks what the caller got from them.
 */
#include "idle/Timeout.h"

#include "idle/Arguments.h"

#include <algorithm>
#include <charconv>

namespace idle {

bool isGnomeDesktop(std::string_view currentDesktop)
{
    while (!currentDesktop.empty()) {
        const std::size_t colon = currentDesktop.find(':');
        if (currentDesktop.substr(0, colon) == "GNOME")
            return true;
        if (colon == std::string_view::npos)
            break;
        // Whole entries are compared: "ubuntu:GNOME" loses its first seven characters and then
        // matches, while "GNOME-Classic" does not.
        currentDesktop.remove_prefix(colon + 1);
    }
    return false;
}

std::optional<int> parseIdleDelay(std::string_view text)
{
    // gsettings prints the type before a number outside an int32.
    if (text.starts_with("uint32 "))
        text.remove_prefix(7);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Text left after the digits, as in "600x", is refused, and the range is checked before the
    // value narrows to int.
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kMaxTimeoutSeconds)
        return std::nullopt;
    return static_cast<int>(value);
}

TimeoutChoice chooseTimeout(std::optional<int> commandLine, std::optional<int> gnomeDelay)
{
    const std::string gnome = gnomeDelay ? "GNOME's idle-delay of " + std::to_string(*gnomeDelay) + " s" : "";
    if (commandLine)
        return { *commandLine, gnomeDelay ? "--timeout; " + gnome : "--timeout" };
    // A delay of 600 gives 300; a delay of 40 gives 20, which is raised to 30.
    if (gnomeDelay)
        return { std::max(kShortestGnomeTimeoutSeconds, *gnomeDelay / 2),
            "half of " + gnome + ", at least " + std::to_string(kShortestGnomeTimeoutSeconds) + " s" };
    return { kDefaultTimeoutSeconds, "the default" };
}

} // namespace idle
