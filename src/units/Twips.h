#pragma once

// The system's unit of length on screen: the twip, 15 to a pixel at the
// system's 96 dots per inch. Every box and picture size is kept in twips and
// turned into pixels only where it is drawn.

#include <QRect>
#include <cmath>

namespace units {

inline constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, rounded to the nearest pixel.
inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

// A box in twips to pixels. Both edges are rounded, so that boxes that touch
// in twips touch in pixels.
inline QRect twipsToPixels(double L, double T, double W, double H)
{
    const int left = twipsToPixels(L), top = twipsToPixels(T);
    return QRect(left, top, twipsToPixels(L + W) - left, twipsToPixels(T + H) - top);
}

} // namespace units
