#pragma once

// Fast listing of a folder: its subfolders, and its files that match a
// pattern list. Plain POSIX directory reading; the names come back in the
// order a user expects (see compareNaturally).
//
// A name on disk is bytes and need not be valid UTF-8. Each entry keeps the
// bytes as they are, so that a path built from it names the same file, and
// a text to show in which each invalid byte sequence reads as U+FFFD. A
// QString cannot carry such bytes through a round trip, so callers build
// paths from name, never from text.

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct FolderEntry {
    std::string name; // raw bytes as on disk
    QString text; // shown; U+FFFD where name is not valid UTF-8
    bool textIsExact; // text.toUtf8() == name: the text alone names the entry
};

// The subfolders of folder (directories, and links that lead to one), without
// "." and "..", sorted. Returns false, with entries empty, when the folder
// cannot be opened or read.
bool listSubfolders(const std::string& folder, std::vector<FolderEntry>& entries);

// The files of folder (regular files, and links that lead to one) whose names
// match the pattern list, sorted. patterns holds globs separated by ";"
// ("*.Bmp;*.Wmf"): "*" stands for any run of characters, "?" for one
// character; letters A to Z match without regard to case, every other byte
// exactly. Blank patterns are ignored. Returns false, with entries empty,
// when the folder cannot be opened or read.
bool listFiles(const std::string& folder, QStringView patterns, std::vector<FolderEntry>& entries);

// Whether path names a folder (a directory, or a link that leads to one),
// readable or not.
bool isFolder(const std::string& path);

// The process's current folder as raw bytes; "/" when it cannot be told
// (removed, or too long).
std::string currentFolder();

// Whether name matches one of the patterns as listFiles() matches them.
bool matchesPatterns(std::string_view name, QStringView patterns);

// Natural order without regard to case: runs of digits compare by their
// value ("2" before "10", "1" before "01"), other characters by their
// case-folded form. Negative, zero or positive, as strcmp; zero for texts
// that differ only in case.
int compareNaturally(QStringView a, QStringView b);

// Sorts entries by compareNaturally on their text; texts equal under it go
// by their bytes, so the order never depends on the order on disk.
void sortNaturally(std::vector<FolderEntry>& entries);

} // namespace files
