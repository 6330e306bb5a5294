// The conversion of a colour text to a 32-bit integer.

#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(ToInt32, ConvertsDecimalNumbersRoundingHalfToEven)
{
    const struct {
        const char* name;
        const char* text;
        std::optional<std::int32_t> expected;
    } rows[] = {
        { "zero", "0", 0 },
        { "a colour", "16711680", 16711680 },
        { "blanks around", "   42  ", 42 },
        { "plus sign", "+7", 7 },
        { "minus sign", "-1", -1 },
        { "leading zeros", "000255", 255 },
        { "highest", "2147483647", 2147483647 },
        { "lowest", "-2147483648", -2147483647 - 1 },
        { "half rounds down to even", "2.5", 2 },
        { "half rounds up to even", "3.5", 4 },
        { "negative half to even", "-2.5", -2 },
        { "below half", "2.4999999999999999999", 2 },
        { "above half by a far digit", "2.5000000000000000001", 3 },
        { "half of zero", "0.5", 0 },
        { "negative half of zero", "-0.5", 0 },
        { "fraction only", ".6", 1 },
        { "point without fraction", "5.", 5 },
        { "exponent", "1e3", 1000 },
        { "exponent with sign", "1E+2", 100 },
        { "negative exponent reaching a half", "25e-1", 2 },
        { "huge negative exponent", "7e-99999999", 0 },
        { "zero with a huge exponent", "0e99999999", 0 },
        { "highest plus a half rounds to even, out of range", "2147483647.5", std::nullopt },
        { "below the highest plus a half rounds to even", "2147483646.5", 2147483646 },
        { "lowest minus a half rounds to even", "-2147483648.5", -2147483647 - 1 },
        { "one beyond the highest", "2147483648", std::nullopt },
        { "one beyond the lowest", "-2147483649", std::nullopt },
        { "far beyond", "99999999999999999999999", std::nullopt },
        { "huge exponent", "1e99999999", std::nullopt },
        { "empty", "", std::nullopt },
        { "blanks only", "   ", std::nullopt },
        { "letters", "red", std::nullopt },
        { "trailing letter", "12a", std::nullopt },
        { "blank inside", "1 2", std::nullopt },
        { "two signs", "--1", std::nullopt },
        { "point only", ".", std::nullopt },
        { "exponent without digits", "1e", std::nullopt },
        { "exponent without mantissa", "e5", std::nullopt },
        { "tab is no blank", "\t1", std::nullopt },
        { "hexadecimal", "&HFF", std::nullopt },
        { "thousands separator", "1,000", std::nullopt },
        { "full-width digits", "１２", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::int32_t out = 12345;
        const bool ok = settings::toInt32(row.text, out);
        EXPECT_EQ(ok, row.expected.has_value());
        EXPECT_EQ(out, row.expected.value_or(12345)); // untouched on failure
    }
}

} // namespace
