// The kit's fast drawing loops against plain versions kept here: the row
// loops of fills, shadows and texture rows, the glyph blit, point-sampled
// texture drawing, and textures drawn again (as the kit keeps prepared
// rows), each on random cases. The plain versions compute the documented
// formula pixel by pixel:
//   out = (src * a + dst * (255 - a) + 127) / 255, alpha kept at 255.
#include "kit/internal.hpp"
#include "kit/raster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

using namespace s3d;

namespace {

uint8_t over(uint32_t s, uint32_t d, uint32_t a) { return uint8_t((s * a + d * (255 - a) + 127) / 255); }

void overPixel(Color& d, Color s, uint32_t a)
{
    d = Color(over(s.r, d.r, a), over(s.g, d.g, a), over(s.b, d.b, a), 255);
}

Color randomColour(std::mt19937& rng, bool opaque)
{
    std::uniform_int_distribution<int> byte(0, 255);
    return Color(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), opaque ? 255 : uint8_t(byte(rng)));
}

// An alpha that is often one of the special values 0 and 255.
uint8_t randomAlpha(std::mt19937& rng)
{
    const int pick = std::uniform_int_distribution<int>(0, 9)(rng);
    return pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(std::uniform_int_distribution<int>(1, 254)(rng));
}

std::vector<Color> randomRow(std::mt19937& rng, int32_t n)
{
    std::vector<Color> row(static_cast<size_t>(n));
    for (Color& c : row)
        c = randomColour(rng, true);
    return row;
}

uint8_t* bytesOf(std::vector<Color>& row) { return reinterpret_cast<uint8_t*>(row.data()); }

}  // namespace

TEST(KitBlend, ConstantAndCoverageSpansMatchThePlainFormula)
{
    std::mt19937 rng(1);
    for (int round = 0; round < 400; ++round) {
        const int32_t n = std::uniform_int_distribution<int32_t>(0, 70)(rng);
        Color c = randomColour(rng, false);
        c.a = randomAlpha(rng);
        const detail::SolidColour solid = detail::makeSolid(c);

        std::vector<Color> fill = randomRow(rng, n + 1), fillWant = fill;   // the last pixel is past the span
        detail::blendSpanConst(bytesOf(fill), n, solid);
        for (int32_t i = 0; i < n; ++i)
            overPixel(fillWant[size_t(i)], c, c.a);
        EXPECT_EQ(fill, fillWant) << "fill, round " << round;

        std::vector<uint8_t> cover(static_cast<size_t>(n));
        for (uint8_t& m : cover)
            m = randomAlpha(rng);
        std::vector<Color> shadow = randomRow(rng, n + 1), shadowWant = shadow;
        detail::blendSpanCover(bytesOf(shadow), cover.data(), n, solid);
        for (int32_t i = 0; i < n; ++i)
            overPixel(shadowWant[size_t(i)], c, (cover[size_t(i)] * c.a + 127) / 255);
        EXPECT_EQ(shadow, shadowWant) << "coverage, round " << round;
    }
}

TEST(KitBlend, PreparedRowsMatchThePlainFormula)
{
    std::mt19937 rng(2);
    for (int round = 0; round < 400; ++round) {
        const int32_t n = std::uniform_int_distribution<int32_t>(0, 70)(rng);
        // whole runs of clear, of opaque and of mixed pixels, so that every kind of block shows up
        std::vector<Color> src(size_t(n) + 5);
        const int style = round % 4;
        for (Color& t : src) {
            t = randomColour(rng, false);
            t.a = style == 0 ? 0 : style == 1 ? 255 : randomAlpha(rng);
        }
        std::vector<int32_t> cols(static_cast<size_t>(n));
        for (int32_t& k : cols)
            k = std::uniform_int_distribution<int32_t>(0, n + 4)(rng);
        const bool gathered = round % 3 == 0;
        Color tint = round % 2 ? Color(255, 255, 255, 255) : randomColour(rng, false);

        const size_t blocks = (size_t(n) + detail::kBlock - 1) / detail::kBlock;
        std::vector<uint32_t> words(blocks * detail::kBlock);
        std::vector<uint8_t> kinds(blocks);
        detail::prepareRowInto(words.data(), kinds.data(), src.data(), gathered ? cols.data() : nullptr, n, tint);
        std::vector<Color> dst = randomRow(rng, n + 1), want = dst;
        detail::blendPreparedWords(bytesOf(dst), words.data(), kinds.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            const Color t = src[size_t(gathered ? cols[size_t(i)] : i)];
            const Color tinted((t.r * tint.r + 127) / 255, (t.g * tint.g + 127) / 255, (t.b * tint.b + 127) / 255,
                               (t.a * tint.a + 127) / 255);
            overPixel(want[size_t(i)], tinted, tinted.a);
        }
        EXPECT_EQ(dst, want) << "round " << round;
    }
}

