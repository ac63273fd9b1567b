// The yardstick for the kit's drawing loops: pixman (Debian's
// libpixman-1) doing the same work at 720 x 576 as the kit's cases in
// bench_kit_draw.cpp and bench_kit_font.cpp: the full-screen fill at alpha
// 128, the 240 x 192 picture scaled by 3 with nearest sampling, 360 soft
// shadows through coverage masks and an 80-character line from cached
// glyphs. Only the benchmark links pixman; the game does not.
#include "kit/s3d.hpp"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int kW = 720, kH = 576;

// A 720 x 576 destination. pixman's fast paths are written for the A R G B
// word order (the kit keeps R G B A bytes); the order does not change the
// work, so pixman is given the order it is fastest in.
struct Frame {
    std::vector<uint32_t> px = std::vector<uint32_t>(size_t(kW) * kH, 0xff0a192cu);  // (10, 25, 44)
    pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.data(), kW * 4);
    ~Frame() { pixman_image_unref(img); }
};

pixman_image_t* solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // pixman's colours are premultiplied, 16 bits a channel
    auto pre = [a](uint8_t c) { return uint16_t(((c * a + 127) / 255) * 257); };
    const pixman_color_t c{pre(r), pre(g), pre(b), uint16_t(a * 257)};
    return pixman_image_create_solid_fill(&c);
}

