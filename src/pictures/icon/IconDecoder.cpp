// Decoder for icon (.ICO) and cursor (.CUR) files.

#include "pictures/icon/IconDecoder.h"

#include "pictures/PictureLimits.h"
#include "pictures/icon/PngCheck.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>

namespace pictures {

namespace {

constexpr qsizetype kDirectoryHeader = 6;
constexpr qsizetype kEntrySize = 16;
constexpr int kWantedSide = 32;
constexpr std::int64_t kSmallestImage = 40; // a BITMAPINFOHEADER
constexpr int kDisplayBits = 8; // the 256-colour display the choice is made for

// Qt's own bound on what one image reader allocates (128 MiB unless told)
// is ours, so that a PNG image loads as far as the pixel limit lets a bitmap
// load. It is set as the program starts, before any thread reads a picture.
const struct QtReaderLimit {
    QtReaderLimit() { QImageReader::setAllocationLimit(static_cast<int>(kMaxDecodedBytes >> 20)); }
} kQtReaderLimit;

DecodeResult failure(const char* why)
{
    return { QImage(), QString::fromLatin1(why) };
}

// What the choice needs of one directory entry, read from the image itself:
// the directory's own size and depth fields are often zero or wrong.
struct Candidate {
    ByteView data;
    int width = 0;
    int height = 0;
    int bits = 0;
    bool png = false;
};

bool readCandidate(ByteView file, qsizetype entry, Candidate& c)
{
    std::int64_t bytes = file.u32(entry + 8);
    const std::uint32_t offset = file.u32(entry + 12);
    // Some cursor editors wrote a size too small to hold even a bitmap
    // header; the image then runs to the end of the file.
    if (bytes < kSmallestImage && offset < file.size())
        bytes = file.size() - offset;
    if (!file.has(offset, bytes))
        return false;
    c.data = file.sub(offset, bytes);
    c.png = hasPngSignature(c.data);
    if (c.png) {
        c.width = static_cast<int>(std::min<std::uint32_t>(c.data.u32BigEndian(16), 1u << 30));
        c.height = static_cast<int>(std::min<std::uint32_t>(c.data.u32BigEndian(20), 1u << 30));
        c.bits = 32;
    } else if (c.data.u32(0) == 12) {
        c.width = c.data.u16(4);
        c.height = c.data.u16(6) / 2;
        c.bits = c.data.u16(10);
    } else {
        c.width = static_cast<int>(std::min<std::int64_t>(std::abs(std::int64_t { c.data.i32(4) }), 1 << 30));
        c.height = std::abs(c.data.i32(8) / 2);
        c.bits = c.data.u16(14);
    }
    return !c.data.overrun() && c.width > 0 && c.height > 0;
}

// True when a is a better pick than b.
bool better(const Candidate& a, const Candidate& b)
{
    const auto distance = [](const Candidate& c) {
        return std::abs(std::int64_t { c.width } - kWantedSide)
            + std::abs(std::int64_t { c.height } - kWantedSide);
    };
    if (distance(a) != distance(b))
        return distance(a) < distance(b);
    if (std::int64_t { a.width } * a.height != std::int64_t { b.width } * b.height)
        return std::int64_t { a.width } * a.height > std::int64_t { b.width } * b.height;
    const bool aFits = a.bits <= kDisplayBits;
    const bool bFits = b.bits <= kDisplayBits;
    if (aFits != bFits)
        return aFits;
    return aFits ? a.bits > b.bits : a.bits < b.bits;
}

DecodeResult decodePng(const Candidate& c)
{
    // Qt's reader allocates what a chunk's length declares before it finds
    // that the data ends sooner: the structure is checked first.
    if (const PngFault fault = checkPng(c.data); fault != PngFault::None)
        return failure(describePngFault(fault));
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(c.data.data()), c.data.size());
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "png");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return failure("damaged PNG image");
    return { image.convertToFormat(QImage::Format_ARGB32), QString() };
}

bool allAlphaZero(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]))
                return false;
    }
    return true;
}

