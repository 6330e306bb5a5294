#include "units/Colour.h"

#include <gtest/gtest.h>

namespace {

// 00BBGGRR: red in the low byte; the high byte carries no colour.
TEST(Colour, SystemEncodingBothWays)
{
    const struct {
        std::uint32_t value;
        int red, green, blue;
    } rows[] = { { 0x000000FF, 255, 0, 0 }, { 0x0000FF00, 0, 255, 0 }, { 0x00FF0000, 0, 0, 255 },
        { 16711680, 0, 0, 255 }, { 0xFF123456, 0x56, 0x34, 0x12 } };
    for (const auto& row : rows) {
        const QColor colour = units::colourFromSystem(row.value);
        EXPECT_EQ(colour, QColor(row.red, row.green, row.blue)) << row.value;
        EXPECT_EQ(units::colourToSystem(colour), std::int32_t(row.value & 0xFFFFFF)) << row.value;
    }
}

} // namespace
