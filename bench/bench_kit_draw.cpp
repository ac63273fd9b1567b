// Speed of the kit's drawing loops at the game's 720 x 576 framebuffer:
// a full-screen fade fill, the room picture drawn scaled by 3 with point
// sampling, a captured screen fading out, and the title screen's worst
// case of soft steam shadows.
// Pictures are drawn again in every iteration as the game draws them in
// every frame (the kit keeps a draw's prepared rows); the first draw of a
// picture is measured on its own. bench_pixman.cpp does the same work.
#include "kit/internal.hpp"

#include <benchmark/benchmark.h>

using namespace s3d;

namespace {

void prepareFrame()
{
    detail::resizeFramebuffer(720, 576);
    detail::framebuffer().fill(Color(10, 25, 44, 255));
    detail::resetDrawState();
}

// Full-screen fill at alpha 128 (every fade of the game is one).
void BM_FillScreenAlpha128(benchmark::State& state)
{
    prepareFrame();
    for (auto _ : state) {
        fillRect(Rect{0, 0, 720, 576}, Color(10, 25, 44, 128));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillScreenAlpha128)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The 240 x 192 picture of the texture cases: opaque, or with clear pixels
// strewn all over (then every block of a row blends).
Image picture(bool strewn)
{
    Image img(240, 192);
    for (int32_t y = 0; y < 192; ++y)
        for (int32_t x = 0; x < 240; ++x)
            img.at(x, y) = Color(uint8_t(x), uint8_t(y), uint8_t(x ^ y), strewn && (x + y) % 7 == 0 ? 0 : 255);
    return img;
}

// The picture drawn over the whole frame, scaled by 3, point sampling, in every iteration.
void drawScaled3(benchmark::State& state, const Image& img)
{
    prepareFrame();
    const Texture tex(img);
    setSampler(Sampler::Point);
    for (auto _ : state) {
        tex.scaled(3, 3).drawAt(Vec2{360, 288});
        benchmark::ClobberMemory();
    }
    detail::resetDrawState();
}

// The picture with clear pixels strewn all over: the worst case.
void BM_TextureScaled3Point(benchmark::State& state) { drawScaled3(state, picture(true)); }
BENCHMARK(BM_TextureScaled3Point)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same picture drawn for the first time in every iteration (a fresh
// texture each time, so that no prepared rows are kept from before).
void BM_TextureScaled3PointFirstDraw(benchmark::State& state)
{
    prepareFrame();
    const Image img = picture(true);
    setSampler(Sampler::Point);
    for (auto _ : state) {
        state.PauseTiming();
        const Texture tex(img);
        state.ResumeTiming();
        tex.scaled(3, 3).drawAt(Vec2{360, 288});
        benchmark::ClobberMemory();
    }
    detail::resetDrawState();
}
BENCHMARK(BM_TextureScaled3PointFirstDraw)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same with an opaque picture (whole blocks are copied, not blended).
void BM_TextureScaled3PointOpaque(benchmark::State& state) { drawScaled3(state, picture(false)); }
BENCHMARK(BM_TextureScaled3PointOpaque)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// A captured 720 x 576 screen drawn over the frame at a falling alpha, a
// new tint in every iteration, as the leaving fades draw it: every draw is
// one the kit has not seen before.
void BM_FadeCapturedScreen(benchmark::State& state)
{
    prepareFrame();
    Image img(720, 576);
    for (int32_t y = 0; y < 576; ++y)
        for (int32_t x = 0; x < 720; ++x)
            img.at(x, y) = Color(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255);
    DynamicTexture captured;
    captured.fill(img);
    int32_t k = 0;
    for (auto _ : state) {
        k = k == 0 ? 59 : k - 1;
        captured.draw(Vec2{0, 0}, Color(255, 255, 255, uint8_t(4 * k + 4)));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FadeCapturedScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Six steam lines of 60 puffs: radius 12, blur 40, spread 12, alphas 7..40,
// at drifting sub-pixel positions.
void BM_SteamShadows360(benchmark::State& state)
{
    prepareFrame();
    std::vector<Vec2> pos;
    std::vector<Color> col;
    seedRandom(1);
    for (int i = 0; i < 360; ++i) {
        pos.push_back(Vec2{randomDouble(-2, 722), randomDouble(100, 560)});
        const auto grey = uint8_t(randomInt(120, 190));
        col.push_back(Color(grey, grey, grey, uint8_t(randomInt(7, 40))));
    }
    for (auto _ : state) {
        for (int i = 0; i < 360; ++i) {
            pos[size_t(i)].x += 0.37;
            pos[size_t(i)].y -= 0.29;
            drawCircleShadow(pos[size_t(i)], 12.0, Vec2{}, 40.0, 12.0, col[size_t(i)]);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SteamShadows360)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
