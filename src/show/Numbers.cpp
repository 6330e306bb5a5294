/*
 * Rounds numbers down and writes whole ones as text.
 */
#include "show/Numbers.h"

#include <cmath>

namespace show {

double Int(double x)
{
    // Negatives go down too: -1.5 gives -2.
    return std::floor(x);
}

std::string decimal(long long value)
{
    return std::to_string(value);
}

} // namespace show
