#pragma once

// Whole-file reading and safe whole-file writing, and where the settings
// file lives. Plain POSIX calls; no Qt. Error texts are the C library's
// text for the failing call's errno (in the user's language where the
// C library has it and the program has set its locale).

#include <optional>
#include <string>
#include <string_view>

namespace files {

// The bytes of the regular file at path, or empty when it cannot be opened
// or read, or is no regular file (a folder, a pipe, a device); errorText,
// when given, then receives the reason.
std::optional<std::string> readWholeFile(const std::string& path, std::string* errorText = nullptr);

// Replaces the file at path with bytes so that the file is, at every moment
// and after a crash, either the old file or the new one, never a mix or
// half of either. Missing parent folders are created (mode 0700). On
// failure returns false, sets errorText and leaves the old file exactly as
// it was. Where path is a symbolic link, the file the link leads to is
// replaced and the link stays.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& errorText);

// $XDG_CONFIG_HOME/tsukimi3/TSUKIMI3.001. XDG_CONFIG_HOME falls back to
// $HOME/.config when unset, empty or relative; HOME falls back to the home
// folder of the user's password entry. Empty when no home can be found.
std::string settingsFilePath();

} // namespace files
