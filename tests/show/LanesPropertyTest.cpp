// Both lanes run for 100,000 ticks, interleaved as their timers (50 ms and
// 30 ms) would deliver them, over picture lists of random sizes: empty names,
// files that do not load, tiny pictures, pictures wider or taller than the
// display, starting from the first frame the window builds. After every tick
// the rules that must always hold are checked.

#include "settings/Text.h"
#include "show/FirstFrame.h"
#include "show/Lanes.h"
#include "show/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using show::Box;
using show::PictureRef;
using show::SizeTwips;
using show::Stage;

// A display of fixed size, pictures known by name and a seeded generator that
// re-seeds deterministically and counts its re-seedings.
class SeededEnv : public show::Env {
public:
    SeededEnv(double sw, double sh, std::uint64_t seed)
        : m_sw(sw)
        , m_sh(sh)
        , m_seed(seed)
        , m_rng(seed)
    { }

    std::map<std::string, SizeTwips> sizes;
    int reseeds = 0;

    double SW() override { return m_sw; }
    double SH() override { return m_sh; }
    SizeTwips pictureSize(const std::string& file) override
    {
        const auto it = sizes.find(file);
        return it == sizes.end() ? SizeTwips {} : it->second;
    }
    // 53 random bits: uniform in [0, 1), never 1.
    double rnd() override { return static_cast<double>(m_rng() >> 11) * 0x1.0p-53; }
    void reseed() override { m_rng.seed(m_seed + static_cast<std::uint64_t>(++reseeds)); }

private:
    double m_sw, m_sh;
    std::uint64_t m_seed;
    std::mt19937_64 m_rng;
};

struct Scenario {
    const char* name;
    std::uint64_t seed;
    double sw, sh;
    const char* step; // the settings file's speed text; null: no speed line
    int order; // 1 random, 0 list order; -1: no order line
};

constexpr int kKinds = 9;

// A shuffled picture list with one picture of each kind the show meets and a
// few more of random kinds, all of random sizes.
std::vector<std::string> pictureList(SeededEnv& env, std::mt19937_64& rng)
{
    std::vector<std::string> list;
    const double sw = env.SW(), sh = env.SH();
    auto between = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    std::vector<int> kinds;
    kinds.reserve(kKinds);
    for (int kind = 0; kind < kKinds; ++kind)
        kinds.push_back(kind);
    for (int extra = std::uniform_int_distribution<int>(0, 6)(rng); extra > 0; --extra)
        kinds.push_back(std::uniform_int_distribution<int>(0, kKinds - 1)(rng));
    std::shuffle(kinds.begin(), kinds.end(), rng);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        SizeTwips size;
        switch (kinds[i]) {
        case 0:
            list.emplace_back(); // the empty name
            continue;
        case 1:
            list.push_back("missing" + std::to_string(i) + ".bmp"); // does not load
            continue;
        case 2:
            size = { 15, 15 };
            break;
        case 3:
            size = { between(sw, 3 * sw), between(600, sh / 2) };
            break;
        case 4:
            size = { between(600, sw / 2), between(sh, 2 * sh) };
            break;
        case 5:
            size = { between(1500, sw), std::uniform_int_distribution<int>(0, 1)(rng) ? sh : sh / 3 * 2 };
            break;
        case 6:
            size = { between(1500, sw), between(sh / 3 * 2, sh) };
            break;
        default:
            size = { between(600, sw), between(600, sh / 2) };
            break;
        }
        list.push_back(name);
        env.sizes[name] = size;
    }
    return list;
}

// The show's first frame as the window builds it from the settings file.
void firstFrame(Stage& s, SeededEnv& env, std::mt19937_64& rng, const Scenario& sc)
{
    settings::ShowValues values;
    values.pictures = pictureList(env, rng);
    values.hasOpBackColor = true;
    values.opBackColor = "4198416";
    values.hasOpSpeed = sc.step != nullptr;
    values.opSpeed = sc.step ? sc.step : "";
    values.hasOpRandom = sc.order >= 0;
    values.opRandom = sc.order;
    show::placeFirstPictures(s, show::applySettings(s, values), env);
}

// Equal up to rounding of sums of a few terms of display size.
void expectNear(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 1e-6) << what;
}

struct Counts {
    long long ticks = 0, passes[2] = { 0, 0 }, parkedTicks = 0, releases = 0, moves = 0;
};

