// Run-length (RLE4 and RLE8) bitmap pixels.

#include "pictures/bmp/BmpRle.h"

#include <algorithm>

namespace pictures {

namespace {

// A run-length stream can describe far more pixels than it has bytes: a
// delta escape skips up to 255 rows in 4 bytes, an end of line the rest of
// a row in 2, and an end of bitmap everything after it. Where it draws, two
// bytes make at most 255 pixels. Bitmaps up to kFreePixels pixels are
// decoded whatever their size; larger ones need a byte of runs up to the
// end of the bitmap for every kPixelsPerByte pixels, as a stream that draws
// them all has, so a few hundred bytes cannot make us allocate gigabytes.
constexpr std::int64_t kFreePixels = std::int64_t { 4 } << 20;
constexpr std::int64_t kPixelsPerByte = 128;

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

// Where the runs go: into the rows of image, or, with no image, nowhere, so
// that a stream is checked whole before its bitmap is allocated.
class RleCursor {
public:
    RleCursor(const DibLayout& layout, QImage* image)
        : m_layout(layout)
        , m_image(image)
    { }

    // Places count pixels, pixel i of palette index index(i). The first
    // distinct pixels are all the indices the run holds (an encoded run
    // repeats one or two).
    template <typename Index> bool run(int count, int distinct, Index index)
    {
        if (m_y >= m_layout.height || count > m_layout.width - m_x)
            return false;
        const auto colours = static_cast<unsigned>(m_layout.palette.size());
        for (int i = 0; i < distinct; ++i)
            m_badIndex = m_badIndex || index(i) >= colours;
        if (m_image && !m_badIndex) {
            QRgb* row = reinterpret_cast<QRgb*>(m_image->scanLine(m_layout.height - 1 - m_y)) + m_x;
            if (distinct == 1)
                std::fill_n(row, count, m_layout.palette[static_cast<qsizetype>(index(0))]);
            else
                for (int i = 0; i < count; ++i)
                    row[i] = m_layout.palette[static_cast<qsizetype>(index(i))];
        }
        m_x += count;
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
    QImage* m_image;
    int m_x = 0;
    int m_y = 0;
    bool m_badIndex = false;
};

struct Walk {
    const char* error = nullptr; // why the stream is damaged
    qsizetype used = 0; // bytes up to the end of the bitmap
};

// Follows the stream to its end of bitmap (or the end of the data),
// placing its runs with cursor.
Walk walk(const DibLayout& layout, ByteView bits, RleCursor& cursor)
{
    const bool four = layout.compression == 2;
    qsizetype at = 0;
    // Each turn consumes at least two bytes, so the loop ends with the data.
    while (true) {
        if (!bits.has(at, 2)) {
            // Some writers leave out the final end-of-bitmap escape.
            if (!cursor.lastRowReached())
                return { "run-length data cut short", at };
            break;
        }
        const unsigned first = bits.u8(at);
        const unsigned second = bits.u8(at + 1);
        at += 2;
        if (first > 0) {
            const int count = static_cast<int>(first);
            if (!cursor.run(
                    count, std::min(count, four ? 2 : 1), [&](int i) { return nibble(four, second, i); }))
                return { "run past the end of a row", at };
            continue;
        }
        if (second == 0) {
            cursor.endOfLine();
        } else if (second == 1) {
            break;
        } else if (second == 2) {
            if (!bits.has(at, 2) || !cursor.delta(bits.u8(at), bits.u8(at + 1)))
                return { "run-length delta out of the bitmap", at };
            at += 2;
        } else {
            const int count = static_cast<int>(second);
            const qsizetype bytes = four ? (count + 1) / 2 : count;
            if (!bits.has(at, bytes))
                return { "run-length data cut short", at };
            const std::uint8_t* data = bits.data() + at;
            if (!cursor.run(count, count, [&](int i) { return nibble(four, data[four ? i / 2 : i], i); }))
                return { "run past the end of a row", at };
            at += (bytes + 1) & ~qsizetype { 1 };
        }
    }
    if (cursor.badIndex())
        return { "pixel index beyond the palette", at };
    return { nullptr, at };
}

// Whether used bytes of runs are enough for a bitmap of layout's size.
bool enoughRuns(const DibLayout& layout, qsizetype used)
{
    const std::int64_t pixels = std::int64_t { layout.width } * layout.height;
    return pixels <= kFreePixels || pixels / kPixelsPerByte <= used;
}

} // namespace

bool rleCanFill(const DibLayout& layout, ByteView bits)
{
    return enoughRuns(layout, bits.size());
}

DecodeResult decodeRle(const DibLayout& layout, ByteView bits)
{
    RleCursor check(layout, nullptr);
    const Walk checked = walk(layout, bits, check);
    if (checked.error)
        return failure(checked.error);
    if (!enoughRuns(layout, checked.used))
        return failure("run-length data far too short for the bitmap size");
    QImage image(layout.width, layout.height, QImage::Format_ARGB32);
    if (image.isNull())
        return failure("out of memory");
    image.fill(Qt::transparent);
    RleCursor cursor(layout, &image);
    walk(layout, bits, cursor);
    return { std::move(image), QString() };
}

} // namespace pictures
