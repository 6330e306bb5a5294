// Decoder for Windows and OS/2 bitmaps: headers, palettes and uncompressed
// pixels. Run-length pixels are in BmpRle.cpp.

#include "pictures/bmp/BmpDecoder.h"

#include "pictures/bmp/BmpRle.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace pictures {

namespace {

// Turns the bytes of a bitmap into a QImage in two stages: headers and palette are first parsed
// into a DibLayout, then the pixels are decoded from that layout. readBmpLayout finds the DIB
// behind an optional file header, readDibLayout checks its fields, and readPalette fills the
// colours and settles where the pixels start. decodeDibBits then sends run-length data to
// decodeRle and the rest to decodeUncompressed, which may split the rows among threads. The pixel
// stage relies on the checks of the first, so a layout must pass readDibLayout before its pixels
// are decoded.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
// Pictures of more than this many pixels per thread are decoded in parallel.
constexpr std::int64_t kPixelsPerThread = 1 << 20;
constexpr int kMaxThreads = 8;

DecodeResult failure(QString why)
{
    return { QImage(), std::move(why) };
}

bool fail(QString& error, const char* why)
{
    error = QString::fromLatin1(why);
    return false;
}

bool isKnownHeaderSize(std::uint32_t size)
{
    // 12 core, 40 info, 52/56 info with masks, 108 V4, 124 V5; 16 to 64 the
    // OS/2 2.x header, which may be cut after any field.
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124
        || (size >= 16 && size <= 64 && size % 4 == 0);
}

// Only meaningful for a size that isKnownHeaderSize accepted: what is left are the multiples of 4
// from 16 to 64 other than 40, 52 and 56.
bool isOs2Header(std::uint32_t size)
{
    return size != 12 && size != 40 && size != 52 && size != 56 && size < 108;
}

bool validBitCount(int bits, std::uint32_t compression)
{
    switch (compression) {
    case kRgb:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8:
        return bits == 8;
    case kRle4:
        return bits == 4;
    case kBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// 16-bit pixels default to five bits per channel, the others to eight. The zero alpha mask makes
// the picture opaque.
void setDefaultMasks(DibLayout& layout)
{
    if (layout.bitCount == 16)
        layout.masks = { 0x7C00, 0x03E0, 0x001F, 0 };
    else
        layout.masks = { 0xFF0000, 0x00FF00, 0x0000FF, 0 };
}

// start is where the palette begins and limit where the pixels begin, or -1 when they directly
// follow the palette. In that case bitsOffset is worked out here, so this must run before the
// pixels are located.
bool readPalette(ByteView dib, qsizetype start, qsizetype limit, int entrySize, std::uint32_t clrUsed,
    DibLayout& layout, QString& error)
{
    const bool indexed = layout.bitCount <= 8;
    const std::uint32_t full = indexed ? (1u << layout.bitCount) : 0;
    if (indexed && clrUsed > full)
        return fail(error, "more palette colours than the bit depth allows");
    // A clrUsed of 0 means the full palette, 256 colours at 8 bits. Depths above 8 read no
    // entries.
    std::int64_t count = indexed ? (clrUsed ? clrUsed : full) : 0;
    // A palette can't run into the pixels, so a short gap shortens it: with start 40, limit 454
    // and 4-byte entries, 256 colours become 103. Pixels that use a higher index fail later in
    // decodeIndexed.
    if (limit >= 0)
        count = std::min<std::int64_t>(count, (limit - start) / entrySize);
    if (indexed && count < 1)
        return fail(error, "no palette");
    if (!dib.has(start, count * entrySize))
        return fail(error, "palette beyond end of file");
    layout.palette.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = start + i * entrySize;
        // Entries are stored blue, green, red; the fourth byte of a 4-byte entry is ignored.
        layout.palette[i] = qRgb(dib.u8(at + 2), dib.u8(at + 1), dib.u8(at));
    }
    // Pixels follow a palette of clrUsed entries in a packed DIB, also for
    // the depths that need none.
    if (limit < 0)
        layout.bitsOffset = start + qsizetype { indexed ? count : clrUsed } * entrySize;
    return true;
}

} // namespace

// Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, which round up to 3
// words, or 12 bytes.
qsizetype dibStride(int width, int bitCount)
{
    return ((qsizetype { width } * bitCount + 31) / 32) * 4;
}

bool readDibLayout(ByteView dib, qsizetype fileBitsOffset, bool halfHeight, DibLayout& layout, QString& error)
{
    const std::uint32_t size = dib.u32(0);
    if (dib.overrun() || !isKnownHeaderSize(size))
        return fail(error, "unknown bitmap header");
    // With the whole header known to be present, the fields below are guarded only by the header's
    // own size.
    if (!dib.has(0, size))
        return fail(error, "bitmap header beyond end of file");
    std::int64_t width, height;
    int planes;
    std::uint32_t clrUsed = 0;
    if (size == 12) {
        width = dib.u16(4);
        height = dib.i16(6);
        planes = dib.u16(8);
        layout.bitCount = dib.u16(10);
    } else {
        width = dib.i32(4);
        height = dib.i32(8);
        planes = dib.u16(12);
        layout.bitCount = dib.u16(14);
        // A shortened OS/2 header may end before these fields; one that is absent counts as 0,
        // which means no compression, no stated data size and a default palette.
        layout.compression = size >= 20 ? dib.u32(16) : 0;
        const std::uint32_t sizeImage = size >= 24 ? dib.u32(20) : 0;
        clrUsed = size >= 36 ? dib.u32(32) : 0;
        // Must come before validBitCount, which would take the value 3 for bit fields, a meaning
        // it does not have in an OS/2 header.
        if (isOs2Header(size) && layout.compression > kRle4)
            return fail(error, "OS/2 Huffman or RLE24 compression is not supported");
        if (sizeImage > static_cast<std::uint64_t>(dib.size()))
            return fail(error, "pixel data size beyond end of file");
    }
    if (planes != 1)
        return fail(error, "plane count is not 1");
    if (!validBitCount(layout.bitCount, layout.compression))
        return fail(error, "unsupported bit depth or compression");
    // Halved while the sign is still there, so a stored height of 64 gives 32 and -64 gives 32
    // rows from the top down.
    if (halfHeight)
        height /= 2;
    layout.topDown = height < 0;
    if (layout.topDown && layout.compression != kRgb && layout.compression != kBitFields)
        return fail(error, "top-down run-length bitmap");
    // The value is 64 bits wide, so even the lowest 32-bit height can be negated.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0)
        return fail(error, "empty or negative size");
    // The limit is on the area, not on each side: 32768 x 8192 passes, being exactly kMaxPixels.
    // It also ensures that both sides fit the int fields below.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
        return fail(error, "too many pixels");
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    setDefaultMasks(layout);
    qsizetype paletteStart = size;
    if (layout.compression == kBitFields) {
        // A 40-byte header is followed by three masks, which push the palette to offset 52. Larger
        // headers hold the masks themselves, also at offset 40, and from 56 bytes on an alpha mask
        // at 52.
        const bool inHeader = size >= 52;
        const qsizetype at = inHeader ? 40 : size;
        layout.masks = { dib.u32(at), dib.u32(at + 4), dib.u32(at + 8), size >= 56 ? dib.u32(52) : 0 };
        if (dib.overrun())
            return fail(error, "bit-field masks beyond end of file");
        if (!inHeader)
            paletteStart += 12;
    }
    // Also keeps limit - start in readPalette from going negative.
    if (fileBitsOffset >= 0 && fileBitsOffset < paletteStart)
        return fail(error, "pixel data offset inside the header");
    layout.bitsOffset = fileBitsOffset;
    return readPalette(dib, paletteStart, fileBitsOffset, size == 12 ? 3 : 4, clrUsed, layout, error);
}

namespace {

// One channel of a bit-field mask, widened to 8 bits by repeating its bits
// (5 bits abcde become abcdeabc, so the largest value is 255) or narrowed
// to its top 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m)
        : mask(m)
    {
        if (!m)
            return;
        // The mask is described by its lowest set bit and its span: 0x03E0 gives shift 5 and bits
        // 5. A zero mask has returned above with bits 0, which scale takes as an absent channel.
        shift = std::countr_zero(m);
        bits = std::bit_width(m >> shift);
    }
    // Returns absent when the mask is zero. A 5-bit value of 22 (10110) is repeated to 1011010110,
    // and its top 8 bits give 181.
    int scale(std::uint32_t pixel, int absent) const
    {
        if (!bits)
            return absent;
        const std::uint32_t v = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<int>(v >> (bits - 8));
        std::uint32_t wide = 0;
        for (int filled = 0; filled < 8; filled += bits)
            wide = (wide << bits) | v;
        return static_cast<int>(wide >> (bit_widthOf(wide, bits) - 8));
    }

private:
    // The number of bits the loop in scale has filled: 8 rounded up to a multiple of bits, so 10
    // for 5 and 9 for 3.
    static int bit_widthOf(std::uint32_t, int bits) { return ((8 + bits - 1) / bits) * bits; }
};

void decodeIndexed(const DibLayout& layout, const std::uint8_t* row, QRgb* out, bool& badIndex)
{
    const int bits = layout.bitCount;
    const int perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    const auto count = static_cast<unsigned>(layout.palette.size());
    for (int x = 0; x < layout.width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 gives shift 4 and x = 1
        // gives shift 0.
        const int shift = 8 - bits * (x % perByte + 1);
        const unsigned index = (row[x / perByte] >> shift) & valueMask;
        if (index < count) {
            out[x] = layout.palette[index];
        } else {
            // One bad index makes decodeUncompressed refuse the whole picture; the row is still
            // finished with a defined value.
            badIndex = true;
            out[x] = 0;
        }
    }
}

void decodeRgb24(int width, const std::uint8_t* row, QRgb* out)
{
    for (int x = 0; x < width; ++x, row += 3)
        out[x] = 0xFF000000u | (std::uint32_t { row[2] } << 16) | (std::uint32_t { row[1] } << 8) | row[0];
}

void decodeMasked(const DibLayout& layout, const Channel (&ch)[4], const std::uint8_t* row, QRgb* out)
{
    const bool wide = layout.bitCount == 32;
    for (std::ptrdiff_t x = 0; x < layout.width; ++x) {
        // Built byte by byte, lowest first, so the result does not depend on the machine's byte
        // order.
        const std::uint32_t px = wide
            ? (std::uint32_t { row[4 * x] } | (std::uint32_t { row[4 * x + 1] } << 8)
                | (std::uint32_t { row[4 * x + 2] } << 16) | (std::uint32_t { row[4 * x + 3] } << 24))
            : (std::uint32_t { row[2 * x] } | (std::uint32_t { row[2 * x + 1] } << 8));
        out[x] = qRgba(ch[0].scale(px, 0), ch[1].scale(px, 0), ch[2].scale(px, 0), ch[3].scale(px, 255));
    }
}

DecodeResult decodeUncompressed(const DibLayout& layout, ByteView bits)
{
    const qsizetype stride = dibStride(layout.width, layout.bitCount);
    // Checked before the image is allocated, and it counts the padding of the last row too.
    // dibSizeDecided makes the same test and must stay in step with it.
    if (!bits.has(0, stride * layout.height))
        return failure(QStringLiteral("pixel data cut short"));
    const bool alpha = layout.bitCount >= 16 && layout.masks[3] != 0;
    QImage image(layout.width, layout.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return failure(QStringLiteral("out of memory"));
    const Channel channels[4] = { Channel(layout.masks[0]), Channel(layout.masks[1]),
        Channel(layout.masks[2]), Channel(layout.masks[3]) };
    // The common 32-bit order needs no scaling, so it takes a shorter path that ignores the fourth
    // byte and sets the pixel opaque.
    const bool plain32 = layout.bitCount == 32 && !alpha && layout.masks[0] == 0xFF0000
        && layout.masks[1] == 0xFF00 && layout.masks[2] == 0xFF;
    // Rows are independent: a large picture is decoded by several threads,
    // which keeps a photograph's decode near the time it takes to read it.
    // Row addresses are taken here once: QImage::scanLine() is not safe to
    // call from several threads.
    uchar* const base = image.bits();
    const qsizetype lineBytes = image.bytesPerLine();
    const auto decodeRows = [&](int from, int to, bool& badIndex) {
        for (int y = from; y < to; ++y) {
            const std::uint8_t* row = bits.data() + stride * y;
            auto* out
                = reinterpret_cast<QRgb*>(base + lineBytes * (layout.topDown ? y : layout.height - 1 - y));
            if (layout.bitCount <= 8) {
                decodeIndexed(layout, row, out, badIndex);
            } else if (layout.bitCount == 24) {
                decodeRgb24(layout.width, row, out);
            } else if (plain32) {
                for (std::ptrdiff_t x = 0; x < layout.width; ++x)
                    out[x] = 0xFF000000u
                        | (std::uint32_t { row[4 * x] } | (std::uint32_t { row[4 * x + 1] } << 8)
                            | (std::uint32_t { row[4 * x + 2] } << 16));
            } else {
                decodeMasked(layout, channels, row, out);
            }
        }
    };
    const std::int64_t pixels = std::int64_t { layout.width } * layout.height;
    // A 4000 x 3000 picture allows 11 threads by size, cut to 8 or to the processor count if that
    // is lower. hardware_concurrency() may return 0, which the lower bound of 1 covers; the height
    // bound leaves no thread without a row.
    const int threads = static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(pixels / kPixelsPerThread, std::thread::hardware_concurrency()), 1,
        std::min(kMaxThreads, layout.height)));
    // char rather than bool, because std::vector<bool> packs its elements into shared words and
    // threads writing neighbouring ones would race.
    std::vector<char> bad(static_cast<std::size_t>(threads), 0);
    {
        // The jthreads join when this block ends, so the image is complete and bad is filled
        // before it is read below.
        std::vector<std::jthread> workers;
        for (int t = 1; t < threads; ++t) {
            const auto chunk = [&, t] {
                bool flag = false;
                decodeRows(layout.height * t / threads, layout.height * (t + 1) / threads, flag);
                bad[static_cast<std::size_t>(t)] = flag;
            };
            try {
                workers.emplace_back(chunk);
            } catch (const std::system_error&) {
                chunk(); // no thread to be had: this one does the rows
            }
        }
        // The calling thread takes the first share of rows itself, which is why the workers are
        // numbered from 1.
        bool flag = false;
        decodeRows(0, layout.height / threads, flag);
        bad[0] = flag;
    }
    const bool badIndex = std::find(bad.begin(), bad.end(), 1) != bad.end();
    if (badIndex)
        return failure(QStringLiteral("pixel index beyond the palette"));
    return { std::move(image), QString() };
}

} // namespace