TEST(KitBlend, GlyphRowsBlendOnlyGroupsOverOpaquePixels)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        const int32_t groups = std::uniform_int_distribution<int32_t>(1, 3)(rng), rows = 5, stride = 40;
        std::vector<uint8_t> cover(size_t(groups) * 8 * rows);
        for (uint8_t& m : cover)
            m = randomAlpha(rng);
        Color c = randomColour(rng, false);
        c.a = std::max<uint8_t>(1, randomAlpha(rng));
        std::vector<Color> dst = randomRow(rng, stride * rows);
        // sometimes a pixel that is not opaque: its group is left alone and flagged
        int32_t holeRow = -1, holeGroup = -1;
        if (round % 3 == 0) {
            holeRow = std::uniform_int_distribution<int32_t>(0, rows - 1)(rng);
            holeGroup = std::uniform_int_distribution<int32_t>(0, groups - 1)(rng);
            dst[size_t(holeRow * stride + holeGroup * 8 + 5)].a = 200;
        }
        std::vector<Color> want = dst;
        std::vector<uint8_t> skipped(size_t(groups * rows), 9);
        const int32_t left = detail::blendGlyphRows(bytesOf(dst), stride * 4, cover.data(), groups * 8, rows,
                                                    detail::makeSolid(c), skipped.data());
        EXPECT_EQ(left, holeRow >= 0 ? 1 : 0);
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t g = 0; g < groups; ++g) {
                const bool hole = y == holeRow && g == holeGroup;
                EXPECT_EQ(skipped[size_t(y * groups + g)], hole ? 1 : 0);
                if (!hole)
                    for (int32_t x = g * 8; x < g * 8 + 8; ++x)
                        overPixel(want[size_t(y * stride + x)], c, (cover[size_t(y * groups * 8 + x)] * c.a + 127) / 255);
            }
        EXPECT_EQ(dst, want) << "round " << round;
    }
}

// Text drawn into the framebuffer against a plain blit of the same glyphs:
// each character drawn alone into a clear image gives its coverage as
// alpha, placed at the pen position the kit measures for the text before it.
TEST(KitBlend, TextMatchesAPlainBlitOfItsGlyphs)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes->empty()) << "DejaVu Sans is not installed";
    ASSERT_TRUE(registerFont(ArchivedFileReader(u"DejaVuSans.ttf", bytes)));
    const String chars = u"AaBbgjMWxyz09.,;:!?ÄÖÜäöüß–„“…() ";
    std::mt19937 rng(4);
    for (int round = 0; round < 60; ++round) {
        const Font font(std::uniform_int_distribution<int32_t>(6, 30)(rng), u"DejaVu Sans");
        String text;
        for (int k = std::uniform_int_distribution<int>(1, 12)(rng); k > 0; --k)
            text += chars[size_t(std::uniform_int_distribution<size_t>(0, chars.size() - 1)(rng))];
        Color c = randomColour(rng, false);
        c.a = std::max<uint8_t>(1, randomAlpha(rng));
        // often partly outside the frame on any side
        const int32_t x = std::uniform_int_distribution<int32_t>(-30, 110)(rng);
        const int32_t y = std::uniform_int_distribution<int32_t>(-20, 50)(rng);

        detail::resizeFramebuffer(120, 60);
        Image& fb = detail::framebuffer();
        for (int32_t i = 0; i < fb.width() * fb.height(); ++i)
            fb.data()[i] = randomColour(rng, true);
        Image want = fb;
        if (round % 5 == 0)   // a pixel that is not opaque takes the general formula, in both
            fb.at(60, 30).a = want.at(60, 30).a = 100;
        Image image = fb;
        font.draw(text, Vec2{double(x), double(y)}, c);
        font.drawToImage(image, text, Vec2{double(x), double(y)}, c);

        constexpr int32_t kPad = 40, kSide = 120;
        for (size_t i = 0; i < text.size(); ++i) {
            const int32_t pen = int32_t(font.region(text.substr(0, i)).w);
            Image one(kSide, kSide);
            font.drawToImage(one, text.substr(i, 1), Vec2{kPad, kPad}, Color(255, 255, 255, 255));
            for (int32_t gy = 0; gy < kSide; ++gy)
                for (int32_t gx = 0; gx < kSide; ++gx) {
                    const uint32_t a = (one.at(gx, gy).a * c.a + 127) / 255;
                    const int32_t px = x + pen + gx - kPad, py = y + gy - kPad;
                    if (a == 0 || px < 0 || py < 0 || px >= want.width() || py >= want.height())
                        continue;
                    Color& d = want.at(px, py);
                    if (d.a == 255) {
                        overPixel(d, c, a);
                    } else {   // source over a see-through pixel
                        const uint32_t rest = d.a * (255 - a), den = a * 255 + rest;
                        d = Color(uint8_t((c.r * a * 255 + d.r * rest + den / 2) / den),
                                  uint8_t((c.g * a * 255 + d.g * rest + den / 2) / den),
                                  uint8_t((c.b * a * 255 + d.b * rest + den / 2) / den), uint8_t((den + 127) / 255));
                    }
                }
        }
        bool same = true, sameImage = true;
        for (int32_t i = 0; i < fb.width() * fb.height(); ++i) {
            same &= fb.data()[i] == want.data()[i];
            sameImage &= image.data()[i] == want.data()[i];
        }
        EXPECT_TRUE(same) << "framebuffer, round " << round;
        EXPECT_TRUE(sameImage) << "image, round " << round;
    }
}

