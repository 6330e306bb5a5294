/*
 * Turns twips into logical pixels and those into device pixels. Boxes and bands pass through
 * boxPixels and then device, which both round edges and take sizes as differences. Only boxImage
 * starts from a size, because it needs enough room rather than a place.
 */
#include "show/Geometry.h"

#include "units/Rounding.h"

#include <algorithm>
#include <cmath>

namespace show {

PixelRect boxPixels(double L, double T, double W, double H)
{
    // A box from pixel 10.4 to 20.6 gets edges 10 and 21, so width 11 although it is 10.2 wide.
    const int left = units::twipsToPixels(L), top = units::twipsToPixels(T);
    return { left, top, units::twipsToPixels(L + W) - left, units::twipsToPixels(T + H) - top };
}

StageGeometry::StageGeometry(int width, int height, double ratio)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_ratio(std::isfinite(ratio) && ratio >= 1.0 / 64 ? ratio : 1)
{ }

StageGeometry StageGeometry::ofDeviceScreen(int deviceWidth, int deviceHeight, double ratio)
{
    // Made only to put the ratio through the constructor's check, so the divisions below never
    // meet 0.
    const StageGeometry unit(0, 0, ratio);
    return { static_cast<int>(std::lround(deviceWidth / unit.m_ratio)),
        static_cast<int>(std::lround(deviceHeight / unit.m_ratio)), unit.m_ratio };
}

double StageGeometry::SW() const
{
    return m_width * double(units::kTwipsPerPixel);
}

double StageGeometry::SH() const
{
    return m_height * double(units::kTwipsPerPixel);
}

int StageGeometry::device(int logical) const
{
    return static_cast<int>(std::lround(logical * m_ratio));
}

PixelRect StageGeometry::device(const PixelRect& r) const
{
    // At ratio 1.5, logical pixels 0 and 1 have edges 0, 2 and 3: widths 2 and 1, still touching.
    const int left = device(r.x), top = device(r.y);
    return { left, top, device(r.right()) - left, device(r.bottom()) - top };
}

int StageGeometry::logical(int device) const
{
    return static_cast<int>(std::lround(device / m_ratio));
}

PixelRect StageGeometry::boxImage(const Box& b) const
{
    const int w = static_cast<int>(std::ceil(b.W / units::kTwipsPerPixel)) + 1;
    const int h = static_cast<int>(std::ceil(b.H / units::kTwipsPerPixel)) + 1;
    // A ratio below 0.5 can round one logical pixel to 0; the minimum of 1 keeps the image from
    // being empty.
    return { 0, 0, std::max(device(w), 1), std::max(device(h), 1) };
}

PixelRect StageGeometry::pictureArea(double widthTwips, double heightTwips) const
{
    return device(PixelRect { 0, 0, units::twipsToPixels(widthTwips), units::twipsToPixels(heightTwips) });
}

std::vector<BandFill> StageGeometry::gradient(std::int32_t colour) const
{
    std::vector<BandFill> fills;
    const int bottom = deviceHeight();
    for (const Band& band : gradientBands(colour, SH())) {
        PixelRect rect = device(boxPixels(0, band.top, SW(), kBandTwips));
        // A band that starts at the bottom edge is left with height 0 and is skipped.
        rect.height = std::min(rect.bottom(), bottom) - rect.y;
        if (rect.isEmpty())
            continue;
        // A colour of -1 gives red -1 and green and blue 0, drawn as black.
        fills.push_back({ rect, std::clamp(band.red, 0, 255), std::clamp(band.green, 0, 255),
            std::clamp(band.blue, 0, 255) });
    }
    return fills;
}

float StageGeometry::twips(int logical)
{
    return float(logical * units::kTwipsPerPixel);
}

} // namespace show
