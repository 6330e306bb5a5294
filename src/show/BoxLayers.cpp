/*
 * Compares every lane box with what the last call recorded and returns just the differences. The
 * record is replaced on each call, so a caller must apply every update: a skipped one is not
 * reported again.
 */
#include "show/BoxLayers.h"

#include "units/Twips.h"

namespace show {

std::vector<LayerUpdate> BoxLayers::update(const Stage& stage)
{
    std::vector<LayerUpdate> updates;
    for (int i = 0; i < kLaneBoxCount; ++i) {
        const Box& b = box(stage, static_cast<LaneBox>(i));
        // Compared in pixels, so a move too small to change the rectangle asks for nothing.
        const Shown now { units::twipsToPixels(b.L, b.T, b.W, b.H), b.picture, b.backColor };
        std::optional<Shown>& before = m_shown[static_cast<std::size_t>(i)];
        // A box that comes out of nothing, or goes into it, changes its look.
        const bool look = !before || before->picture != now.picture || before->backColor != now.backColor
            || before->rect.isEmpty() != now.rect.isEmpty();
        const bool place = !before || before->rect != now.rect;
        if (look || place)
            updates.push_back({ i, look, place, now.rect });
        before = now;
    }
    return updates;
}

} // namespace show