namespace {

// A random picture: opaque, see-through and clear texels in patches.
Image randomPicture(std::mt19937& rng, int32_t w, int32_t h)
{
    Image img(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            Color c = randomColour(rng, false);
            c.a = (x / 4 + y / 3) % 3 == 0 ? 255 : (x / 5 + y) % 4 == 0 ? 0 : randomAlpha(rng);
            img.at(x, y) = c;
        }
    return img;
}

double randomStep(std::mt19937& rng, double lo, double hi, double step)
{
    return lo + step * std::uniform_int_distribution<int>(0, int((hi - lo) / step))(rng);
}

// Point sampling by the rule the kit states: pixel (px, py) is drawn when
// its centre lies inside the drawn rectangle, and samples texel
// floor(x + (px + 0.5 - left) / sx), wrapped (v alike), tinted.
Image plainPointDraw(Image frame, const Image& img, double rx, double ry, double rw, double rh, double sx, double sy,
                     double left, double top, Color tint)
{
    auto wrap = [](double u, int32_t n) {
        const int64_t t = int64_t(std::floor(u));
        return int32_t(((t % n) + n) % n);
    };
    for (int32_t py = 0; py < frame.height(); ++py)
        for (int32_t px = 0; px < frame.width(); ++px) {
            if (!(px + 0.5 >= left && px + 0.5 < left + rw * sx && py + 0.5 >= top && py + 0.5 < top + rh * sy))
                continue;
            const Color t = img.at(wrap(rx + (px + 0.5 - left) / sx, img.width()), wrap(ry + (py + 0.5 - top) / sy, img.height()));
            const Color s((t.r * tint.r + 127) / 255, (t.g * tint.g + 127) / 255, (t.b * tint.b + 127) / 255,
                          (t.a * tint.a + 127) / 255);
            overPixel(frame.at(px, py), s, s.a);
        }
    return frame;
}

bool samePixels(const Image& a, const Image& b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + size_t(a.width()) * size_t(a.height()), b.data());
}

void randomFrame(std::mt19937& rng, int32_t w, int32_t h)
{
    detail::resizeFramebuffer(w, h);
    Image& fb = detail::framebuffer();
    for (int32_t i = 0; i < w * h; ++i)
        fb.data()[i] = randomColour(rng, true);
}

}  // namespace

