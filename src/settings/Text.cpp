// Lines, blanks, characters and numbers of the settings file's text.

#include "settings/Text.h"

#include <algorithm>

namespace settings {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exponents beyond this only decide between "zero" and "too large", which
// this bound decides as well; it keeps the arithmetic far from overflow.
constexpr long long kExponentCap = 100000;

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
    const std::string_view t = trimmedOfSpaces(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    const std::string_view intDigits = t.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < t.size() && t[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        fracDigits = t.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty())
        return std::nullopt;
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            negativeExponent = t[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        for (; i < t.size() && isDigit(t[i]); ++i) {
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (t[i] - '0');
        }
        if (i == expStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != t.size())
        return std::nullopt;

    // The digits of intDigits and fracDigits as one sequence; the decimal
    // point stands before position `point` of it.
    const long long n = static_cast<long long>(intDigits.size()) + static_cast<long long>(fracDigits.size());
    const auto digit = [&](long long k) -> int {
        if (k < 0 || k >= n)
            return 0;
        const auto u = static_cast<std::size_t>(k);
        return (u < intDigits.size() ? intDigits[u] : fracDigits[u - intDigits.size()]) - '0';
    };
    const long long point = static_cast<long long>(intDigits.size()) + exponent;
    long long firstNonZero = 0;
    while (firstNonZero < n && digit(firstNonZero) == 0)
        ++firstNonZero;
    std::uint64_t magnitude = 0;
    if (firstNonZero < n) {
        if (point - firstNonZero > 19)
            return std::nullopt;
        for (long long k = firstNonZero; k < point; ++k)
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(digit(k));
        const int firstDropped = digit(point);
        bool restNonZero = false;
        for (long long k = std::max(point + 1, firstNonZero); k < n && !restNonZero; ++k)
            restNonZero = digit(k) != 0;
        if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || magnitude % 2 == 1)))
            ++magnitude;
    }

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

} // namespace settings
