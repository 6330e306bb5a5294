#include "show/Gradient.h"

#include <cmath>

namespace show {

std::vector<Band> gradientBands(std::int32_t colour, double sh)
{
    // The components come from integer division of the colour value, so a
    // value outside 0..FFFFFF gives components outside 0..255; they are kept
    // as computed and clamped only where a colour is made of them.
    long long c = colour;
    const long long blue0 = c / 65536;
    c -= blue0 * 65536;
    const long long green0 = c / 256;
    const long long red0 = c - green0 * 256;
    int blue = static_cast<int>(blue0), green = static_cast<int>(green0), red = static_cast<int>(red0);

    std::vector<Band> bands;
    const long long limit = static_cast<long long>(std::round(sh));
    for (long long y = 0; y <= limit; y += kBandTwips) {
        bands.push_back({ static_cast<int>(y), red, green, blue });
        if (blue > 2)
            blue -= 2;
        if (green > 2)
            green -= 2;
        if (red > 2)
            red -= 2;
    }
    return bands;
}

} // namespace show
