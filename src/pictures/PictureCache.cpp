// A small cache of decoded pictures, keyed by path and file stamp.

#include "pictures/PictureCache.h"

#include <QFile>
#include <sys/stat.h>

namespace pictures {

// Keeps decoded pictures in a list ordered by last use and gives one back only while the file's
// stamp equals the stamp stored with it. A stamp comes from stampOf, find compares it, and insert
// stores it beside the picture. The list and its running total of costs change together under one
// mutex, and evictTo drops entries from the back until both bounds hold.
std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp { static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
        S_ISREG(st.st_mode) };
}

PictureCache::PictureCache(qsizetype byteBudget, int maxEntries)
    : m_budget(byteBudget)
    , m_maxEntries(maxEntries)
{ }

std::optional<CachedPicture> PictureCache::find(const QString& path, const FileStamp& stamp)
{
    const std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->path != path)
            continue;
        // The file has changed since the entry was stored, so the entry can't be used again and
        // its cost is given back at once.
        if (!(it->stamp == stamp)) {
            m_used -= it->cost;
            m_entries.erase(it);
            return std::nullopt;
        }
        // Moves the node to the front without copying the picture; the iterator stays valid for
        // the return below.
        m_entries.splice(m_entries.begin(), m_entries, it);
        return it->value;
    }
    return std::nullopt;
}

void PictureCache::insert(const QString& path, const FileStamp& stamp, CachedPicture entry)
{
    const qsizetype cost = entry.picture.byteCost() + 256;
    if (cost > m_budget)
        return;
    const std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->path == path) {
            m_used -= it->cost;
            m_entries.erase(it);
            break;
        }
    }
    // Makes room for the new entry before it is added, hence the budget less its cost and one
    // entry fewer.
    evictTo(m_budget - cost, m_maxEntries - 1);
    m_entries.push_front(Entry { path, stamp, std::move(entry), cost });
    m_used += cost;
}

void PictureCache::setBudget(qsizetype byteBudget)
{
    const std::lock_guard lock(m_mutex);
    m_budget = byteBudget;
    evictTo(m_budget, m_maxEntries);
}

void PictureCache::clear()
{
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_used = 0;
}

// Callers must already hold m_mutex, which is not recursive.
void PictureCache::evictTo(qsizetype budget, int entries)
{
    while (!m_entries.empty() && (m_used > budget || static_cast<int>(m_entries.size()) > entries)) {
        m_used -= m_entries.back().cost;
        m_entries.pop_back();
    }
}

PictureCache& PictureCache::shared()
{
    static PictureCache cache;
    return cache;
}

} // namespace pictures