// Every draw is checked against the plain rule, the first time and again
// (from the kept rows), after the texture's pixels were replaced, and with
// a new texture in its place.
TEST(KitBlend, PointSampledTexturesMatchThePlainRuleWhenDrawnAgain)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 150; ++round) {
        const int32_t tw = std::uniform_int_distribution<int32_t>(1, 20)(rng);
        const int32_t th = std::uniform_int_distribution<int32_t>(1, 12)(rng);
        DynamicTexture tex;
        Image img = randomPicture(rng, tw, th);
        tex.fill(img);
        const double rx = randomStep(rng, -8, 20, 0.5), ry = randomStep(rng, -8, 12, 0.5);
        const double rw = randomStep(rng, 0.5, 30, 0.5), rh = randomStep(rng, 0.5, 20, 0.5);
        const double sx = randomStep(rng, 0.25, 4, 0.25), sy = randomStep(rng, 0.25, 4, 0.25);
        const double left = randomStep(rng, -40, 90, 0.125), top = randomStep(rng, -30, 50, 0.125);
        const Color tint = round % 2 ? Color(255, 255, 255, 255) : randomColour(rng, false);
        const TextureRegion region = tex.region(rx, ry, rw, rh).scaled(sx, sy);
        randomFrame(rng, 96, 64);
        setSampler(Sampler::Point);
        for (int pass = 0; pass < 4; ++pass) {
            if (pass == 2) {   // new pixels of the same size
                img = randomPicture(rng, tw, th);
                tex.fill(img);
            }
            TextureRegion drawn = region;
            if (pass == 3)
                drawn.image = std::make_shared<const Image>(img);
            const Image want = plainPointDraw(detail::framebuffer(), img, rx, ry, rw, rh, sx, sy, left, top, tint);
            drawn.draw(Vec2{left, top}, tint);
            EXPECT_TRUE(samePixels(detail::framebuffer(), want)) << "round " << round << ", pass " << pass;
        }
        detail::resetDrawState();
    }
}

// A region drawn centred a second time, from the rows kept of its first
// draw, gives the same pixels: both samplers, fractional scales and places
// partly outside the window.
TEST(KitBlend, RegionsDrawnAgainGiveTheSamePixels)
{
    std::mt19937 rng(6);
    for (int round = 0; round < 150; ++round) {
        const Texture tex(randomPicture(rng, std::uniform_int_distribution<int32_t>(1, 40)(rng),
                                        std::uniform_int_distribution<int32_t>(1, 30)(rng)));
        const bool point = round % 3 == 0;
        const double k = std::uniform_real_distribution<double>(0.2, 3.5)(rng);
        const TextureRegion region = round % 2 ? tex.scaled(k, k) : tex.region(1.5, 0.5, tex.width() - 1.0, 7.25).scaled(k, k * 0.8);
        const Vec2 centre{std::uniform_real_distribution<double>(-20, 100)(rng), std::uniform_real_distribution<double>(-20, 70)(rng)};
        const Color tint = round % 4 == 1 ? Color(255, 255, 255, 255) : randomColour(rng, false);
        randomFrame(rng, 80, 56);
        if (point)
            setSampler(Sampler::Point);
        const Image before = detail::framebuffer();
        region.drawAt(centre, tint);
        const Image direct = detail::framebuffer();
        // the region drawn again, from the rows kept of its first draw
        detail::framebuffer() = before;
        region.drawAt(centre, tint);
        EXPECT_TRUE(samePixels(detail::framebuffer(), direct)) << "again, round " << round;
        detail::resetDrawState();
    }
}

// More draws than the kit keeps: the oldest are let go, and a draw that
// comes back after that is prepared anew, with the same pixels.
TEST(KitBlend, DrawsStillMatchAfterTheKeptOnesWereLetGo)
{
    std::mt19937 rng(7);
    const Image img = randomPicture(rng, 6, 5);
    const Texture tex(img);
    setSampler(Sampler::Point);
    randomFrame(rng, 64, 48);
    for (int i = 0; i < 5000; ++i)
        tex.scaled(2, 2).draw(Vec2{(i % 50) + 0.001 * (i / 50), double(i % 30)});
    const Image want = plainPointDraw(detail::framebuffer(), img, 0, 0, 6, 5, 2, 2, 0.0, 0.0, Color());
    tex.scaled(2, 2).draw(Vec2{0.0, 0.0});
    EXPECT_TRUE(samePixels(detail::framebuffer(), want));
    detail::resetDrawState();
}
