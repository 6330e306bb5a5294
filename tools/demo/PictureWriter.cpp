// Windows bitmap and icon writers for the demo pictures.

#include "demo/PictureWriter.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace demo {
namespace {

// Builds bitmap and icon files as byte arrays in memory and writes such arrays to disk. Colours
// are first reduced to palette indices, which are then packed into padded rows, bottom row first;
// the 24-bit writer skips the palette and stores its colours directly. The headers come before the
// pixels but hold their sizes and offsets, so each writer works these out before it appends
// anything. The indexed bitmap and the icon share the row packer, the palette writer and the info
// header.
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPixelsPerMetre = 2835; // 72 dots per inch

// Low byte first, as Windows files need. The unsigned cast keeps the low 16 bits and makes the
// shift independent of sign.
void put16(QByteArray& out, int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

// Takes 64 bits so that callers can pass size sums unconverted; just the low 32 bits are written.
void put32(QByteArray& out, qint64 value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((v >> shift) & 0xFF));
}

// Rows of a device-independent bitmap are padded to a multiple of 4 bytes.
int rowBytes(int width, int bitsPerPixel)
{
    // Adding 31 rounds up to whole 32-bit words: 10 pixels of 4 bits give (40 + 31) / 32 = 2
    // words, so 8 bytes for 5 bytes of pixels.
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The fields must add up to kInfoHeaderSize, since the pixel offsets are computed from it. A
// positive height tells readers that the bottom row comes first, which is how the rows are written
// here.
void putInfoHeader(QByteArray& out, int width, int height, int bitsPerPixel, int imageBytes, int colours)
{
    put32(out, kInfoHeaderSize);
    put32(out, width);
    put32(out, height);
    put16(out, 1); // planes
    put16(out, bitsPerPixel);
    put32(out, 0); // no compression
    put32(out, imageBytes);
    put32(out, kPixelsPerMetre);
    put32(out, kPixelsPerMetre);
    // Zero here means no palette, as in bmp24. The zero after it marks all colours as important.
    put32(out, colours);
    put32(out, 0);
}

// Four bytes a colour, blue first and a zero last. The offset in bmpIndexed and the resource size
// in ico16 count on these four bytes.
void putPalette(QByteArray& out, const QList<QRgb>& colours)
{
    for (QRgb c : colours) {
        out.append(static_cast<char>(qBlue(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qRed(c)));
        out.append('\0');
    }
}

void putFileHeader(QByteArray& out, qint64 fileSize, qint64 pixelOffset)
{
    // The explicit length appends just the two letters; with the three 32-bit fields they make the
    // 14 bytes of kFileHeaderSize.
    out.append("BM", 2);
    put32(out, fileSize);
    put32(out, 0); // reserved
    put32(out, pixelOffset);
}

// The pixel rows of an Indexed8 image, bottom row first, packed at 4 or 8 bits.
QByteArray packedRows(const QImage& indexed, int bitsPerPixel)
{
    const int stride = rowBytes(indexed.width(), bitsPerPixel);
    // Zero filling leaves the padding bytes, and the spare low nibble of an odd width, at zero.
    QByteArray rows(qsizetype(stride) * indexed.height(), '\0');
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* src = indexed.constScanLine(y);
        char* dst = rows.data() + qsizetype(indexed.height() - 1 - y) * stride;
        for (int x = 0; x < indexed.width(); ++x) {
            // At 4 bits two pixels share a byte: indices 3 and 10 give 0x30, then 0x3A. The even
            // pixel must come first because it overwrites the whole byte, while the odd one is
            // merged in.
            if (bitsPerPixel == 8)
                dst[x] = static_cast<char>(src[x]);
            else if (x % 2 == 0)
                dst[x / 2] = static_cast<char>(src[x] << 4); // the left pixel is the high nibble
            else
                dst[x / 2] = static_cast<char>(dst[x / 2] | (src[x] & 0x0F));
        }
    }
    return rows;
}

// Appends at the end only, so existing indices keep their colours. A list that is already long
// enough comes back unchanged.
QList<QRgb> paddedPalette(QList<QRgb> colours, int count)
{
    while (colours.size() < count)
        colours.append(qRgb(0, 0, 0));
    return colours;
}

// The list needs at least one colour, because quantized reads the chosen entry back. Equal
// distances keep the lower index: in the VGA palette, grey 64 is as far from black as from grey
// 128, and black wins.
int nearest(const QList<QRgb>& colours, int r, int g, int b)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < colours.size(); ++i) {
        const int dr = qRed(colours[i]) - r, dg = qGreen(colours[i]) - g, db = qBlue(colours[i]) - b;
        // Green weighs most and blue least, as the eye judges them. The largest possible sum, 9 *
        // 255 * 255 = 585225, is below the starting value, so the first colour always replaces it.
        const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace

QImage quantized(const QImage& image, const QList<QRgb>& colours, bool dither)
{
    // With 32 bits a pixel, a row can be read directly as QRgb values.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(colours);
    const int w = rgb.width();
    // The error carried into this row and the next, per channel, in 1/16ths.
    std::vector<int> here(3 * qsizetype(w + 2), 0), below(3 * qsizetype(w + 2), 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Pixel x uses slot x + 1. The spare slot at each end takes the error that falls off
            // the row, so the spreading below needs no edge checks.
            int* e = &here[3 * qsizetype(x + 1)];
            // Clamping keeps the wanted colour a real one, and since the error is measured from
            // the clamped value, it cannot pile up without limit.
            const int want[3] = { qBound(0, qRed(src[x]) + e[0] / 16, 255),
                qBound(0, qGreen(src[x]) + e[1] / 16, 255), qBound(0, qBlue(src[x]) + e[2] / 16, 255) };
            const int index = nearest(colours, want[0], want[1], want[2]);
            dst[x] = static_cast<uchar>(index);
            // Without dithering no error is ever stored, so each pixel simply takes its nearest
            // colour.
            if (!dither)
                continue;
            const int got[3] = { qRed(colours[index]), qGreen(colours[index]), qBlue(colours[index]) };
            for (int ch = 0; ch < 3; ++ch) {
                // The weights 7, 3, 5 and 1 add up to the 16 that the reader divides by. Wanting
                // 100 and getting 128 gives -28, spread as -196, -84, -140 and -28, which is 16 *
                // -28 in sum.
                const int err = want[ch] - got[ch];
                here[3 * qsizetype(x + 2) + ch] += err * 7;
                below[3 * qsizetype(x) + ch] += err * 3;
                below[3 * qsizetype(x + 1) + ch] += err * 5;
                below[3 * qsizetype(x + 2) + ch] += err;
            }
        }
        // Swap first, then clear: the next row takes over its collected error, and the used buffer
        // starts again at zero.
        here.swap(below);
        std::fill(below.begin(), below.end(), 0);
    }
    return out;
}

QList<QRgb> vgaPalette()
{
    // Black must stay at index 0, because ico16 writes that index for masked pixels.
    return { qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128),
        qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(255, 0, 0),
        qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255),
        qRgb(255, 255, 255) };
}

