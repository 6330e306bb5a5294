#pragma once

// The system's unit of length on screen: the twip, 15 to a pixel at the
// system's 96 dots per inch, and its rounding to whole pixels. Plain C++,
// for the program's start as for the windows (units/Twips.h adds boxes).

#include <cmath>

namespace units {

inline constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, rounded to the nearest pixel.
inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

} // namespace units
