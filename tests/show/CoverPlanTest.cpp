// Which screens have a cover as screens come and go: screens by name, the
// stage's screen among them or gone (the empty name).

#include "show/CoverPlan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Feeds planCovers the screens now covered, the screens present and the stage's screen, then
// compares which covers to drop and which to add. A cover goes when its screen is gone or has
// become the stage's; one is added for each other screen that lacks it.
struct Case {
    const char* what;
    Names covered;
    Names screens;
    // Empty when the stage's screen is gone; it then matches no listed screen, so none is left
    // out.
    std::string stage;
    Names drop;
    Names add;
};

class CoverPlanTest : public testing::TestWithParam<Case> { };

TEST_P(CoverPlanTest, DropsAndAdds)
{
    const Case& c = GetParam();
    const show::CoverPlan<std::string> plan = show::planCovers(c.covered, c.screens, c.stage);
    // Vectors compare element by element, so order counts: screens B, A, C with stage A must add
    // B, then C.
    EXPECT_EQ(plan.drop, c.drop) << c.what;
    EXPECT_EQ(plan.add, c.add) << c.what;
}

const Case kCases[] = {
    { "at the start: every screen but the stage's", {}, { "B", "A", "C" }, "A", {}, { "B", "C" } },
    { "one screen: no cover", {}, { "A" }, "A", {}, {} },
    { "a screen comes", { "B" }, { "A", "B", "C" }, "A", {}, { "C" } },
    { "a screen goes", { "B", "C" }, { "A", "C" }, "A", { "B" }, {} },
    { "one goes as another comes", { "B", "C" }, { "A", "C", "D" }, "A", { "B" }, { "D" } },
    { "nothing changed", { "C", "B" }, { "A", "B", "C" }, "A", {}, {} },
    { "the primary screen changes: the stage stays", { "B" }, { "B", "A" }, "A", {}, {} },
    { "the stage comes to a covered screen", { "B", "C" }, { "A", "B", "C" }, "B", { "B" }, { "A" } },
    { "the stage's screen goes: every screen covered", { "B" }, { "B", "C" }, "", {}, { "C" } },
    { "a screen listed twice: one cover", {}, { "A", "B", "B" }, "A", {}, { "B" } },
    { "every screen goes", { "B", "C" }, {}, "", { "B", "C" }, {} },
};

// Each row runs as its own test, numbered by its index.
INSTANTIATE_TEST_SUITE_P(Screens, CoverPlanTest, testing::ValuesIn(kCases));

} // namespace
