#pragma once

// Decoder for Windows and OS/2 bitmaps: BMP files, DIB files with or without
// the file header, and the packed DIBs inside icons and metafiles.
//
// Written here rather than taken from Qt because Qt leaves pixels
// uninitialised for truncated files and run-length deltas and reads a ".dib"
// name as a headerless DIB only. Every read is bounds-checked, and sizes are
// checked against the bytes present and against kMaxPixels before anything
// is allocated.

#include "pictures/ByteView.h"
#include "pictures/PictureLimits.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

namespace pictures {

struct DecodeResult {
    QImage image; // null on failure
    QString error; // why, when image is null
};

// The parsed info header of a DIB, with its palette.
struct DibLayout {
    int width = 0;
    int height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    std::array<std::uint32_t, 4> masks {}; // red, green, blue, alpha (alpha 0: opaque)
    QList<QRgb> palette;
    qsizetype bitsOffset = 0; // from the start of the DIB
};

// Reads the info header (BITMAPCOREHEADER, BITMAPINFOHEADER and its V2 to V5
// and OS/2 2.x forms), the bit-field masks and the palette of the DIB at the
// start of dib. fileBitsOffset is where the pixels start when a file header
// gives it (relative to dib), or -1 when they follow the palette. halfHeight
// reads an icon's header, whose height counts the AND mask too.
bool readDibLayout(
    ByteView dib, qsizetype fileBitsOffset, bool halfHeight, DibLayout& layout, QString& error);

// Bytes per row of uncompressed pixels.
qsizetype dibStride(int width, int bitCount);

// Decodes the pixels of a DIB whose layout was read by readDibLayout.
DecodeResult decodeDibBits(const DibLayout& layout, ByteView bits);

// A packed DIB: info header, palette and pixels in one block.
DecodeResult decodePackedDib(ByteView dib);

// A BMP or DIB file: with a "BM" file header, or a packed DIB without one.
DecodeResult decodeBmpFile(ByteView file);

// The size in pixels that decodeBmpFile gives file where it gives a
// picture, from the headers alone: the decode then either gives a picture
// of that size or fails on what only the pixels tell (run-length damage, an
// index beyond a short palette). Empty where the headers already fail the
// file. The pixels are not read.
QSize bmpSizeFromHeaders(ByteView file);

// Whether decodeDibBits(layout, bits) gives either a picture of layout's
// size or a failure that the pixels alone cause, as above: false where it
// is sure to fail before it reads them.
bool dibSizeDecided(const DibLayout& layout, ByteView bits);

} // namespace pictures
