#pragma once

// The entry procedure's decisions, as plain functions: which windows the
// argument text opens.

#include <string>
#include <string_view>

namespace startup {

// The argument text as the host passes it: everything after the program
// name, arguments joined by one blank, not trimmed, case kept. No argument is
// the empty text.
std::string argumentText(int argc, const char* const* argv);

struct Dispatch {
    bool settingsDialog = false; // "/c", "/C" or the empty text
    bool show = false; // "/s" or "/S"
    bool operator==(const Dispatch&) const = default;
};

// Exact, case-sensitive comparisons on the whole text; the show test runs
// whatever the dialog test found.
Dispatch dispatch(std::string_view argument);

} // namespace startup
