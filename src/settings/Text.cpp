// Lines, blanks, characters and numbers of the settings file's text.

#include "settings/Text.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace settings {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exponents beyond this only decide between "zero" and "too large", which
// this bound decides as well; it keeps the arithmetic far from overflow.
constexpr long long kExponentCap = 100000;

// A number's text taken apart: its digits as one sequence, with the decimal
// point standing before position `point` of it.
struct Decimal {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
    long long exponent = 0;

    long long size() const
    {
        return static_cast<long long>(intDigits.size()) + static_cast<long long>(fracDigits.size());
    }
    long long point() const { return static_cast<long long>(intDigits.size()) + exponent; }
    // The digit at position k; 0 beyond either end.
    int digit(long long k) const
    {
        if (k < 0 || k >= size())
            return 0;
        const auto u = static_cast<std::size_t>(k);
        return (u < intDigits.size() ? intDigits[u] : fracDigits[u - intDigits.size()]) - '0';
    }
    long long firstNonZero() const
    {
        long long k = 0;
        while (k < size() && digit(k) == 0)
            ++k;
        return k;
    }
    // How many digits stand before the point from the first that is not 0:
    // above 0 for a number of 1 or more, 0 or below for a smaller one.
    long long magnitudeOrder() const { return point() - firstNonZero(); }
};

// Reads a sign at i, if there is one; true for a minus.
bool readSign(std::string_view t, std::size_t& i)
{
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        return t[i++] == '-';
    return false;
}

std::string_view readDigits(std::string_view t, std::size_t& i)
{
    const std::size_t start = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    return t.substr(start, i - start);
}

// The exponent after an "e" or "E" at i, capped; empty when it has no digits.
std::optional<long long> readExponent(std::string_view t, std::size_t& i)
{
    ++i;
    const bool negative = readSign(t, i);
    const std::string_view digits = readDigits(t, i);
    if (digits.empty())
        return std::nullopt;
    long long exponent = 0;
    for (const char c : digits) {
        if (exponent < kExponentCap)
            exponent = exponent * 10 + (c - '0');
    }
    return negative ? -exponent : exponent;
}

// The whole of t as a number; empty when t is anything else.
std::optional<Decimal> scanDecimal(std::string_view t)
{
    Decimal number;
    std::size_t i = 0;
    number.negative = readSign(t, i);
    number.intDigits = readDigits(t, i);
    if (i < t.size() && t[i] == '.')
        number.fracDigits = readDigits(t, ++i);
    if (number.intDigits.empty() && number.fracDigits.empty())
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        const std::optional<long long> exponent = readExponent(t, i);
        if (!exponent)
            return std::nullopt;
        number.exponent = *exponent;
    }
    if (i != t.size())
        return std::nullopt;
    return number;
}

// The number without its sign, rounded half to even; empty beyond 19 digits.
std::optional<std::uint64_t> roundedMagnitude(const Decimal& number)
{
    const long long first = number.firstNonZero();
    if (first == number.size())
        return 0;
    const long long point = number.point();
    if (point - first > 19)
        return std::nullopt;
    std::uint64_t magnitude = 0;
    for (long long k = first; k < point; ++k)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(number.digit(k));
    const int firstDropped = number.digit(point);
    bool restNonZero = false;
    for (long long k = std::max(point + 1, first); k < number.size() && !restNonZero; ++k)
        restNonZero = number.digit(k) != 0;
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || magnitude % 2 == 1)))
        ++magnitude;
    return magnitude;
}

std::optional<std::int64_t> signedWithin(
    bool negative, std::uint64_t magnitude, std::int64_t min, std::int64_t max)
{
    if (negative) {
        const std::uint64_t limit = min < 0 ? static_cast<std::uint64_t>(-(min + 1)) + 1 : 0;
        if (magnitude > limit)
            return std::nullopt;
        const std::int64_t value = magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
        return value >= min && value <= max ? std::optional<std::int64_t>(value) : std::nullopt;
    }
    if (max < 0 || magnitude > static_cast<std::uint64_t>(max))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return value >= min ? std::optional<std::int64_t>(value) : std::nullopt;
}

} // namespace

std::string_view trimmedOfSpaces(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::size_t characterEnd(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80)
        return i + 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return i + 1;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return i + 1;
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return i + 1;
    }
    return i + length;
}

std::string_view characters(std::string_view text, std::size_t first, std::size_t count)
{
    std::size_t begin = 0;
    for (std::size_t skipped = 1; skipped < first && begin < text.size(); ++skipped)
        begin = characterEnd(text, begin);
    std::size_t end = begin;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken)
        end = characterEnd(text, end);
    return text.substr(begin, end - begin);
}

// Works on the decimal digits themselves, not on a floating-point value, so
// that a half is a half however many digits follow.
std::optional<std::int64_t> roundedInteger(std::string_view text, std::int64_t min, std::int64_t max)
{
    const std::optional<Decimal> number = scanDecimal(trimmedOfSpaces(text));
    if (!number)
        return std::nullopt;
    const std::optional<std::uint64_t> magnitude = roundedMagnitude(*number);
    if (!magnitude)
        return std::nullopt;
    return signedWithin(number->negative, *magnitude, min, max);
}

std::optional<double> numberOf(std::string_view text)
{
    const std::string_view t = trimmedOfSpaces(text);
    const std::optional<Decimal> number = scanDecimal(t);
    if (!number)
        return std::nullopt;
    // from_chars takes the text the scan accepted, but for a plus sign.
    const std::string_view unsignedPlus = t.front() == '+' ? t.substr(1) : t;
    double value = 0;
    const auto [end, error]
        = std::from_chars(unsignedPlus.data(), unsignedPlus.data() + unsignedPlus.size(), value);
    if (error == std::errc::result_out_of_range) {
        if (number->magnitudeOrder() > 0)
            return std::nullopt;
        return number->negative ? -0.0 : 0.0;
    }
    if (error != std::errc {} || end != unsignedPlus.data() + unsignedPlus.size())
        return std::nullopt;
    return value;
}

} // namespace settings