void BM_Pixman_FillScreenAlpha128(benchmark::State& state) {
    Frame f;
    pixman_image_t* src = solid(10, 25, 44, 128);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, f.img, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
}
BENCHMARK(BM_Pixman_FillScreenAlpha128)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The kit case's picture (clear pixels strewn all over, or opaque),
// premultiplied for pixman, drawn over the whole frame scaled by 3.
void scaledTexture(benchmark::State& state, bool opaque) {
    Frame f;
    std::vector<uint32_t> texels(240 * 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 240; ++x) {
            const bool clear = !opaque && (x + y) % 7 == 0;
            texels[size_t(y) * 240 + size_t(x)] =
                clear ? 0u : 0xff000000u | uint32_t(uint8_t(x)) << 16 | uint32_t(uint8_t(y)) << 8 | uint8_t(x ^ y);
        }
    pixman_image_t* src =
        pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, 240, 192, texels.data(), 240 * 4);
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / 3.0), pixman_double_to_fixed(1.0 / 3.0));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, f.img, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
}
void BM_Pixman_TextureScaled3Point(benchmark::State& state) { scaledTexture(state, false); }
void BM_Pixman_TextureScaled3PointOpaque(benchmark::State& state) { scaledTexture(state, true); }
BENCHMARK(BM_Pixman_TextureScaled3Point)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Pixman_TextureScaled3PointOpaque)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The kit case's 360 steam puffs (radius 12 + spread 12, blur 40) at the
// same drifting positions, each an OVER of its colour through an a8 mask of
// the blurred disc; masks are made once per quarter-pixel phase, as the
// kit keeps them.
void BM_Pixman_SteamShadows360(benchmark::State& state) {
    Frame f;
    const double r = 24.0, half = 20.0;
    const int k = int(std::ceil(r + half)) + 2, side = 2 * k + 1;
    auto profile = [](double x) {
        if (x <= -1.0) return 1.0;
        if (x >= 1.0) return 0.0;
        const double tail = 0.5 * std::erfc(2.0);
        return (0.5 * std::erfc(2.0 * x) - tail) / (1.0 - 2.0 * tail);
    };
    std::vector<std::vector<uint8_t>> bits(16);
    std::vector<pixman_image_t*> masks(16);
    const int stride = (side + 3) & ~3;
    for (int p = 0; p < 16; ++p) {
        const double fx = (p % 4) / 4.0, fy = (p / 4) / 4.0;
        bits[size_t(p)].assign(size_t(stride) * side, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const double dx = (x - k) + 0.5 - fx, dy = (y - k) + 0.5 - fy;
                bits[size_t(p)][size_t(y) * stride + size_t(x)] =
                    uint8_t(std::lround(profile((std::sqrt(dx * dx + dy * dy) - r) / half) * 255.0));
            }
        masks[size_t(p)] = pixman_image_create_bits(PIXMAN_a8, side, side,
                                                    reinterpret_cast<uint32_t*>(bits[size_t(p)].data()), stride);
    }
    std::vector<s3d::Vec2> pos;
    std::vector<pixman_image_t*> colours;
    s3d::seedRandom(1);
    for (int i = 0; i < 360; ++i) {
        pos.push_back(s3d::Vec2{s3d::randomDouble(-2, 722), s3d::randomDouble(100, 560)});
        const auto grey = uint8_t(s3d::randomInt(120, 190));
        colours.push_back(solid(grey, grey, grey, uint8_t(s3d::randomInt(7, 40))));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < 360; ++i) {
            pos[i].x += 0.37;
            pos[i].y -= 0.29;
            const double qx = std::round(pos[i].x * 4.0) / 4.0, qy = std::round(pos[i].y * 4.0) / 4.0;
            const double wx = std::floor(qx), wy = std::floor(qy);
            const int phase = int((qx - wx) * 4.0) + 4 * int((qy - wy) * 4.0);
            pixman_image_composite32(PIXMAN_OP_OVER, colours[i], masks[size_t(phase)], f.img, 0, 0, 0, 0,
                                     int(wx) - k, int(wy) - k, side, side);
        }
        benchmark::ClobberMemory();
    }
    for (auto* m : masks) pixman_image_unref(m);
    for (auto* c : colours) pixman_image_unref(c);
}
BENCHMARK(BM_Pixman_SteamShadows360)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The kit case's 80-character line in DejaVu Sans at size 11: the kit's
// own glyphs (each drawn alone into a clear image, its alpha taken as the
// coverage and cut to its inked box) in pixman's glyph cache, composited at
// the kit's pen positions straight onto the frame (no intermediate mask).
void BM_Pixman_FontLine80AtSize11(benchmark::State& state) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>());
    static const bool registered =
        !bytes->empty() && s3d::registerFont(s3d::ArchivedFileReader(u"DejaVuSans.ttf", bytes));
    const s3d::Font font(11, u"DejaVu Sans");
    if (!registered || font.isEmpty()) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    const s3d::String line = u"Männlicher Grundschulschüler fällt von Balkon – „Arisas Zeit“ … am 30. Dezember.";
    Frame f;
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::vector<pixman_glyph_t> glyphs;
    std::vector<pixman_image_t*> images;
    constexpr int kPad = 16, kSide = 48;
    pixman_glyph_cache_freeze(cache);
    for (size_t i = 0; i < line.size(); ++i) {
        const int pen = int(font.region(line.substr(0, i)).w);   // whole pixels, as the kit places it
        s3d::Image one(kSide, kSide);
        font.drawToImage(one, line.substr(i, 1), s3d::Vec2{kPad, kPad}, s3d::Color(255, 255, 255, 255));
        int x0 = kSide, y0 = kSide, x1 = 0, y1 = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (one.at(x, y).a != 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                }
        if (x0 >= x1) continue;
        void* key = reinterpret_cast<void*>(uintptr_t(line[i]));
        const void* g = pixman_glyph_cache_lookup(cache, key, nullptr);
        if (!g) {
            const int w = x1 - x0, h = y1 - y0, stride = (w + 3) & ~3;
            pixman_image_t* img = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, stride);
            auto* dst = reinterpret_cast<uint8_t*>(pixman_image_get_data(img));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) dst[y * stride + x] = one.at(x0 + x, y0 + y).a;
            g = pixman_glyph_cache_insert(cache, key, nullptr, 0, 0, img);
            images.push_back(img);
        }
        glyphs.push_back(pixman_glyph_t{10 + pen + x0 - kPad, 500 + y0 - kPad, g});
    }
    pixman_glyph_cache_thaw(cache);
    pixman_image_t* src = solid(237, 226, 209, 255);
    for (auto _ : state) {
        pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, src, f.img, 0, 0, 0, 0, cache, int(glyphs.size()), glyphs.data());
        benchmark::ClobberMemory();
    }
    state.counters["chars"] = double(line.size());
    pixman_image_unref(src);
    for (auto* img : images) pixman_image_unref(img);
    pixman_glyph_cache_destroy(cache);
}
BENCHMARK(BM_Pixman_FontLine80AtSize11)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
