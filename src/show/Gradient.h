#pragma once

// The graded background: bands 100 twips high from the top of the display
// down, starting at the background colour and darkening by 2 per component
// and band; a component stops at 1 or 2 and never goes below.

#include <cstdint>
#include <vector>

namespace show {

// The bands' height.
inline constexpr int kBandTwips = 100;

struct Band {
    int top = 0; // twips; the band covers top .. top + kBandTwips
    int red = 0, green = 0, blue = 0;
    bool operator==(const Band&) const = default;
};

// Every band drawn for a display sh twips high (the last band may reach
// below the bottom edge). colour is the background colour value, 00BBGGRR.
std::vector<Band> gradientBands(std::int32_t colour, double sh);

} // namespace show
