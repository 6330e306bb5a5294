// Picture loading: reads the file, tells its format by content, decodes it
// with our own decoders and keeps the result in the picture cache.

#include "pictures/Picture.h"

#include "pictures/PictureCache.h"
#include "pictures/PictureLimits.h"
#include "pictures/bmp/BmpDecoder.h"
#include "pictures/icon/IconDecoder.h"
#include "pictures/wmf/WmfPlayer.h"
#include "units/Twips.h"

#include <QFile>
#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QTransform>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <utility>

namespace pictures {

namespace {

void complain(const QString& fileName, const QString& reason)
{
    std::fprintf(stderr, "TSUKIMI3: %s: %s\n", QFile::encodeName(fileName).constData(),
        reason.toLocal8Bit().constData());
}

} // namespace

Picture::Picture(QImage image)
    : m_image(std::move(image))
    , m_sizeTwips(m_image.isNull() ? QSize(0, 0) : m_image.size() * units::kTwipsPerPixel)
{ }

Picture::Picture(std::shared_ptr<const Metafile> metafile)
    : m_sizeTwips(metafile ? metafile->sizeTwips() : QSize(0, 0))
    , m_metafile(std::move(metafile))
{ }

QSize Picture::sizePixels() const
{
    return m_metafile ? m_metafile->sizePixels() : m_image.size();
}

const QImage& Picture::image() const
{
    return m_metafile ? m_metafile->rendering() : m_image;
}

void Picture::paint(QPainter& painter, const QRectF& target) const
{
    if (m_metafile) {
        // At its own size on an unscaled device (a show box, every tick) the
        // rendering made once is drawn; stretched, the records are played.
        if (target.size() == QSizeF(m_metafile->sizePixels())
            && painter.deviceTransform().type() <= QTransform::TxTranslate)
            painter.drawImage(target.topLeft(), m_metafile->rendering());
        else
            m_metafile->play(painter, target);
    } else if (!m_image.isNull())
        painter.drawImage(target, m_image);
}

qsizetype Picture::byteCost() const
{
    return m_metafile ? m_metafile->byteCost() : m_image.sizeInBytes();
}

namespace {

// The formats, told by the content as decodeBytes and sizeFromHeaders tell them.
enum class Format { Metafile, Icon, Bitmap };

Format formatOf(ByteView file)
{
    if (looksLikeMetafile(file))
        return Format::Metafile;
    return looksLikeIcon(file) ? Format::Icon : Format::Bitmap;
}

Picture decodeBytes(QByteArrayView bytes, QString* error)
{
    const ByteView file(bytes);
    const Format format = formatOf(file);
    if (format == Format::Metafile) {
        QString failure, warning;
        auto metafile = Metafile::parse(file, failure, warning);
        if (error)
            *error = metafile ? warning : failure;
        return metafile ? Picture(std::move(metafile)) : Picture();
    }
    DecodeResult result = format == Format::Icon ? decodeIcon(file) : decodeBmpFile(file);
    if (error)
        error->clear();
    if (result.image.isNull()) {
        if (error)
            *error = result.error.isEmpty() ? QStringLiteral("not a picture") : result.error;
        return {};
    }
    return Picture(std::move(result.image));
}

// The size in twips that decodeBytes gives file where it gives a picture,
// from the headers alone (see pictureSizeAhead).
std::optional<QSize> sizeFromHeaders(ByteView file)
{
    QSize pixels;
    switch (formatOf(file)) {
    case Format::Metafile:
        return Metafile::sizeFromHeaders(file);
    case Format::Icon:
        pixels = iconSizeFromHeaders(file);
        break;
    case Format::Bitmap:
        pixels = bmpSizeFromHeaders(file);
        break;
    }
    if (pixels.isEmpty())
        return std::nullopt;
    return pixels * units::kTwipsPerPixel;
}

} // namespace

Picture loadPictureFromBytes(QByteArrayView bytes, QString* error)
{
    try {
        return decodeBytes(bytes, error);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("out of memory");
        return {};
    }
}

namespace {

// Why an open file of size bytes is not read, or an empty text when it may be.
QString sizeRefusal(qint64 size)
{
    if (size > kMaxFileBytes)
        return QStringLiteral("file too large");
    if (size == 0)
        return QStringLiteral("empty file");
    return {};
}

CachedPicture decodeFile(const QString& fileName, const std::optional<FileStamp>& stamp)
{
    // Opening a pipe or a device could wait for ever; only plain files are read.
    if (stamp && !stamp->regular)
        return { {}, QStringLiteral("not a regular file") };
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return { {}, file.errorString() };
    if (QString why = sizeRefusal(file.size()); !why.isEmpty())
        return { {}, why };
    // Mapping spares a copy of the bytes; a file that cannot be mapped
    // (a pipe, some network file systems) is read.
    QString error;
    if (const uchar* mapped = file.map(0, file.size())) {
        Picture picture = loadPictureFromBytes(
            QByteArrayView(reinterpret_cast<const char*>(mapped), file.size()), &error);
        file.unmap(const_cast<uchar*>(mapped));
        return { std::move(picture), error };
    }
    try {
        const QByteArray bytes = file.read(kMaxFileBytes);
        Picture picture = loadPictureFromBytes(bytes, &error);
        return { std::move(picture), error };
    } catch (const std::bad_alloc&) {
        return { {}, QStringLiteral("out of memory") };
    }
}

// The size of the picture in fileName from its headers, where they decide
// what the decode gives (see sizeFromHeaders); the file is mapped and only
// the pages of its headers are read.
std::optional<QSize> fileSizeFromHeaders(const QString& fileName, const std::optional<FileStamp>& stamp)
{
    if (!stamp || !stamp->regular)
        return std::nullopt;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || !sizeRefusal(file.size()).isEmpty())
        return std::nullopt;
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    const std::optional<QSize> size = sizeFromHeaders(ByteView(mapped, file.size()));
    file.unmap(const_cast<uchar*>(mapped));
    return size;
}

// One decode of a file at a time: a caller that finds the file being
// decoded on another thread (the show's preload) waits for that decode and
// takes its result from the cache, instead of decoding the file again.
class DecodeTurn {
public:
    explicit DecodeTurn(const QString& fileName)
        : m_fileName(fileName)
    {
        std::unique_lock lock(s_mutex);
        s_done.wait(lock, [&] { return !s_decoding.contains(fileName); });
        s_decoding.insert(fileName);
    }
    ~DecodeTurn()
    {
        {
            const std::lock_guard lock(s_mutex);
            s_decoding.remove(m_fileName);
        }
        s_done.notify_all();
    }
    DecodeTurn(const DecodeTurn&) = delete;
    DecodeTurn& operator=(const DecodeTurn&) = delete;

private:
    QString m_fileName;
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_done;
    static inline QSet<QString> s_decoding;
};

// The last picture preloaded, kept until it is loaded even when the cache
// would not keep it (a picture larger than its whole budget), so that its
// decode is not lost: one picture at a time.
struct Preloaded {
    std::mutex mutex;
    QString fileName;
    FileStamp stamp;
    CachedPicture entry;
};

Preloaded& preloaded()
{
    static Preloaded slot;
    return slot;
}

std::optional<CachedPicture> takePreloaded(const QString& fileName, const FileStamp& stamp)
{
    Preloaded& slot = preloaded();
    const std::lock_guard lock(slot.mutex);
    if (slot.fileName != fileName || !(slot.stamp == stamp))
        return std::nullopt;
    slot.fileName.clear();
    return std::exchange(slot.entry, {});
}

std::optional<QSize> preloadedSize(const QString& fileName, const FileStamp& stamp)
{
    Preloaded& slot = preloaded();
    const std::lock_guard lock(slot.mutex);
    if (slot.fileName != fileName || !(slot.stamp == stamp))
        return std::nullopt;
    return slot.entry.picture.sizeTwips();
}

CachedPicture cachedOrDecoded(const QString& fileName, bool preload)
{
    PictureCache& cache = PictureCache::shared();
    const std::optional<FileStamp> stamp = stampOf(fileName);
    const DecodeTurn turn(fileName);
    if (stamp) {
        if (std::optional<CachedPicture> entry = cache.find(fileName, *stamp))
            return *entry;
        if (std::optional<CachedPicture> entry = takePreloaded(fileName, *stamp))
            return *entry;
    }
    CachedPicture entry = decodeFile(fileName, stamp);
    if (stamp) {
        cache.insert(fileName, *stamp, entry);
        if (preload && !cache.find(fileName, *stamp)) {
            Preloaded& slot = preloaded();
            const std::lock_guard lock(slot.mutex);
            slot.fileName = fileName;
            slot.stamp = *stamp;
            slot.entry = entry;
        }
    }
    return entry;
}

} // namespace

std::optional<QSize> pictureSizeAhead(const QString& fileName)
{
    if (fileName.isEmpty())
        return QSize(0, 0);
    const std::optional<FileStamp> stamp = stampOf(fileName);
    if (stamp) {
        if (std::optional<CachedPicture> entry = PictureCache::shared().find(fileName, *stamp))
            return entry->picture.sizeTwips();
        if (std::optional<QSize> size = preloadedSize(fileName, *stamp))
            return size;
    }
    return fileSizeFromHeaders(fileName, stamp);
}

void preloadPicture(const QString& fileName)
{
    if (!fileName.isEmpty())
        cachedOrDecoded(fileName, true);
}

void setPictureCacheBudget(qsizetype bytes)
{
    PictureCache::shared().setBudget(bytes);
}

Picture loadPicture(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const CachedPicture entry = cachedOrDecoded(fileName, false);
    // A metafile damaged part way loads what comes before the damage; the
    // line says so all the same.
    if (!entry.error.isEmpty())
        complain(fileName, entry.error);
    return entry.picture;
}

} // namespace pictures