QByteArray bmp24(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int stride = rowBytes(rgb.width(), 24);
    const int imageBytes = stride * rgb.height();
    QByteArray out;
    // The pixels start at 14 + 40 = 54. A 480 x 320 picture has rows of 1440 bytes, so 460800
    // bytes of pixels and a file of 460854.
    putFileHeader(out, kFileHeaderSize + kInfoHeaderSize + imageBytes, kFileHeaderSize + kInfoHeaderSize);
    putInfoHeader(out, rgb.width(), rgb.height(), 24, imageBytes, 0);
    for (int y = rgb.height() - 1; y >= 0; --y) {
        const uchar* src = rgb.constScanLine(y);
        // The row has the full padded length, so the bytes after the last pixel stay zero.
        QByteArray row(stride, '\0');
        for (qsizetype x = 0; x < rgb.width(); ++x) {
            row[3 * x] = static_cast<char>(src[3 * x + 2]); // stored blue, green, red
            row[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
            row[3 * x + 2] = static_cast<char>(src[3 * x]);
        }
        out.append(row);
    }
    return out;
}

QByteArray bmpIndexed(const QImage& indexed, int bitsPerPixel)
{
    // The colour count is checked as well as the format, since an index above 15 would not fit a
    // nibble.
    if (indexed.format() != QImage::Format_Indexed8 || (bitsPerPixel != 4 && bitsPerPixel != 8)
        || indexed.colorCount() > (1 << bitsPerPixel))
        return {};
    // A full table fixes the pixel offset for each depth: 54 + 64 = 118 at 4 bits, 54 + 1024 =
    // 1078 at 8 bits.
    const QList<QRgb> colours = paddedPalette(indexed.colorTable(), 1 << bitsPerPixel);
    const QByteArray rows = packedRows(indexed, bitsPerPixel);
    const qint64 offset = kFileHeaderSize + kInfoHeaderSize + 4 * colours.size();
    QByteArray out;
    putFileHeader(out, offset + rows.size(), offset);
    putInfoHeader(out, indexed.width(), indexed.height(), bitsPerPixel, static_cast<int>(rows.size()),
        static_cast<int>(colours.size()));
    putPalette(out, colours);
    out.append(rows);
    return out;
}

QByteArray ico16(const QImage& image)
{
    // The icon directory stores width and height in one byte each, where a zero would be read as
    // 256.
    if (image.isNull() || image.width() > 255 || image.height() > 255)
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QImage indexed = quantized(argb, vgaPalette(), false);

    // Masked pixels are black in the colour plane, so that the icon shows the
    // background there on any device.
    QImage colourPlane = indexed;
    const int maskStride = rowBytes(argb.width(), 1);
    QByteArray mask(qsizetype(maskStride) * argb.height(), '\0');
    for (int y = 0; y < argb.height(); ++y) {
        // The mask is stored bottom row first, like the colour rows from packedRows.
        char* maskRow = mask.data() + qsizetype(argb.height() - 1 - y) * maskStride;
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(argb.pixel(x, y)) < 128) {
                colourPlane.setPixel(x, y, 0);
                // A set bit lets the background through. The leftmost pixel is the highest bit: x
                // = 10 sets 0x20 in byte 1.
                maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    const QByteArray colourRows = packedRows(colourPlane, 4);
    const int imageBytes = static_cast<int>(colourRows.size() + mask.size());
    // For a 32 x 32 icon: 512 bytes of colour and 128 of mask, with 40 of header and 64 of
    // palette, make 744.
    const int resourceBytes = kInfoHeaderSize + 16 * 4 + imageBytes;

    QByteArray out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon, not a cursor
    put16(out, 1); // one image
    out.append(static_cast<char>(argb.width()));
    out.append(static_cast<char>(argb.height()));
    out.append(static_cast<char>(16)); // colours
    out.append('\0');
    put16(out, 1); // planes
    put16(out, 4); // bits per pixel
    put32(out, resourceBytes);
    put32(out, 6 + 16); // the image follows the directory
    // The height of an icon's bitmap counts the colour plane and the mask.
    putInfoHeader(out, argb.width(), 2 * argb.height(), 4, imageBytes, 16);
    putPalette(out, vgaPalette());
    out.append(colourRows);
    out.append(mask);
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short or failed write does not match the size. The flush pushes out buffered bytes, so
    // that a late error is still reported here.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace demo