// Expects the layout to have passed readDibLayout, since compression, depth and size are not
// checked again here.
DecodeResult decodeDibBits(const DibLayout& layout, ByteView bits)
{
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return decodeRle(layout, bits);
    return decodeUncompressed(layout, bits);
}

namespace {

// The layout of a BMP or DIB file and its pixels, as decodeBmpFile reads them.
bool readBmpLayout(ByteView file, DibLayout& layout, ByteView& bits, QString& error)
{
    // Without the "BM" mark the data is read as a DIB from its first byte, and -1 says that the
    // pixels follow the palette.
    if (file.size() < 2 || file.u8(0) != 'B' || file.u8(1) != 'M') {
        // A packed DIB.
        if (!readDibLayout(file, -1, false, layout, error))
            return false;
        bits = file.from(layout.bitsOffset);
        return true;
    }
    constexpr qsizetype kFileHeader = 14;
    // The size field is often wrong in old files when it is smaller than the
    // file; one larger than the file means the file was cut.
    const std::uint32_t declared = file.u32(2);
    const std::uint32_t offBits = file.u32(10);
    if (file.overrun())
        return fail(error, "file header cut short");
    if (declared > static_cast<std::uint64_t>(file.size()))
        return fail(error, "file shorter than its header says");
    // The lower bound keeps offBits - kFileHeader from being negative, which readDibLayout would
    // take for an offset not given.
    if (offBits > static_cast<std::uint64_t>(file.size()) || offBits < kFileHeader)
        return fail(error, "pixel data offset outside the file");
    // From here offsets count from the DIB, not the file: an offBits of 54 becomes 40, right after
    // a 40-byte header.
    const ByteView dib = file.from(kFileHeader);
    if (!readDibLayout(dib, offBits - kFileHeader, false, layout, error))
        return false;
    bits = dib.from(layout.bitsOffset);
    return true;
}

} // namespace

