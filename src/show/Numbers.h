#pragma once

// Text cells hold text; rules that compute convert with these helpers.

#include <optional>
#include <string>
#include <string_view>

namespace show {

// The blanks (spaces) around a text removed.
std::string_view trimmed(std::string_view text);

// The number a text holds: blanks around it are ignored; an optional sign,
// digits with an optional fraction and an optional exponent. Anything else,
// or an empty text, is no number.
std::optional<double> numberOf(std::string_view text);

// The numeric value of a text; a text that is no number counts as 0.
inline double valueOf(std::string_view text)
{
    return numberOf(text).value_or(0.0);
}

// Largest whole number not greater than x.
double Int(double x);

// A whole number as decimal text ("-1", "0", "12").
std::string decimal(long long value);

} // namespace show
