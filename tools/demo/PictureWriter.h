#pragma once

// Writers for the picture files of the demo: Windows bitmaps of 4, 8 and 24
// bits per pixel and 16-colour icons with an AND mask. Qt writes bitmaps of
// 24 and 32 bits only and no 16-colour icons, so the demo writes its own.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

namespace demo {

// The sixteen colours of the VGA palette, in the order of the Windows palette.
QList<QRgb> vgaPalette();

// The image in the given colours (at most 256), as an Indexed8 image. With
// dither, the error of each pixel is spread to its neighbours (Floyd and
// Steinberg); Qt's own conversion to a given colour table does not dither.
QImage quantized(const QImage& image, const QList<QRgb>& colours, bool dither);

// A bottom-up, uncompressed bitmap file of 24 bits per pixel.
QByteArray bmp24(const QImage& image);

// A bottom-up, uncompressed bitmap file of 4 or 8 bits per pixel from an
// Indexed8 image whose colour table has at most 2^bitsPerPixel entries.
// Gives an empty array for any other image or depth.
QByteArray bmpIndexed(const QImage& indexed, int bitsPerPixel);

// A one-image icon file of 4 bits per pixel in the VGA palette. Pixels with
// alpha below 128 are masked out; the others take their nearest VGA colour.
// Gives an empty array for an image larger than 255 x 255.
QByteArray ico16(const QImage& image);

// Writes bytes to path whole; false when the file cannot be written.
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace demo
