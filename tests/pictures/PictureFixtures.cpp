// Small picture files built in memory for the picture loader's tests.

#include "pictures/PictureFixtures.h"

#include <QGuiApplication>

namespace picture_test {

// Builds the byte strings that the picture tests load: BMP and icon files from separate pieces,
// and metafiles from a chain of Wmf calls. Each builder writes through Bytes, lowest byte first,
// and computes the sizes and offsets that the format wants from the parts it is given. Wmf
// collects finished records in m_records and counts created objects in m_objects; body() then adds
// the metafile header and end record. application() creates the one QGuiApplication on its first
// call, with static argc and argv because Qt keeps using them while the application lives.
QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "picture_test";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    return app;
}

QByteArray infoHeader(int width, int height, int bitCount, std::uint32_t compression, std::uint32_t colours,
    std::uint32_t sizeImage)
{
    Bytes b;
    // Values go in unchecked, so tests can pass a negative height for top-down rows, a doubled one
    // for icons, or plain nonsense.
    b.u32(40)
        .i32(width)
        .i32(height)
        .u16(1)
        .u16(static_cast<unsigned>(bitCount))
        .u32(compression)
        .u32(sizeImage);
    // 2835 pixels per metre is 72 dpi. A colour count of 0 means the full palette of the depth.
    b.i32(2835).i32(2835).u32(colours).u32(0);
    return b.data();
}

QByteArray bmpFile(const QByteArray& dib, qsizetype headerAndPalette)
{
    Bytes b;
    b.u8('B').u8('M').u32(static_cast<std::uint32_t>(14 + dib.size())).u32(0);
    // The caller counts from the start of the DIB, the file from its own start, hence the 14 bytes
    // of file header: 48 becomes 62.
    b.u32(static_cast<std::uint32_t>(14 + headerAndPalette));
    b.raw(dib);
    return b.data();
}

QByteArray quads(std::initializer_list<QRgb> colours)
{
    Bytes b;
    // Blue comes first and the fourth byte is 0, so the alpha of the QRgb is dropped.
    for (QRgb c : colours)
        b.u8(qBlue(c)).u8(qGreen(c)).u8(qRed(c)).u8(0);
    return b.data();
}

QByteArray iconFile(const QList<QByteArray>& images, unsigned type)
{
    Bytes b;
    b.u16(0).u16(type).u16(static_cast<unsigned>(images.size()));
    // The first image follows the 6-byte header and one 16-byte entry per image: with two images
    // at 6 + 32 = 38. If that one has 136 bytes, the next offset is 174.
    auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const QByteArray& image : images) {
        // Directory sizes and depths are left 0, as many old files have them.
        b.u8(0).u8(0).u8(0).u8(0).u16(0).u16(0).u32(static_cast<std::uint32_t>(image.size())).u32(offset);
        offset += static_cast<std::uint32_t>(image.size());
    }
    // A second loop, since the whole directory must precede the first image; the order must match
    // the offsets given above.
    for (const QByteArray& image : images)
        b.raw(image);
    return b.data();
}

QList<QString> argbRows(const QImage& image)
{
    QList<QString> rows;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        QString row;
        // Eight hex digits padded with zeros, so opaque red reads ffff0000 and a transparent pixel
        // 00000000.
        for (int x = 0; x < argb.width(); ++x)
            row += QStringLiteral("%1 ").arg(argb.pixel(x, y), 8, 16, QLatin1Char('0'));
        rows.append(row.trimmed());
    }
    return rows;
}

} // namespace picture_test

