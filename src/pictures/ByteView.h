#pragma once

// Bounds-checked little-endian reads (and the one big-endian read that PNG
// needs) over a byte range that the decoders do
// not own. A read past the end yields 0 and marks the view as overrun, so a
// decoder can read a whole header and test once.

#include <QByteArrayView>
#include <cstdint>

namespace pictures {

class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, qsizetype size)
        : m_data(data)
        , m_size(size < 0 ? 0 : size)
    { }
    explicit ByteView(QByteArrayView bytes)
        : ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())
    { }

    qsizetype size() const { return m_size; }
    const std::uint8_t* data() const { return m_data; }
    bool overrun() const { return m_overrun; }
    bool has(qsizetype offset, qsizetype count) const
    {
        return offset >= 0 && count >= 0 && offset <= m_size && count <= m_size - offset;
    }

    // The bytes [offset, offset + count), clipped to the view; clipping marks an overrun.
    ByteView sub(qsizetype offset, qsizetype count) const
    {
        if (offset < 0 || offset > m_size) {
            m_overrun = true;
            return {};
        }
        if (count < 0 || count > m_size - offset) {
            m_overrun = true;
            count = m_size - offset;
        }
        return ByteView(m_data + offset, count);
    }
    ByteView from(qsizetype offset) const { return sub(offset, offset <= m_size ? m_size - offset : 0); }

    std::uint8_t u8(qsizetype offset) const
    {
        if (!has(offset, 1)) {
            m_overrun = true;
            return 0;
        }
        return m_data[offset];
    }
    std::uint16_t u16(qsizetype offset) const
    {
        if (!has(offset, 2)) {
            m_overrun = true;
            return 0;
        }
        return static_cast<std::uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
    }
    std::uint32_t u32(qsizetype offset) const
    {
        if (!has(offset, 4)) {
            m_overrun = true;
            return 0;
        }
        return static_cast<std::uint32_t>(m_data[offset])
            | (static_cast<std::uint32_t>(m_data[offset + 1]) << 8)
            | (static_cast<std::uint32_t>(m_data[offset + 2]) << 16)
            | (static_cast<std::uint32_t>(m_data[offset + 3]) << 24);
    }
    // Big-endian, as PNG images inside icons store their numbers.
    std::uint32_t u32BigEndian(qsizetype offset) const
    {
        if (!has(offset, 4)) {
            m_overrun = true;
            return 0;
        }
        return (static_cast<std::uint32_t>(m_data[offset]) << 24)
            | (static_cast<std::uint32_t>(m_data[offset + 1]) << 16)
            | (static_cast<std::uint32_t>(m_data[offset + 2]) << 8)
            | static_cast<std::uint32_t>(m_data[offset + 3]);
    }
    std::int16_t i16(qsizetype offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(qsizetype offset) const { return static_cast<std::int32_t>(u32(offset)); }

private:
    const std::uint8_t* m_data = nullptr;
    qsizetype m_size = 0;
    mutable bool m_overrun = false;
};

} // namespace pictures
