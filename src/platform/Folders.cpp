// Folder listing over opendir/readdir: the d_type of each entry decides
// without a stat call where the file system gives it.

#include "Folders.h"

#include <QList>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Lists the subfolders of a folder, or its files that match glob patterns, in natural order.
// readFolder hands each directory entry to a filter that tests its kind and, for files, its name;
// entryFor then builds the result, and sortNaturally orders it. Names are kept and matched as
// bytes, since a file name need not be valid UTF-8, while the decoded text serves for the
// ordering. A listing that fails part way returns false and an empty vector, not a partial one.
enum class Kind { Folder, File, Other };

// DT_UNKNOWN (some file systems give no type) and links need a stat call
// that follows the link.
Kind kindOf(int dirFd, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return Kind::Folder;
    if (entry.d_type == DT_REG)
        return Kind::File;
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return Kind::Other;
    struct stat st { };
    // The name is resolved against the open folder, so no path has to be built. A link whose
    // target is gone fails here, counts as Other and appears in neither listing.
    if (fstatat(dirFd, entry.d_name, &st, 0) != 0)
        return Kind::Other;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

FolderEntry entryFor(const char* name)
{
    FolderEntry e;
    e.name = name;
    e.text = QString::fromUtf8(e.name.data(), static_cast<qsizetype>(e.name.size()));
    // Decoding puts the replacement character where bytes are invalid, but a name may also truly
    // contain that character. Only then is the text encoded again and compared with the bytes.
    e.textIsExact = !e.text.contains(QChar::ReplacementCharacter) || e.text.toUtf8().toStdString() == e.name;
    return e;
}

// Calls keep(name, kind) for each entry; false when the folder cannot be
// opened or a read fails part way.
template <typename Keep> bool readFolder(const std::string& folder, Keep keep)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    // The descriptor belongs to dir and is closed by closedir; keep may use it only during its
    // call.
    const int fd = dirfd(dir);
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // must be zero before each call.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name))
            keep(*entry, fd);
        // keep may have left errno set, for example by a failed fstatat on a dangling link;
        // without this reset the end of the folder would look like a read error.
        errno = 0;
    }
    // Read before closedir, which may change errno.
    const bool ok = errno == 0;
    closedir(dir);
    return ok;
}

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Glob on bytes: "*" any run, "?" one UTF-8 character, A-Z folded.
bool globMatches(std::string_view pattern, std::string_view name)
{
    // starP is the pattern position after the last star, and starN is where in the name the text
    // after that star is being tried.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so that a star in the pattern stays a wildcard
        // even where the name has a star too.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            ++n;
            while (n < name.size() && isContinuation(name[n]))
                ++n;
        } else if (p < pattern.size() && foldAscii(pattern[p]) == foldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more byte and the rest is tried again: "*ab"
            // on "aab" fails at the second "a", restarts from there and matches. Earlier stars
            // need no retry.
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest. Other leftovers fail, so "*.*" does not match a name
    // without a dot.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> splitPatterns(QStringView patterns)
{
    std::vector<std::string> out;
    for (const auto part : patterns.split(u';')) {
        const QStringView trimmed = part.trimmed();
        // Empty parts are dropped, so "*.a;;" gives one glob. An empty list gives none, and then
        // no name matches.
        if (!trimmed.isEmpty())
            out.push_back(trimmed.toUtf8().toStdString());
    }
    return out;
}

bool matchesAny(const std::vector<std::string>& globs, std::string_view name)
{
    return std::any_of(
        globs.begin(), globs.end(), [&](const std::string& g) { return globMatches(g, name); });
}

bool isDigit(QChar c)
{
    // ASCII digits only; other digits, such as full-width ones, are compared as plain characters.
    return c >= u'0' && c <= u'9';
}

// Natural comparison of two texts already case-folded.
int compareFolded(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype si = i, sj = j;
            while (si < a.size() && a[si] == u'0')
                ++si;
            while (sj < b.size() && b[sj] == u'0')
                ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Without leading zeros the longer run is the larger number, so "9" comes before "10"
            // and no run is converted to an integer that could overflow. A run of zeros alone has
            // length 0 here and sorts before "1".
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (qsizetype k = 0; k < ei - si; ++k) {
                if (a[si + k] != b[sj + k])
                    return a[si + k] < b[sj + k] ? -1 : 1;
            }
            // Equal values: fewer leading zeros first ("1" before "01").
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is a prefix of the other here, and the shorter comes first.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

bool matchesPatterns(std::string_view name, QStringView patterns)
{
    return matchesAny(splitPatterns(patterns), name);
}

bool isFolder(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentFolder()
{
    std::string buffer(4096, '\0');
    // Falls back to the root when the path does not fit the buffer or the call fails, and also
    // when the result is not absolute, as Linux can report for a folder outside the current root.
    if (!getcwd(buffer.data(), buffer.size()) || buffer[0] != '/')
        return "/";
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool listSubfolders(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    const bool ok = readFolder(folder, [&](const dirent& entry, int fd) {
        if (kindOf(fd, entry) == Kind::Folder)
            entries.push_back(entryFor(entry.d_name));
    });
    if (!ok)
        entries.clear();
    sortNaturally(entries);
    return ok;
}

bool listFiles(const std::string& folder, QStringView patterns, std::vector<FolderEntry>& entries)
{
    entries.clear();
    // Split once here, not again for each entry.
    const auto globs = splitPatterns(patterns);
    const bool ok = readFolder(folder, [&](const dirent& entry, int fd) {
        // The name test first: it is cheap, and spares the stat call of a link.
        if (matchesAny(globs, entry.d_name) && kindOf(fd, entry) == Kind::File)
            entries.push_back(entryFor(entry.d_name));
    });
    if (!ok)
        entries.clear();
    sortNaturally(entries);
    return ok;
}

int compareNaturally(QStringView a, QStringView b)
{
    // compareFolded does no folding itself. Texts that differ only in case give 0.
    return compareFolded(a.toString().toCaseFolded(), b.toString().toCaseFolded());
}

void sortNaturally(std::vector<FolderEntry>& entries)
{
    // Fold each text once, sort indexes, then move the entries into place.
    std::vector<QString> keys;
    keys.reserve(entries.size());
    for (const auto& e : entries)
        keys.push_back(e.text.toCaseFolded());
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const int c = compareFolded(keys[x], keys[y]);
        // Names that fold to the same text, such as "A" and "a", are ordered by their bytes, so
        // the result does not depend on the order readdir gave.
        return c != 0 ? c < 0 : entries[x].name < entries[y].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    // Entries move only after the sort, because the comparison reads entries[x].name. Each index
    // occurs once in order, so no entry is moved from twice.
    for (const std::size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace platform