DecodeResult decodePackedDib(ByteView dib)
{
    DibLayout layout;
    QString error;
    if (!readDibLayout(dib, -1, false, layout, error))
        return failure(error);
    return decodeDibBits(layout, dib.from(layout.bitsOffset));
}

DecodeResult decodeBmpFile(ByteView file)
{
    DibLayout layout;
    ByteView bits;
    QString error;
    if (!readBmpLayout(file, layout, bits, error))
        return failure(error);
    return decodeDibBits(layout, bits);
}

// Goes through the same readBmpLayout as decodeBmpFile, so both agree on the size and on which
// headers are refused.
QSize bmpSizeFromHeaders(ByteView file)
{
    DibLayout layout;
    ByteView bits;
    QString error;
    if (!readBmpLayout(file, layout, bits, error) || !dibSizeDecided(layout, bits))
        return {};
    return { layout.width, layout.height };
}

// For run-length data only the length of all the bytes is weighed against the picture's area;
// decodeRle later repeats the test with the bytes its walk really used.
bool dibSizeDecided(const DibLayout& layout, ByteView bits)
{
    // What decodeDibBits refuses before it reads a pixel. The runs and the
    // palette indices are left to the decode, which gives this size or fails.
    if (layout.compression == kRle8 || layout.compression == kRle4)
        return rleCanFill(layout, bits);
    return bits.has(0, dibStride(layout.width, layout.bitCount) * layout.height);
}

} // namespace pictures
