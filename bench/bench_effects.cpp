// The title screen's worst case: six steam lines and three groups of rising
// dots alive at once, updated and drawn at 720 x 576.
#include "effects/Effects.hpp"
#include "kit/internal.hpp"
#include "kit/s3d.hpp"

#include <benchmark/benchmark.h>

static void BM_TitleParticles(benchmark::State& state) {
    s3d::setWindowSize(720, 576);
    s3d::seedRandom(1);
    std::vector<std::unique_ptr<s3d::IEffect>> effects;
    for (int i = 0; i < 6; ++i) effects.emplace_back(new effSteamLine(s3d::Point{0, 599}));
    for (int i = 0; i < 3; ++i) effects.emplace_back(new effRiseParticles(s3d::Point{0, 599}));
    for (auto _ : state) {
        s3d::detail::framebuffer().fill(s3d::Color(10, 25, 44, 255));
        for (auto& e : effects) e->update(2.0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TitleParticles)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
