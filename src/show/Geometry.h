#pragma once

// The show's geometry, decided here for every path that draws it: the stage
// in logical pixels (the size the lanes see, SW and SH in twips), the
// device-pixel ratio of its screen, the gradient's bands, the boxes, and the
// pointer's position in twips. The X server's pictures, the backdrop, Qt's
// windows and the Wayland client all take their pixels from here, so that a
// scaled screen shows the same layout in every one of them.
//
// One rule turns logical pixels into device pixels: an edge at logical
// pixel p lies at device pixel round(p x ratio). Every rectangle maps its
// edges, never its size, so rectangles that touch in logical pixels touch in
// device pixels at every ratio, whole or fractional: no seam and no gap
// between bands or pieces of a frame. At a whole ratio a device frame is the
// ratio-1 frame with every pixel repeated. Plain C++, for the program's
// start as for the windows.

#include "show/Gradient.h"
#include "show/Stage.h"

#include <cstdint>
#include <vector>

namespace show {

// A rectangle of whole pixels: x, y its top-left corner.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; } // one past the last column
    int bottom() const { return y + height; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// A band of the gradient as drawn: its rectangle in device pixels and its
// colour, each component clamped to 0..255.
struct BandFill {
    PixelRect rect;
    int red = 0, green = 0, blue = 0;
    bool operator==(const BandFill&) const = default;
};

// The lengths of whole pixels of a box in twips: its edges, each rounded to
// the nearest logical pixel.
PixelRect boxPixels(double L, double T, double W, double H);
inline PixelRect boxPixels(const Box& b)
{
    return boxPixels(b.L, b.T, b.W, b.H);
}

class StageGeometry {
public:
    // An empty stage at ratio 1.
    StageGeometry() = default;
    // A stage width x height logical pixels on a screen of that ratio
    // (below 1/64 or not a number counts as 1).
    StageGeometry(int width, int height, double ratio = 1);
    // A screen of deviceWidth x deviceHeight device pixels at ratio, in the
    // logical pixels the window system gives it: each side divided by the
    // ratio and rounded, as Qt sizes a scaled screen.
    static StageGeometry ofDeviceScreen(int deviceWidth, int deviceHeight, double ratio);

    int width() const { return m_width; } // logical pixels
    int height() const { return m_height; }
    double ratio() const { return m_ratio; }
    double SW() const; // twips
    double SH() const;
    bool operator==(const StageGeometry&) const = default;

    // Logical pixels to device pixels: an edge, a rectangle by its edges.
    int device(int logical) const;
    PixelRect device(const PixelRect& logical) const;
    int deviceWidth() const { return device(m_width); }
    int deviceHeight() const { return device(m_height); }
    // A device pixel back to the logical pixel it shows (Qt's rule for a
    // position: divided by the ratio and rounded).
    int logical(int device) const;

    // A box in device pixels.
    PixelRect deviceBox(const Box& b) const { return device(boxPixels(b)); }
    // The size of a box's composed image in device pixels: a logical pixel
    // larger each way than its size in twips gives, so that it covers the
    // box however its edges round.
    PixelRect boxImage(const Box& b) const;
    // The area a picture of that size in twips takes at the top-left corner
    // of its box's image, in device pixels.
    PixelRect pictureArea(double widthTwips, double heightTwips) const;

    // The gradient from colour (00BBGGRR) over the stage, top to bottom, in
    // device pixels, each band cut at the stage's bottom edge.
    std::vector<BandFill> gradient(std::int32_t colour) const;

    // A pointer position in logical pixels, as the show's handlers take it.
    static float twips(int logical);

private:
    int m_width = 0, m_height = 0;
    double m_ratio = 1;
};

} // namespace show