namespace picture_test {

Wmf& Wmf::record(std::uint16_t function, std::initializer_list<int> words)
{
    Bytes params;
    for (int w : words)
        params.i16(w);
    return recordBytes(function, params.data());
}

Wmf& Wmf::recordBytes(std::uint16_t function, const QByteArray& params)
{
    // Records are counted in 16-bit words, so an odd byte count gets one zero.
    QByteArray padded = params;
    if (padded.size() % 2)
        padded.append('\0');
    Bytes r;
    // The size includes its own two words and the function word: 8 bytes of parameters give 3 + 4
    // = 7.
    r.u32(static_cast<std::uint32_t>(3 + padded.size() / 2)).u16(function).raw(padded);
    m_records.append(r.data());
    // These functions create an object. Each takes the next slot, so the count so far is the slot
    // of the next one, as long as no object is deleted in between.
    const std::uint16_t creators[] = { 0x02FA, 0x02FB, 0x02FC, 0x00F7, 0x0142, 0x06FF, 0x01F9 };
    for (std::uint16_t c : creators)
        if (c == function)
            ++m_objects;
    return *this;
}

Wmf& Wmf::solidBrush(QRgb colour)
{
    // Must be read before recordBytes, which raises m_objects for the new brush.
    const int slot = m_objects;
    // Style 0 is a solid brush. Metafile colours go red, green, blue, 0, the reverse of the order
    // in quads().
    recordBytes(
        0x02FC, Bytes().u16(0).u8(qRed(colour)).u8(qGreen(colour)).u8(qBlue(colour)).u8(0).u16(0).data());
    return record(0x012D, { slot });
}

Wmf& Wmf::hatchBrush(QRgb colour, int hatch)
{
    const int slot = m_objects;
    recordBytes(0x02FC,
        Bytes()
            .u16(2)
            .u8(qRed(colour))
            .u8(qGreen(colour))
            .u8(qBlue(colour))
            .u8(0)
            .u16(static_cast<unsigned>(hatch))
            .data());
    return record(0x012D, { slot });
}

Wmf& Wmf::nullPen()
{
    const int slot = m_objects;
    // Pen style 5 is the null pen, which draws no outline.
    recordBytes(0x02FA, Bytes().u16(5).i16(0).i16(0).u32(0).data());
    return record(0x012D, { slot });
}

Wmf& Wmf::rectangle(int left, int top, int right, int bottom)
{
    return record(0x041B, { bottom, right, top, left });
}

Wmf& Wmf::font(int height, int charset, const QByteArray& face)
{
    const int slot = m_objects;
    Bytes f;
    f.i16(height).i16(0).i16(0).i16(0).i16(400).u8(0).u8(0).u8(0).u8(static_cast<unsigned>(charset));
    // The face field is 32 bytes; cutting the name at 31 leaves room for at least one ending zero.
    f.u8(0).u8(0).u8(0).u8(0).raw(face.left(31)).raw(QByteArray(32 - face.left(31).size(), '\0'));
    recordBytes(0x02FB, f.data());
    return record(0x012D, { slot });
}

Wmf& Wmf::textOut(int x, int y, const QByteArray& text)
{
    // Unlike in extTextOut, the position comes after the text, so the padding must come first:
    // "abc" is count 3, three letters, one zero, then y and x.
    return recordBytes(
        0x0521, Bytes().u16(static_cast<unsigned>(text.size())).raw(text).pad(2).i16(y).i16(x).data());
}

Wmf& Wmf::extTextOut(int x, int y, const QByteArray& text, int advance)
{
    Bytes p;
    p.i16(y).i16(x).u16(static_cast<unsigned>(text.size())).u16(0).raw(text).pad(2);
    // One advance per byte of text, so a two-byte character takes two entries.
    for (qsizetype i = 0; i < text.size(); ++i)
        p.i16(advance);
    return recordBytes(0x0A32, p.data());
}

QByteArray Wmf::body() const
{
    // Works on a copy, so m_records never holds the end record and the same Wmf can be written out
    // again or extended.
    QByteArray records = m_records + Bytes().u32(3).u16(0).data();
    Bytes header;
    // The total is in words and includes this 18-byte header: with no records but the 6-byte end
    // it is (18 + 6) / 2 = 12.
    header.u16(1).u16(9).u16(0x0300).u32(static_cast<std::uint32_t>((18 + records.size()) / 2));
    header.u16(static_cast<unsigned>(m_objects)).u32(64).u16(0);
    return header.data() + records;
}

QByteArray Wmf::placeable(int left, int top, int right, int bottom, int inch) const
{
    Bytes head;
    head.u32(0x9AC6CDD7)
        .u16(0)
        .i16(left)
        .i16(top)
        .i16(right)
        .i16(bottom)
        .u16(static_cast<unsigned>(inch))
        .u32(0);
    // The check value is the XOR of the ten words before it, so it must be computed once those 20
    // bytes are complete. The casts to unsigned char keep bytes from 0x80 up from being
    // sign-extended into the other bits.
    unsigned sum = 0;
    for (qsizetype i = 0; i < 20; i += 2)
        sum ^= static_cast<unsigned char>(head.data()[i])
            | (static_cast<unsigned char>(head.data()[i + 1]) << 8);
    head.u16(sum);
    return head.data() + body();
}

QByteArray Wmf::plain() const
{
    return body();
}

} // namespace picture_test
