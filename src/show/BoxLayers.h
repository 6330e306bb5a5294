#pragma once

// The boxes a tick can change, as layers of their own over the show's
// surface (where the compositor holds them): what each tick asks of each
// layer. A box whose picture or colour changed shows another buffer; one
// that moved or changed its size is placed again; one that kept both is
// left alone. A box of no size shows nothing.

#include "show/Lanes.h"
#include "show/Stage.h"

#include <QRect>
#include <array>
#include <optional>
#include <vector>

namespace show {

struct LayerUpdate {
    int box = 0; // a LaneBox
    bool newLook = false; // show the box's composed image (none where rect is empty)
    bool place = false; // put the layer at rect
    QRect rect; // the box in pixels
    bool operator==(const LayerUpdate&) const = default;
};

class BoxLayers {
public:
    // What changed since the last call, every box on the first.
    std::vector<LayerUpdate> update(const Stage& stage);

private:
    struct Shown {
        QRect rect;
        PictureRef picture;
        std::uint32_t backColor = 0;
    };
    std::array<std::optional<Shown>, kLaneBoxCount> m_shown;
};

} // namespace show
