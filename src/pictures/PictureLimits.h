#pragma once

// What one picture load may take, for every format: each decoder checks the
// sizes a file declares against these before it allocates anything or hands
// the bytes to a library's reader.

#include <QtGlobal>
#include <cstdint>

namespace pictures {

// The largest picture decoded, in pixels: 16384 x 16384 still loads. At four
// bytes a pixel, one decoded picture then holds at most 1 GiB.
inline constexpr int kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = std::int64_t { kMaxSide } * kMaxSide;
inline constexpr std::int64_t kMaxDecodedBytes = kMaxPixels * 4;

// Files larger than this are not read: 1 GiB holds a 16384 x 16384 bitmap at
// 24 bits per pixel.
inline constexpr qint64 kMaxFileBytes = qint64 { 1 } << 30;

// Metafiles larger than this are refused; the format's 16-bit coordinates
// make a bigger one absurd.
inline constexpr qsizetype kMaxMetafileBytes = qsizetype { 64 } << 20;

// Where a plain metafile's box size is told before its decode, only this
// many bytes of its records are read for the window extent that decides it
// (a writer puts it among the first records); a metafile whose extent comes
// later is sized by its decode.
inline constexpr qsizetype kMetafileSizeScanBytes = qsizetype { 64 } << 10;

} // namespace pictures
