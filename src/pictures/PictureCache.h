#pragma once

// A small cache of decoded pictures, so that a file loaded again while it is
// unchanged costs no second decode. Bounded by the memory the decoded
// pictures hold (a few screens' worth of pixels) and by the number of
// entries; the least recently used entry goes first. Failures are kept too, with their reason, so a damaged
// file is not decoded again on every pass of the show.

#include "pictures/Picture.h"

#include <QString>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

namespace pictures {

// What identifies an unchanged file: the same path (the key), device, inode,
// size and modification time in nanoseconds.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool regular = true; // a plain file, not a pipe, device or folder
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file at path now; nullopt when it cannot be read.
std::optional<FileStamp> stampOf(const QString& path);

struct CachedPicture {
    Picture picture;
    QString error; // why the picture is empty; empty when it loaded
};

class PictureCache {
public:
    // Bytes of decoded pixels: three 1920 x 1080 screens.
    static constexpr qsizetype kDefaultBudget = qsizetype { 3 } * 1920 * 1080 * 4;
    static constexpr int kDefaultEntries = 64;

    explicit PictureCache(qsizetype byteBudget = kDefaultBudget, int maxEntries = kDefaultEntries);

    std::optional<CachedPicture> find(const QString& path, const FileStamp& stamp);
    // A picture larger than the whole budget is not kept.
    void insert(const QString& path, const FileStamp& stamp, CachedPicture entry);
    void clear();
    // A new bound; entries beyond it go at once.
    void setBudget(qsizetype byteBudget);

    // The one cache loadPicture uses.
    static PictureCache& shared();

private:
    struct Entry {
        QString path;
        FileStamp stamp;
        CachedPicture value;
        qsizetype cost = 0;
    };
    void evictTo(qsizetype budget, int entries);

    std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    qsizetype m_budget;
    int m_maxEntries;
    qsizetype m_used = 0;
};

} // namespace pictures