// What must hold after every tick of lane `lane` (0 first, 1 second).
void checkAfterTick(const Stage& s, SeededEnv& env, int lane, bool newPass, bool otherWasParked)
{
    const double SW = env.SW(), SH = env.SH();
    const Box& P = lane == 0 ? s.picdisplay : s.picdisplay2;
    const Box& Q = lane == 0 ? s.picdisplay2 : s.picdisplay;
    for (const Box* b : { &s.picdisplay, &s.picdisplay2, &s.pic1, &s.pic2, &s.pic3, &s.pic4 })
        for (const double v : { b->L, b->T, b->W, b->H })
            ASSERT_TRUE(std::isfinite(v));

    // The lane's own icons stand 200 twips beside its picture, centred on it.
    if (lane == 0) {
        expectNear(s.pic1.L, P.L + P.W + 200, "pic1 right of picdisplay");
        expectNear(s.pic3.L + s.pic3.W + 200, P.L, "pic3 left of picdisplay");
        expectNear(s.pic3.T, s.pic1.T, "pic3 in line with pic1");
        EXPECT_EQ(s.pic3.picture, s.pic1.picture);
    } else {
        expectNear(s.pic2.L + s.pic2.W + 200, P.L, "pic2 left of picdisplay2");
        expectNear(s.pic4.L, P.L + P.W + 200, "pic4 right of picdisplay2");
        expectNear(s.pic4.T, s.pic2.T, "pic4 in line with pic2");
        EXPECT_EQ(s.pic4.picture, s.pic2.picture);
    }
    // Both leading icons follow their pictures up and down at every tick.
    expectNear(s.pic1.T + 240, s.picdisplay.T + s.picdisplay.H / 2, "pic1 centred on picdisplay");
    expectNear(s.pic2.T + 240, s.picdisplay2.T + s.picdisplay2.H / 2, "pic2 centred on picdisplay2");

    // The cursor names an entry.
    const std::optional<double> cursor = settings::numberOf(s.Label5);
    ASSERT_TRUE(cursor.has_value()) << s.Label5;
    EXPECT_GE(*cursor, 0);
    EXPECT_LT(*cursor, static_cast<double>(s.List1.size()));
    EXPECT_EQ(show::decimal(static_cast<long long>(*cursor)), s.Label5);

    // Parked is exactly SH and no lower; a box is never taller than the display.
    for (const Box* b : { &s.picdisplay, &s.picdisplay2 }) {
        EXPECT_LE(b->T, SH);
        EXPECT_LE(b->H, SH);
    }
    // After its own tick a picture is parked or shows at least two thirds of itself.
    EXPECT_TRUE(P.T == SH || P.T + P.H / 3 * 2 <= SH) << P.T << " " << P.H;

    if (newPass) {
        const std::string& file = Stage::entry(s.List1, static_cast<long long>(*cursor));
        EXPECT_EQ(P.picture, file.empty() ? PictureRef::empty() : PictureRef::fromFile(file));
        EXPECT_EQ(P.L, lane == 0 ? -P.W : SW + 200 + s.pic2.W);
        // A new pass never leaves the other lane's picture parked.
        EXPECT_LT(Q.T, SH);
        if (otherWasParked) {
            expectNear(Q.T, (SH - Q.H) / 2, "released picture centred");
            EXPECT_EQ(Q.L, lane == 0 ? SW + 210 + s.pic2.W : -210 - Q.W - s.pic2.W);
        }
    }
}

class LanesProperty : public testing::TestWithParam<Scenario> { };

TEST_P(LanesProperty, RulesHoldAfterEveryTick)
{
    const Scenario& sc = GetParam();
    SeededEnv env(sc.sw, sc.sh, sc.seed);
    std::mt19937_64 rng(sc.seed * 7919 + 1);
    Stage s;
    firstFrame(s, env, rng, sc);
    const bool listOrder = s.Label4 != "1";

    Counts counts;
    const int intervals[2] = { 50, 30 };
    long long due[2] = { 50, 30 };
    const long long listSize = static_cast<long long>(s.List1.size());
    while (counts.ticks < 100000) {
        const int lane = due[0] <= due[1] ? 0 : 1;
        due[lane] += intervals[lane];
        Box& Q = lane == 0 ? s.picdisplay2 : s.picdisplay;
        const bool otherWasParked = Q.T >= env.SH();
        const std::string cursorBefore = s.Label5;
        const show::LaneBoxes before = show::laneBoxes(s);
        const bool newPass = show::tick(s, show::kLanes[static_cast<std::size_t>(lane)], env);
        ++counts.ticks;
        if (newPass) {
            ++counts.passes[lane];
            if (otherWasParked)
                ++counts.releases;
            if (listOrder) {
                const long long c = std::stoll(cursorBefore);
                EXPECT_EQ(s.Label5, show::decimal(c + 1 > listSize - 1 ? 0 : c + 1));
            }
        } else {
            EXPECT_EQ(s.Label5, cursorBefore);
        }
        if ((lane == 0 ? s.picdisplay : s.picdisplay2).T >= env.SH())
            ++counts.parkedTicks;
        if (show::changesSince(before, s).any())
            ++counts.moves;
        checkAfterTick(s, env, lane, newPass, otherWasParked);
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "first failure at tick " << counts.ticks << " of lane " << lane + 1;
            return;
        }
    }
    // The run went through the cases it is about.
    EXPECT_GT(counts.passes[0], 20);
    EXPECT_GT(counts.passes[1], 20);
    EXPECT_GT(counts.releases, 0);
    EXPECT_GT(counts.parkedTicks, 0);
    EXPECT_GT(counts.moves, counts.ticks / 2);
    RecordProperty("passes_first_lane", static_cast<int>(counts.passes[0]));
    RecordProperty("passes_second_lane", static_cast<int>(counts.passes[1]));
    RecordProperty("releases", static_cast<int>(counts.releases));
    RecordProperty("parked_ticks", static_cast<int>(counts.parkedTicks));
}

const Scenario kScenarios[] = {
    { "list_order_step_50", 1, 9600, 7200, "50", 0 },
    { "random_order_step_50", 2, 9600, 7200, "50", 1 },
    { "list_order_step_100", 3, 9600, 7200, "100", 0 },
    { "random_order_step_100_full_hd", 4, 28800, 16200, "100", 1 },
    { "random_order_odd_step", 5, 9600, 7200, "37.5", 1 },
    { "no_order_line_no_speed_line", 6, 9600, 7200, nullptr, -1 },
    { "random_order_small_display", 7, 4800, 3600, " 50", 1 },
    { "list_order_full_hd", 8, 28800, 16200, "50", 0 },
};

INSTANTIATE_TEST_SUITE_P(Scenarios, LanesProperty, testing::ValuesIn(kScenarios),
    [](const testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

} // namespace
