#pragma once

// Text cells hold text; rules that compute convert with these helpers. What
// counts as a number, and the trimming of blanks, are the settings text's
// (settings/Text.h).

#include "settings/Text.h"

#include <string>
#include <string_view>

namespace show {

// The numeric value of a text; a text that is no number counts as 0.
inline double valueOf(std::string_view text)
{
    return settings::numberOf(text).value_or(0.0);
}

// Largest whole number not greater than x.
double Int(double x);

// A whole number as decimal text ("-1", "0", "12").
std::string decimal(long long value);

} // namespace show
