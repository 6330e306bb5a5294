#pragma once

// Decoder for icon (.ICO) and cursor (.CUR) files.
//
// Written here rather than taken from Qt because Qt drops the AND mask of
// 16, 24 and 32-bit images and cannot choose the image a Windows 3.1
// display would show.

#include "pictures/bmp/BmpDecoder.h"

namespace pictures {

// True when file starts like an icon or cursor directory.
bool looksLikeIcon(ByteView file);

// Decodes the image of the directory that a Windows 3.1 display with 256
// colours would pick: the size nearest 32 x 32 (the larger of two equally
// near), at that size the deepest image of at most 8 bits per pixel, else
// the shallowest deeper one, and of equals the first. Transparent where the
// AND mask is set, at every depth; a 32-bit image uses its alpha channel
// unless that is zero throughout, when the mask decides. Screen-inverting
// pixels (mask and colour both set) are shown transparent.
DecodeResult decodeIcon(ByteView file);

// The size in pixels that decodeIcon gives file where it gives a picture,
// from the directory and the chosen image's header alone (a PNG image's
// header chunk): the decode then either gives that size or fails on what
// only the image's data tells. Empty where these already fail the file.
// The pixels are not read.
QSize iconSizeFromHeaders(ByteView file);

} // namespace pictures
