// The numbers a text holds: the conversion of a colour text to a 32-bit
// integer, and the real number that the show's cells are read as.

#include "settings/SettingsFile.h"
#include "settings/Text.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// A half goes to the even neighbour, 2.5 to 2 but 3.5 to 4, and the digits of the text decide:
// 2.4999999999999999999 would already be 2.5 as a double, yet must give 2. The range is tested
// after rounding, so 2147483647.5 becomes 2147483648 and is refused, while -2147483648.5 becomes
// the lowest value and is accepted.
TEST(ToInt32, ConvertsDecimalNumbersRoundingHalfToEven)
{
    const struct {
        const char* name;
        const char* text;
        // Empty means the text is refused. The lowest value is written as -2147483647 - 1 because
        // 2147483648 does not fit an int, and the minus would apply to a wider type.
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
        // A marker that no row expects, so a write to out on a refused text would show.
        std::int32_t out = 12345;
        const bool ok = settings::toInt32(row.text, out);
        EXPECT_EQ(ok, row.expected.has_value());
        EXPECT_EQ(out, row.expected.value_or(12345)); // untouched on failure
    }
}

// The same texts are numbers as for the integer conversion; the value is not
// rounded, and only a double's range limits it.
TEST(NumberOf, ReadsTheNumberOfATextUnrounded)
{
    // A huge exponent does not decide by itself: 0e99999999 is still zero, -1e99999999 is refused.
    // 1e-400 lies below the smallest double and gives 0, whereas 1e309 lies above the largest and
    // gives no number. The rows inf and 0x1A guard against handing the text straight to strtod,
    // which takes both.
    const struct {
        const char* name;
        const char* text;
        std::optional<double> expected;
    } rows[] = {
        { "whole number", "50", 50.0 },
        { "fraction kept", "7.5", 7.5 },
        { "half not rounded", "2.5", 2.5 },
        { "blanks around, minus sign", "  -3 ", -3.0 },
        { "plus sign", "+1", 1.0 },
        { "fraction only", ".25", 0.25 },
        { "point without fraction", "5.", 5.0 },
        { "exponent with sign", "25E-1", 2.5 },
        { "largest double", "1.7976931348623157e308", 1.7976931348623157e308 },
        { "beyond a double", "1e309", std::nullopt },
        { "negative beyond a double", "-1e99999999", std::nullopt },
        { "too small for a double is zero", "1e-400", 0.0 },
        { "zero with a huge exponent", "0e99999999", 0.0 },
        { "empty", "", std::nullopt },
        { "blanks only", "  ", std::nullopt },
        { "tab is no blank", "1\t", std::nullopt },
        { "exponent without digits", "1e", std::nullopt },
        { "point only", ".", std::nullopt },
        { "sign only", "-", std::nullopt },
        { "two signs", "+-1", std::nullopt },
        { "infinity by name", "inf", std::nullopt },
        { "hexadecimal", "0x1A", std::nullopt },
        { "full-width digit", "１", std::nullopt },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One comparison covers both outcomes: an empty optional equals only an empty one, and two
        // values must be exactly equal. No tolerance is needed, as each expected literal is the
        // double nearest to its text.
        EXPECT_EQ(settings::numberOf(row.text), row.expected);
    }
}

} // namespace
