// What a lane tick costs: the first lane, the second lane, and both lanes as
// the show window runs them (each tick followed by the comparison that tells
// the view which boxes to repaint). A 1920 x 1080 display with 800 x 600
// pictures, step 50; passes, picture loads and parking happen on the way.

#include "show/Lanes.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <string>

namespace {

using show::PictureRef;
using show::SizeTwips;
using show::Stage;

class BenchEnv : public show::Env {
public:
    std::map<std::string, SizeTwips> sizes {
        { "a.bmp", { 12000, 9000 } },
        { "b.bmp", { 12000, 9000 } },
        { "c.bmp", { 6000, 4500 } },
        { "d.bmp", { 4800, 12000 } },
    };
    double SW() override { return 28800; }
    double SH() override { return 16200; }
    SizeTwips pictureSize(const std::string& file) override
    {
        const auto it = sizes.find(file);
        return it == sizes.end() ? SizeTwips {} : it->second;
    }
    // xorshift64*: a cheap uniform source in [0, 1).
    double rnd() override
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return static_cast<double>((m_state * 2685821657736338717ULL) >> 11) * 0x1.0p-53;
    }
    void reseed() override { m_state += 0x9E3779B97F4A7C15ULL; }

private:
    std::uint64_t m_state = 88172645463325252ULL;
};

Stage benchStage(const char* order)
{
    Stage s;
    s.List1 = { "a.bmp", "b.bmp", "c.bmp", "d.bmp" };
    s.Label1 = "50";
    s.Label4 = order;
    s.Label5 = "1";
    s.picdisplay = { -12200, 3000, 12000, 9000, PictureRef::fromFile("a.bmp"), 0 };
    s.picdisplay2 = { 29480, 6000, 12000, 9000, PictureRef::fromFile("b.bmp"), 0 };
    return s;
}

// Argument 0: the first lane (Timer1), 1: the second lane (Timer2).
void BM_LaneTick(benchmark::State& state)
{
    BenchEnv env;
    Stage s = benchStage("0");
    const show::LaneParams& lane = show::kLanes[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        benchmark::DoNotOptimize(show::tick(s, lane, env));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LaneTick)->Arg(0)->Arg(1);

// One iteration: a tick of each lane, each with the snapshot and comparison
// the window makes to find the boxes to repaint. Argument 1: random order.
void BM_BothLanesWithChanges(benchmark::State& state)
{
    BenchEnv env;
    Stage s = benchStage(state.range(0) ? "1" : "0");
    for (auto _ : state) {
        for (const show::LaneParams& lane : show::kLanes) {
            const show::LaneBoxes before = show::laneBoxes(s);
            show::tick(s, lane, env);
            benchmark::DoNotOptimize(show::changesSince(before, s));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_BothLanesWithChanges)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
