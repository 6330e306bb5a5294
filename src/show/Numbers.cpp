#include "show/Numbers.h"

#include "settings/Text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace show {

std::string_view trimmed(std::string_view text)
{
    return settings::trimmedOfSpaces(text);
}

std::optional<double> numberOf(std::string_view text)
{
    std::string_view t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        ++i;
        ++digits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) {
            ++j;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        i = j;
    }
    if (i != t.size())
        return std::nullopt;
    const std::string copy(t);
    const double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

double Int(double x)
{
    return std::floor(x);
}

std::string decimal(long long value)
{
    return std::to_string(value);
}

} // namespace show