// Makes image transparent where the 1-bit AND mask is set; with useMask
// false only the alpha channel counts.
void applyMask(QImage& image, ByteView mask, bool topDown, bool useMask, bool forceOpaque)
{
    const qsizetype stride = dibStride(image.width(), 1);
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* bits = mask.data() + stride * (topDown ? y : image.height() - 1 - y);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QRgb px = forceOpaque ? (row[x] | 0xFF000000u) : row[x];
            if (useMask && ((bits[x / 8] >> (7 - x % 8)) & 1))
                px = 0;
            row[x] = px;
        }
    }
}

// A bitmap image of the directory: its layout, its pixels and its AND mask.
struct IconBitmap {
    DibLayout layout;
    ByteView bits;
    ByteView mask;
};

bool readIconBitmap(const Candidate& c, IconBitmap& out, QString& error)
{
    DibLayout& layout = out.layout;
    if (!readDibLayout(c.data, -1, true, layout, error))
        return false;
    if (layout.compression != 0 && layout.compression != 3) {
        error = QStringLiteral("compressed icon image");
        return false;
    }
    if (layout.bitCount == 32 && layout.compression == 0)
        layout.masks[3] = 0xFF000000u;
    const qsizetype xorBytes = dibStride(layout.width, layout.bitCount) * layout.height;
    out.bits = c.data.from(layout.bitsOffset);
    out.mask = out.bits.sub(xorBytes, dibStride(layout.width, 1) * layout.height);
    if (out.bits.overrun() || out.mask.overrun()) {
        error = QStringLiteral("icon mask cut short");
        return false;
    }
    return true;
}

DecodeResult decodeBitmapEntry(const Candidate& c)
{
    IconBitmap bitmap;
    QString error;
    if (!readIconBitmap(c, bitmap, error))
        return { QImage(), error };
    const DibLayout& layout = bitmap.layout;
    DecodeResult result = decodeDibBits(layout, bitmap.bits);
    if (result.image.isNull())
        return result;
    result.image = result.image.convertToFormat(QImage::Format_ARGB32);
    const bool maskDecides = layout.bitCount != 32 || layout.masks[3] == 0 || allAlphaZero(result.image);
    applyMask(result.image, bitmap.mask, layout.topDown, maskDecides, maskDecides);
    return result;
}

// The image of file's directory that decodeIcon decodes, or why there is none.
const char* chooseImage(ByteView file, Candidate& best)
{
    if (!looksLikeIcon(file))
        return "not an icon or cursor";
    const std::uint16_t count = file.u16(4);
    if (count == 0)
        return "icon directory without images";
    if (!file.has(kDirectoryHeader, count * kEntrySize))
        return "icon directory beyond end of file";
    bool found = false;
    for (qsizetype i = 0; i < count; ++i) {
        Candidate c;
        if (!readCandidate(file, kDirectoryHeader + i * kEntrySize, c))
            return "icon image outside the file";
        if (!found || better(c, best))
            best = c;
        found = true;
    }
    return nullptr;
}

} // namespace

bool looksLikeIcon(ByteView file)
{
    const std::uint16_t type = file.u16(2);
    return file.size() >= kDirectoryHeader && file.u16(0) == 0 && (type == 1 || type == 2);
}

DecodeResult decodeIcon(ByteView file)
{
    Candidate best;
    if (const char* why = chooseImage(file, best))
        return failure(why);
    return best.png ? decodePng(best) : decodeBitmapEntry(best);
}

QSize iconSizeFromHeaders(ByteView file)
{
    Candidate best;
    if (chooseImage(file, best))
        return {};
    if (best.png)
        return checkPngHeader(best.data) == PngFault::None ? QSize(best.width, best.height) : QSize();
    IconBitmap bitmap;
    QString error;
    if (!readIconBitmap(best, bitmap, error) || !dibSizeDecided(bitmap.layout, bitmap.bits))
        return {};
    return { bitmap.layout.width, bitmap.layout.height };
}

} // namespace pictures
