#pragma once

// Run-length (RLE4 and RLE8) bitmap pixels.

#include "pictures/bmp/BmpDecoder.h"

namespace pictures {

// Pixels that the runs never reach (delta and end-of-line or end-of-bitmap
// escapes) stay transparent, so the box's background shows there, as it does
// around a metafile's drawing. A run past the end of a row or a move out of
// the bitmap is damage: the whole picture is refused. The stream is followed
// to its end once before the bitmap is allocated, so damage costs no more
// than the bytes.
DecodeResult decodeRle(const DibLayout& layout, ByteView bits);

// False where bits are too few to hold the runs that decodeRle asks of a
// bitmap of layout's size, whatever they say: the decode is then sure to
// fail. Reads none of them.
bool rleCanFill(const DibLayout& layout, ByteView bits);

} // namespace pictures
