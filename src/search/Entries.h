#pragma once

// Paths and names as the search window handles them: raw bytes for the file
// system, text for the screen.

#include "files/Folders.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// folder, "/" and name. A root folder ("/") already ends in the separator,
// so the path then holds one "/", never two.
std::string joinPath(std::string_view folder, std::string_view name);

// The text shown for a path or name; invalid UTF-8 reads as U+FFFD.
QString textOf(std::string_view bytes);

// Leaves out names that start with "." : the lists show no hidden files or
// folders, as the system's lists show no hidden ones by default.
void dropHidden(std::vector<files::FolderEntry>& entries);

} // namespace search
