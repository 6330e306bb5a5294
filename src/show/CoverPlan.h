#pragma once

// Which screens have a cover while the show runs: every screen but the
// stage's, each with one cover, as screens come and go. One rule for every
// path: the show's windows on X11 (ScreenCovers) and the show's own Wayland
// surfaces (wayland::OutputBook) decide their covers here. Which screen
// shows the stage is the path's to tell: on X11 the show window stays where
// it was put, so a screen that comes where the stage's screen went shows it
// again; a Wayland surface goes with its output.

#include <algorithm>
#include <vector>

namespace show {

template <typename Screen> struct CoverPlan {
    std::vector<Screen> drop; // covers whose screen is gone, or is the stage's now
    std::vector<Screen> add; // screens with no cover, in the order of the screens
};

// What to change so that every screen of screens but stage has one cover,
// given the screens covered now. A stage that is no screen (its screen has
// gone) leaves every screen to a cover.
template <typename Screen>
CoverPlan<Screen> planCovers(
    const std::vector<Screen>& covered, const std::vector<Screen>& screens, const Screen& stage)
{
    const auto has = [](const std::vector<Screen>& list, const Screen& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    CoverPlan<Screen> plan;
    for (const Screen& s : covered)
        if (s == stage || !has(screens, s))
            plan.drop.push_back(s);
    for (const Screen& s : screens)
        if (s != stage && !has(covered, s) && !has(plan.add, s))
            plan.add.push_back(s);
    return plan;
}

} // namespace show
