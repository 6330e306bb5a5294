#pragma once

// The system's colour encoding: a 32-bit integer 00BBGGRR (red in the low
// byte). The high byte carries no colour.

#include <QColor>
#include <cstdint>

namespace units {

inline QColor colourFromSystem(std::uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
        static_cast<int>((value >> 16) & 0xFF));
}

inline std::int32_t colourToSystem(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

} // namespace units
