#pragma once

// Small picture files built in memory for the picture loader's tests: a
// little-endian byte writer and builders for BMP and ICO files.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <initializer_list>

class QGuiApplication;

namespace picture_test {

// The one QGuiApplication of the test executable (fonts and painting need it).
QGuiApplication& application();

class Bytes {
public:
    Bytes& u8(unsigned v)
    {
        m_data.append(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& i16(int v) { return u16(static_cast<unsigned>(v) & 0xFFFF); }
    Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Bytes& bytes(std::initializer_list<unsigned> list)
    {
        for (unsigned v : list)
            u8(v);
        return *this;
    }
    Bytes& raw(const QByteArray& more)
    {
        m_data.append(more);
        return *this;
    }
    Bytes& pad(qsizetype toMultiple)
    {
        while (m_data.size() % toMultiple)
            u8(0);
        return *this;
    }
    qsizetype size() const { return m_data.size(); }
    const QByteArray& data() const { return m_data; }
    void put32(qsizetype at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

private:
    QByteArray m_data;
};

// A BITMAPINFOHEADER (40 bytes) with the given fields.
QByteArray infoHeader(int width, int height, int bitCount, std::uint32_t compression = 0,
    std::uint32_t colours = 0, std::uint32_t sizeImage = 0);

// A BMP file: file header, then dib (header, palette and pixels).
QByteArray bmpFile(const QByteArray& dib, qsizetype headerAndPalette);

// Palette entries as BGRX quads.
QByteArray quads(std::initializer_list<QRgb> colours);

// An icon file of one image given as a packed DIB (its height doubled).
QByteArray iconFile(const QList<QByteArray>& images, unsigned type = 1);

// The pixels of image as #AARRGGBB texts, row by row, for readable failures.
QList<QString> argbRows(const QImage& image);

} // namespace picture_test

namespace picture_test {

// A metafile built record by record; params are 16-bit words as stored
// (most records store y before x and bottom-right before top-left).
class Wmf {
public:
    Wmf& record(std::uint16_t function, std::initializer_list<int> words);
    Wmf& recordBytes(std::uint16_t function, const QByteArray& params);
    // Solid brush, solid pen of the given width, or a null pen, selected at once.
    Wmf& solidBrush(QRgb colour);
    Wmf& hatchBrush(QRgb colour, int hatch);
    Wmf& nullPen();
    Wmf& rectangle(int left, int top, int right, int bottom);
    // A font of the given height (negative: the em), character set and
    // face (bytes as stored, up to 31), selected at once.
    Wmf& font(int height, int charset, const QByteArray& face);
    Wmf& textOut(int x, int y, const QByteArray& text);
    // ExtTextOut without a box, every character advance wide.
    Wmf& extTextOut(int x, int y, const QByteArray& text, int advance);
    // The file: a placeable header (when inch > 0) with the given frame, the
    // metafile header, the records and the end record.
    QByteArray placeable(int left, int top, int right, int bottom, int inch) const;
    QByteArray plain() const;

private:
    QByteArray body() const;
    QByteArray m_records;
    int m_objects = 0;
};

inline constexpr std::uint16_t kWmfSetWindowOrg = 0x020B, kWmfSetWindowExt = 0x020C, kWmfRectangle = 0x041B,
                               kWmfEllipse = 0x0418, kWmfSetBkMode = 0x0102, kWmfSetBkColor = 0x0201,
                               kWmfSetPolyFillMode = 0x0106, kWmfPolygon = 0x0324, kWmfSaveDc = 0x001E,
                               kWmfRestoreDc = 0x0127, kWmfIntersectClipRect = 0x0416,
                               kWmfExcludeClipRect = 0x0415, kWmfSetRop2 = 0x0104, kWmfStretchDib = 0x0F43,
                               kWmfTextOut = 0x0521, kWmfCreateFont = 0x02FB, kWmfSetTextColor = 0x0209,
                               kWmfSelectObject = 0x012D, kWmfExtTextOut = 0x0A32;

} // namespace picture_test
