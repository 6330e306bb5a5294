#pragma once

// The entries of the dialog's lists and the settings file's lines they come
// from. A line that is no valid UTF-8 (a name from another code page) shows
// with replacement characters, but its bytes are kept with the entry and
// saved again unchanged.

#include <QListWidget>
#include <string>
#include <vector>

namespace controls {

// Inserts one line at row (the search window registers files this way).
void insertEntry(QListWidget& list, int row, const std::string& line);

// Appends the lines to the list, in order, in one insertion.
void appendEntries(QListWidget& list, const std::vector<std::string>& lines);

// The list's entries as the settings file holds them, first to last.
std::vector<std::string> entryLines(const QListWidget& list);

// Removes every selected entry; the others keep their order. The current
// entry stays current where it is kept. Nothing happens when none is
// selected. Takes time in proportion to the list's length, however many
// entries are selected.
void removeSelectedEntries(QListWidget& list);

} // namespace controls
