#pragma once

// Where the show's painter puts what it draws: one small interface for the
// display paths the show has. The painter decides everything (the retained
// image, the boxes' images, which pixels a frame changes and from where);
// a display holds the images and shows them:
//   - the X server's pictures, which the server copies into the show window
//     (ServerDisplay);
//   - the show's own Wayland surfaces, one layer for each box, which a frame
//     only moves (LayerDisplay);
//   - Qt's painting of the show window, the fallback (WidgetDisplay).
// Every image is in the device pixels of the stage's geometry.

#include "show/Geometry.h"
#include "show/Stage.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <vector>

class QPainter;

namespace show {

// The retained image, as a description: its size, its colour (0xRRGGBB)
// and the rectangles filled over it in turn (the gradient's bands).
struct Background {
    struct Fill {
        QRect rect;
        std::uint32_t rgb = 0;
    };
    QSize size;
    std::uint32_t rgb = 0;
    std::vector<Fill> fills;
    // The image itself, for a display that needs its pixels.
    QImage image() const;
};

class ShowDisplay {
public:
    using Image = unsigned; // 0: none
    virtual ~ShowDisplay() = default;

    // A box's image (RGB32), held until release(); on the show's thread.
    virtual Image hold(const QImage& image) = 0;
    // Whether the display can take a box's image on the thread that
    // composes boxes, one at a time (holdAside); elsewhere the image is held
    // on the show's thread once it is made.
    virtual bool holdsAside() const { return false; }
    virtual Image holdAside(const QImage&) { return 0; }
    virtual void release(Image image) = 0;
    // The image held as image, where the display keeps it as one (the
    // fallback); null elsewhere.
    virtual QImage imageOf(Image) const { return {}; }

    // The retained image from now on, shown wherever no box is.
    virtual void setBackground(const Background& background) = 0;

    // One piece of a frame: the part from of a box's image (or of the
    // retained image, where image is 0) copied to to; or, where unready is
    // set, that much filled in colour (a box whose image is not made yet).
    struct Piece {
        Image image = 0;
        QRect from;
        QPoint to;
        bool unready = false;
        QRgb colour = 0;
    };
    // Whether the display shows every box as a layer of its own, moved by
    // place() (else frames are pieces, drawn by draw()).
    virtual bool layersBoxes() const { return false; }
    // A frame as pieces; painter is the window's paint event's where Qt
    // paints the window, else null.
    virtual void draw(const std::vector<Piece>& /*pieces*/, QPainter* /*painter*/) { }
    // A frame as layers: each box that changed shows image (0: nothing)
    // where newLook is set, and stands at rect (logical pixels) where place
    // is set; all of it at once.
    struct LayerChange {
        int box = 0;
        bool newLook = false;
        Image image = 0;
        bool place = false;
        QRect rect;
    };
    virtual void place(const std::vector<LayerChange>& /*changes*/) { }
};

} // namespace show
