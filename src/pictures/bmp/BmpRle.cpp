// Run-length (RLE4 and RLE8) bitmap pixels.

#include "pictures/bmp/BmpRle.h"

namespace pictures {

namespace {

// A run-length stream can describe far more pixels than it has bytes (a
// delta escape skips up to 255 rows in 4 bytes). Bitmaps up to this many
// pixels are decoded whatever their size; larger ones need at least one
// byte of data per kPixelsPerByte pixels, so a few hundred bytes cannot make
// us allocate gigabytes.
constexpr std::int64_t kFreePixels = std::int64_t { 4 } << 20;
constexpr std::int64_t kPixelsPerByte = 1024;

class RleCursor {
public:
    RleCursor(const DibLayout& layout, QImage& image)
        : m_layout(layout)
        , m_image(image)
    { }

    // Writes count pixels of the given palette index (or pair for RLE4).
    bool put(unsigned index)
    {
        if (m_x >= m_layout.width || m_y >= m_layout.height)
            return false;
        const auto count = static_cast<unsigned>(m_layout.palette.size());
        if (index >= count)
            m_badIndex = true;
        auto* row = reinterpret_cast<QRgb*>(m_image.scanLine(m_layout.height - 1 - m_y));
        row[m_x++] = index < count ? m_layout.palette[index] : 0;
        return true;
    }
    void endOfLine()
    {
        m_x = 0;
        ++m_y;
    }
    bool delta(int dx, int dy)
    {
        m_x += dx;
        m_y += dy;
        return m_x <= m_layout.width && m_y < m_layout.height;
    }
    bool lastRowReached() const { return m_y >= m_layout.height - 1; }
    bool badIndex() const { return m_badIndex; }

private:
    const DibLayout& m_layout;
    QImage& m_image;
    int m_x = 0;
    int m_y = 0;
    bool m_badIndex = false;
};

DecodeResult failure(const char* why)
{
    return { QImage(), QString::fromLatin1(why) };
}

// Pixel number i of a run whose data byte (or bytes) is value.
unsigned nibble(bool four, unsigned value, int i)
{
    if (!four)
        return value;
    return i % 2 == 0 ? value >> 4 : value & 0x0F;
}

} // namespace

DecodeResult decodeRle(const DibLayout& layout, ByteView bits)
{
    const std::int64_t pixels = std::int64_t { layout.width } * layout.height;
    if (pixels > kFreePixels && pixels / kPixelsPerByte > bits.size())
        return failure("run-length data far too short for the bitmap size");
    QImage image(layout.width, layout.height, QImage::Format_ARGB32);
    if (image.isNull())
        return failure("out of memory");
    image.fill(Qt::transparent);
    const bool four = layout.compression == 2;
    RleCursor cursor(layout, image);
    qsizetype at = 0;
    // Each turn consumes at least two bytes, so the loop ends with the data.
    while (true) {
        if (!bits.has(at, 2)) {
            // Some writers leave out the final end-of-bitmap escape.
            if (!cursor.lastRowReached())
                return failure("run-length data cut short");
            break;
        }
        const unsigned first = bits.u8(at);
        const unsigned second = bits.u8(at + 1);
        at += 2;
        if (first > 0) {
            for (int i = 0; i < static_cast<int>(first); ++i)
                if (!cursor.put(nibble(four, second, i)))
                    return failure("run past the end of a row");
            continue;
        }
        if (second == 0) {
            cursor.endOfLine();
        } else if (second == 1) {
            break;
        } else if (second == 2) {
            if (!bits.has(at, 2) || !cursor.delta(bits.u8(at), bits.u8(at + 1)))
                return failure("run-length delta out of the bitmap");
            at += 2;
        } else {
            const qsizetype bytes = four ? (second + 1) / 2 : second;
            if (!bits.has(at, bytes))
                return failure("run-length data cut short");
            for (int i = 0; i < static_cast<int>(second); ++i)
                if (!cursor.put(nibble(four, bits.u8(at + (four ? i / 2 : i)), i)))
                    return failure("run past the end of a row");
            at += (bytes + 1) & ~qsizetype { 1 };
        }
    }
    if (cursor.badIndex())
        return failure("pixel index beyond the palette");
    return { std::move(image), QString() };
}

} // namespace pictures
