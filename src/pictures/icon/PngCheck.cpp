// The structure of a PNG image: signature, chunk lengths, the header's size.

#include "pictures/icon/PngCheck.h"

#include "pictures/PictureLimits.h"

#include <cstdint>

namespace pictures {

namespace {

// Follows a PNG image's chunks by their declared lengths and reports the first thing wrong as a
// PngFault, looking at no chunk data but the header's sizes. A chunk must pass chunkFits before
// its type or content is read, and the first one goes through checkHeader as well. Nothing is kept
// between calls, so the full walk and the header-only check do not depend on each other.
constexpr std::uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
constexpr qsizetype kChunkFrame = 12; // length, type and check value around the data
constexpr std::uint32_t kLargestNumber = 0x7FFFFFFF; // for lengths and sizes alike
constexpr std::uint32_t kHeaderLength = 13;
constexpr qsizetype kFirstChunk = 8; // after the signature

bool isType(ByteView v, qsizetype at, const char (&type)[5])
{
    for (qsizetype i = 0; i < 4; ++i)
        if (v.u8(at + i) != static_cast<std::uint8_t>(type[i]))
            return false;
    return true;
}

// Whether the chunk at at lies within png, its frame and its data.
bool chunkFits(ByteView png, qsizetype at)
{
    // The frame must be present before the length in it is read; a chunk without data still takes
    // 12 bytes. The sum is formed in qsizetype, not in 32 bits.
    if (!png.has(at, kChunkFrame))
        return false;
    const std::uint32_t length = png.u32BigEndian(at);
    return length <= kLargestNumber && png.has(at, kChunkFrame + qsizetype { length });
}

PngFault checkHeader(ByteView png, qsizetype chunk)
{
    if (!isType(png, chunk + 4, "IHDR"))
        return PngFault::HeaderNotFirst;
    const std::uint32_t width = png.u32BigEndian(chunk + 8);
    const std::uint32_t height = png.u32BigEndian(chunk + 12);
    if (png.u32BigEndian(chunk) != kHeaderLength || width == 0 || height == 0 || width > kLargestNumber
        || height > kLargestNumber)
        return PngFault::BadHeader;
    // Both sides are at most 2^31 - 1 here, so the 64-bit product stays below 2^62 and cannot
    // overflow.
    if (std::int64_t { width } * height > kMaxPixels)
        return PngFault::TooManyPixels;
    return PngFault::None;
}

} // namespace

bool hasPngSignature(ByteView png)
{
    for (qsizetype i = 0; i < 8; ++i)
        if (png.u8(i) != kSignature[i])
            return false;
    return true;
}

PngFault checkPng(ByteView png)
{
    if (!hasPngSignature(png))
        return PngFault::NoSignature;
    qsizetype at = kFirstChunk;
    bool first = true;
    // Each pass moves at on by 12 bytes or more, so the walk ends: an IHDR at 8 with 13 bytes of
    // data puts the next chunk at 8 + 12 + 13 = 33. A remainder of fewer than 12 bytes before any
    // IEND counts as a chunk cut short.
    while (at < png.size()) {
        if (!chunkFits(png, at))
            return PngFault::ChunkCutShort;
        const std::uint32_t length = png.u32BigEndian(at);
        if (first) {
            if (const PngFault fault = checkHeader(png, at); fault != PngFault::None)
                return fault;
            first = false;
        }
        if (isType(png, at + 4, "IEND"))
            return PngFault::None;
        at += kChunkFrame + qsizetype { length };
    }
    return first ? PngFault::HeaderNotFirst : PngFault::NoEnd;
}

PngFault checkPngHeader(ByteView png)
{
    if (!hasPngSignature(png))
        return PngFault::NoSignature;
    if (!chunkFits(png, kFirstChunk))
        return PngFault::ChunkCutShort;
    return checkHeader(png, kFirstChunk);
}

const char* describePngFault(PngFault fault)
{
    // Without a default a compiler can warn when a new fault has no text; the return after the
    // switch serves values outside the enumeration.
    switch (fault) {
    case PngFault::None:
        return "";
    case PngFault::NoSignature:
        return "not a PNG image";
    case PngFault::ChunkCutShort:
        return "damaged PNG image: a chunk runs past the end of the image";
    case PngFault::HeaderNotFirst:
        return "damaged PNG image: no header first";
    case PngFault::BadHeader:
        return "damaged PNG image: header damaged";
    case PngFault::TooManyPixels:
        return "too many pixels";
    case PngFault::NoEnd:
        return "damaged PNG image: no end";
    }
    return "damaged PNG image";
}

} // namespace pictures
