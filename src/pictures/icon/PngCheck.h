#pragma once

// The structure of a PNG image, checked before the bytes reach Qt's PNG
// reader. libpng allocates what a chunk's length field declares before it
// finds that the data ends sooner, so one damaged length costs gigabytes;
// walking the chunks here costs a few reads per chunk.

#include "pictures/ByteView.h"

namespace pictures {

enum class PngFault {
    None,
    NoSignature, // the eight-byte signature is missing
    ChunkCutShort, // a chunk's header, data or check value runs past the end
    HeaderNotFirst, // the first chunk is not IHDR
    BadHeader, // IHDR of the wrong length, or a width or height of 0 or over 2^31 - 1
    TooManyPixels, // width x height over kMaxPixels
    NoEnd, // the chunks end without IEND
};

// True when png starts with the eight-byte PNG signature.
bool hasPngSignature(ByteView png);

// Walks the chunks of png from the signature to IEND. Bytes after IEND are
// not read, as libpng does not read them.
PngFault checkPng(ByteView png);

// The signature and the header chunk of png, the first, alone: what checkPng
// finds there, None when it finds nothing wrong there.
PngFault checkPngHeader(ByteView png);

// The reason a damaged picture gives for fault, for the line on standard error.
const char* describePngFault(PngFault fault);

} // namespace pictures
