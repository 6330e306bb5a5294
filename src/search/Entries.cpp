// Paths and names of the search window.

#include "search/Entries.h"

#include <algorithm>

namespace search {

// Joins and filters names as raw bytes and turns them into text only for display.
std::string joinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // An empty folder also gets the separator, so "" and "a" give "/a".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

QString textOf(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void dropHidden(std::vector<files::FolderEntry>& entries)
{
    std::erase_if(entries, [](const files::FolderEntry& e) { return !e.name.empty() && e.name[0] == '.'; });
}

} // namespace search
