// Folder listing over opendir/readdir: the d_type of each entry decides
// without a stat call where the file system gives it.

#include "files/Folders.h"

#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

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
    const int fd = dirfd(dir);
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name))
            keep(*entry, fd);
        errno = 0;
    }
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
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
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
            p = starP;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> splitPatterns(QStringView patterns)
{
    std::vector<std::string> out;
    for (const auto part : patterns.split(u';')) {
        const QStringView trimmed = part.trimmed();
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

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A key whose plain order is the natural order of the text: each run of
// digits becomes "0", the count of its significant digits, the digits, and
// the count of its leading zeros. Digits lie together in the code, so "0"
// stands for any digit against another character; a longer number is a
// larger one; equal numbers put fewer leading zeros first.
std::u16string naturalKey(const QString& text)
{
    const QString folded = text.toCaseFolded();
    const char16_t* c = reinterpret_cast<const char16_t*>(folded.utf16());
    const std::size_t n = static_cast<std::size_t>(folded.size());
    std::u16string key;
    key.reserve(n + 8);
    for (std::size_t i = 0; i < n;) {
        if (!isDigit(c[i])) {
            key += c[i++];
            continue;
        }
        std::size_t start = i;
        while (i < n && c[i] == u'0')
            ++i;
        const std::size_t significant = i;
        while (i < n && isDigit(c[i]))
            ++i;
        key += u'0';
        key += static_cast<char16_t>(std::min<std::size_t>(i - significant, 0xFFFF));
        key.append(c + significant, i - significant);
        key += static_cast<char16_t>(std::min<std::size_t>(significant - start, 0xFFFF));
    }
    return key;
}

// The key's first twelve units packed into three integers, so that most
// comparisons of a sort touch only one contiguous array.
struct SortItem {
    std::uint64_t prefix[3];
    std::uint32_t index;
};

SortItem sortItemOf(const std::u16string& key, std::size_t index)
{
    SortItem item { { 0, 0, 0 }, static_cast<std::uint32_t>(index) };
    for (std::size_t u = 0; u < 12 && u < key.size(); ++u)
        item.prefix[u / 4] |= static_cast<std::uint64_t>(key[u]) << (48 - 16 * (u % 4));
    return item;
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
    const int c = naturalKey(a.toString()).compare(naturalKey(b.toString()));
    return (c > 0) - (c < 0);
}

void sortNaturally(std::vector<FolderEntry>& entries)
{
    // Keys once per entry; the sort compares packed prefixes and reads a
    // whole key only where twelve units tie.
    std::vector<std::u16string> keys;
    std::vector<SortItem> items;
    keys.reserve(entries.size());
    items.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keys.push_back(naturalKey(entries[i].text));
        items.push_back(sortItemOf(keys.back(), i));
    }
    std::sort(items.begin(), items.end(), [&](const SortItem& x, const SortItem& y) {
        for (int k = 0; k < 3; ++k) {
            if (x.prefix[k] != y.prefix[k])
                return x.prefix[k] < y.prefix[k];
        }
        const int c = keys[x.index].compare(keys[y.index]);
        return c != 0 ? c < 0 : entries[x.index].name < entries[y.index].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortItem& item : items)
        sorted.push_back(std::move(entries[item.index]));
    entries = std::move(sorted);
}

} // namespace files
