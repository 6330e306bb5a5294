#pragma once

// Boxes in twips to pixels. Every box and picture size is kept in twips and
// turned into pixels only where it is drawn.

#include "units/Rounding.h"

#include <QRect>

namespace units {

// A box in twips to pixels. Both edges are rounded, so that boxes that touch
// in twips touch in pixels.
inline QRect twipsToPixels(double L, double T, double W, double H)
{
    const int left = twipsToPixels(L), top = twipsToPixels(T);
    return QRect(left, top, twipsToPixels(L + W) - left, twipsToPixels(T + H) - top);
}

} // namespace units
