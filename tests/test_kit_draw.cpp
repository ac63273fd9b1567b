// Tests of the kit's pictures and drawing: exact blended pixel values,
// rectangles, frames, lines, polygons, soft shadows, texture sampling,
// tint and regions, PNG decoding of every colour type, and image editing.
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using namespace s3d;

namespace {

// Opaque, and different in each channel, so swapped channels show up. Tests that read red alone
// count on its value of 10 for an untouched pixel.
const Color kBack(10, 20, 30, 255);

// A fresh framebuffer of w x h cleared to kBack, point sampling off.
void resetFrame(int32_t w = 64, int32_t h = 48)
{
    // The resize comes first so that the fill covers every pixel of the new size. Resetting the
    // draw state also undoes a sampler left over from an earlier test.
    detail::resizeFramebuffer(w, h);
    detail::framebuffer().fill(kBack);
    detail::resetDrawState();
}

// Reads back one pixel. Nothing is clipped here, so callers stay within the size given to
// resetFrame.
Color px(int32_t x, int32_t y) { return detail::framebuffer().at(x, y); }

// Adding 127 before the division rounds to the nearest value: 200 over 0 at alpha 127 is 25527 /
// 255 = 100. The largest sum, 255 * 255 + 127, still gives 255, so the cast loses nothing.
uint8_t blendChannel(uint32_t src, uint32_t dst, uint32_t a) { return uint8_t((src * a + dst * (255 - a) + 127) / 255); }

// The alpha is passed separately and src.a is ignored. The result is opaque, so this gives the
// expected value only over an opaque destination.
Color blendOver(Color dst, Color src, uint32_t a)
{
    return Color(blendChannel(src.r, dst.r, a), blendChannel(src.g, dst.g, a), blendChannel(src.b, dst.b, a), 255);
}

ArchivedFileReader readerOf(std::vector<uint8_t> bytes)
{
    // The bytes are moved into a shared buffer that the reader is given, so a caller may pass a
    // temporary.
    return ArchivedFileReader(u"x.png", std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

// ---- a minimal PNG writer (stored deflate blocks) for decoder fixtures

uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xffffffffu)
{
    // Returns the running register without the final inversion, which chunk() applies itself.
    // Passing a result back in as c continues the sum over more bytes.
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // Subtracting the low bit from zero makes a mask of all ones or all zeros, so the
        // polynomial is mixed in only when the bit shifted out was 1.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c;
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    // PNG stores its integers with the high byte first: 0x01020304 goes out as 01 02 03 04. The
    // counter is signed so that the loop can end at -8.
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    // The length counts the data alone, while the CRC below covers the type and the data. That is
    // why the two are gathered in body first.
    put32(out, uint32_t(data.size()));
    // Takes exactly four characters and leaves out the terminating zero of the literal.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xffffffffu);
}

// rows: each scanline's bytes without the filter byte.
std::vector<uint8_t> makePng(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType,
                             const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<uint8_t>& plte = {}, const std::vector<uint8_t>& trns = {})
{
    // Each scanline in a PNG starts with a filter byte; 0 means the bytes are stored unfiltered.
    std::vector<uint8_t> raw;
    for (const auto& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // The two zlib header bytes, then 0x01 for a final stored block, its length with the low byte
    // first, and the complement of that length. The length has 16 bits and only one block is
    // written, so raw must stay within 65535 bytes.
    std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8),
                              uint8_t(~raw.size()), uint8_t(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    // The Adler-32 sum that closes a zlib stream, taken over the uncompressed bytes and starting
    // from 1. For raw bytes 00 a0, s1 ends at 161 and s2 at 162, so 00 a2 00 a1 is appended.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t b : raw) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    put32(z, (s2 << 16) | s1);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<uint8_t> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    // After depth and colour type come compression method 0, filter method 0 and no interlacing.
    ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    // The order matters: a palette has to come before its tRNS chunk, and both before the image
    // data.
    if (!plte.empty())
        chunk(png, "PLTE", plte);
    if (!trns.empty())
        chunk(png, "tRNS", trns);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

Texture solidTexture(std::initializer_list<Color> texels, int32_t w)
{
    // Texels are given row by row and the height follows from their count. The count must be a
    // multiple of w, because the copy writes every texel into the image.
    Image img(w, int32_t(texels.size()) / w);
    std::copy(texels.begin(), texels.end(), img.data());
    return Texture(img);
}

}  // namespace

// ---------------------------------------------------------------- blending

TEST(KitDraw, FillBlendsEveryChannelByTheDocumentedFormula)
{
    // 256 destination values in one row (blocks and a tail), a few alphas
    resetFrame(259, 1);
    // The row is written afresh for each alpha, since the fill before it has overwritten the
    // destination values.
    for (uint32_t a : {1u, 7u, 128u, 200u, 254u}) {
        for (int32_t x = 0; x < 259; ++x)
            detail::framebuffer().at(x, 0) = Color(uint8_t(x), uint8_t(255 - x % 256), uint8_t(x * 7), 255);
        // One source channel near the top, one near the bottom and one in the middle, so the blend
        // moves values both up and down.
        const Color src(250, 3, 128, uint8_t(a));
        fillRect(Rect{0, 0, 259, 1}, src);
        for (int32_t x = 0; x < 259; ++x) {
            // The destination colour is computed again because the fill has replaced it. Columns
            // 256 to 258 wrap round to the values of columns 0 to 2.
            const Color before(uint8_t(x), uint8_t(255 - x % 256), uint8_t(x * 7), 255);
            ASSERT_EQ(px(x, 0), blendOver(before, src, a)) << "x " << x << " alpha " << a;
        }
    }
}

TEST(KitDraw, FillAlphaZeroKeepsAndFullAlphaReplaces)
{
    // The three fills build on each other: the half-transparent black at the end is blended over
    // the colour left by the opaque fill, not over kBack.
    resetFrame();
    fillRect(Rect{0, 0, 64, 48}, Color(200, 100, 50, 0));
    EXPECT_EQ(px(5, 5), kBack);
    fillRect(Rect{0, 0, 64, 48}, Color(200, 100, 50, 255));
    EXPECT_EQ(px(5, 5), Color(200, 100, 50, 255));
    fillRect(Rect{0, 0, 64, 48}, Color(0, 0, 0, 128));
    EXPECT_EQ(px(5, 5), Color(100, 50, 25, 255));   // (200 * 127 + 127) / 255 = 100
}

TEST(KitDraw, FillClipsAndANegativeSizeSpansBackFromTheEdge)
{
    resetFrame(20, 10);
    // The colour is opaque, so a covered pixel equals c exactly and the check needs no blending.
    const Color c(255, 0, 0, 255);
    fillRect(Rect{-5, -5, 8, 7}, c);      // reaches (0..2, 0..1)
    fillRect(Rect{15, 5, -3, 2}, c);      // the strip x 12..14, y 5..6
    fillRect(Rect{18, 8, 1000, 1000}, c); // clipped at the right and bottom
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // The three rectangles after clipping. The second starts at 15 with width -3, so it
            // covers 12 up to but not including 15.
            const bool in = (x < 3 && y < 2) || (x >= 12 && x < 15 && y >= 5 && y < 7) || (x >= 18 && y >= 8);
            ASSERT_EQ(px(x, y), in ? c : kBack) << x << "," << y;
        }
}

// ---------------------------------------------------------------- frames and lines

TEST(KitDraw, FrameHasInnerAndOuterThickness)
{
    struct Case { double inner, outer; };
    // The cases include a frame wholly inside, one wholly outside, and an inner thickness of 20,
    // more than half of the 16 x 12 rectangle. There the hole's bounds cross, no pixel is in it
    // and the whole rectangle is expected to be filled.
    for (Case k : {Case{2, 0}, Case{3, 1}, Case{0, 2}, Case{1, 1}, Case{20, 0}}) {
        resetFrame(40, 30);
        const Rect r{10, 8, 16, 12};
        frameRect(r, k.inner, k.outer, Color(255, 255, 255, 255));
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                // With inner 3 and outer 1 the outer bounds are x 9..26, y 7..20 and the hole is x
                // 13..22, y 11..16; the frame is what lies between them.
                const bool inOuter = x >= r.x - k.outer && x < r.x + r.w + k.outer &&
                                     y >= r.y - k.outer && y < r.y + r.h + k.outer;
                const bool inHole = x >= r.x + k.inner && x < r.x + r.w - k.inner &&
                                    y >= r.y + k.inner && y < r.y + r.h - k.inner;
                ASSERT_EQ(px(x, y).r == 255, inOuter && !inHole)
                    << "inner " << k.inner << " outer " << k.outer << " at " << x << "," << y;
            }
    }
}

TEST(KitDraw, FrameBlendsEachPixelOnce)
{
    resetFrame(40, 30);
    frameRect(Rect{10, 8, 16, 12}, 3, 1, Color(255, 255, 255, 100));
    // One blend takes red from 10 to 106, and a second would take it to 164. A frame made of
    // overlapping strips would therefore show at its corners.
    const Color once = blendOver(kBack, Color(255, 255, 255), 100);
    // Two points at the outer and inner top left corners, then points on the right and left sides,
    // where strips could meet or overlap.
    for (Point p : {Point{9, 7}, Point{12, 10}, Point{26, 19}, Point{9, 15}, Point{24, 14}})
        EXPECT_EQ(px(p.x, p.y), once) << p.x << "," << p.y;
}

TEST(KitDraw, LineIsAQuadOfItsThickness)
{
    resetFrame(30, 20);
    const Color c(255, 255, 255, 255);
    drawLine(Vec2{2, 10}, Vec2{12, 10}, 1.5, c);   // rows 9 and 10 (centres 9.5, 10.5), columns 2..11
    drawLine(Vec2{20, 2}, Vec2{20, 8}, 1.0, c);    // half a pixel either side of x = 20: column 19 or 20
    // Stops at column 17 to leave out the vertical line, which is counted on its own below.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 18; ++x)
            ASSERT_EQ(px(x, y) == c, x >= 2 && x < 12 && (y == 9 || y == 10)) << x << "," << y;
    // With thickness 1 the line spans x 19.5 to 20.5, so the centres of columns 19 and 20 both lie
    // exactly on an edge. The count accepts either column, but not both and not neither.
    int vertical = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 18; x < 23; ++x)
            vertical += px(x, y) == c;
    EXPECT_EQ(vertical, 6);   // one column of six pixels
    drawLine(Vec2{5, 5}, Vec2{5, 5}, 3.0, Color(0, 0, 0, 255));   // no length: nothing
    EXPECT_EQ(px(5, 5), kBack);
}

// ---------------------------------------------------------------- polygons

TEST(KitDraw, PolygonFillsThePixelsWhoseCentresItContains)
{
    resetFrame(20, 20);
    // A triangle pointing down, whose sides pass exactly through pixel centres. It therefore also
    // fixes the edge rule: a centre on the left side is inside, one on the right side is outside.
    const Polygon tri{{0, 0}, {8, 0}, {4, 4}};
    tri.draw(Vec2{5, 3}, Color(255, 0, 0, 255));
    // rows of the triangle: centre y 0.5 -> x in [0.5, 7.5), 1.5 -> [1.5, 6.5), 2.5 -> [2.5, 5.5), 3.5 -> [3.5, 4.5)
    const int32_t spans[4][2] = {{0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const int32_t row = y - 3;
            // The row range is tested first, so spans is not indexed outside its four rows.
            const bool in = row >= 0 && row < 4 && x - 5 >= spans[row][0] && x - 5 < spans[row][1];
            ASSERT_EQ(px(x, y).r == 255, in) << x << "," << y;
            // contains() works in the polygon's own coordinates, so the drawing offset (5, 3) is
            // taken off again. Drawing and hit testing have to agree on every pixel.
            ASSERT_EQ(tri.contains(Vec2{x - 5 + 0.5, y - 3 + 0.5}), in) << x << "," << y;
        }
}

TEST(KitDraw, PolygonsSharingAnEdgeNeitherOverlapNorLeaveAGap)
{
    // two halves of a diamond, drawn at alpha 100: a pixel blended twice or
    // not at all would stand out
    resetFrame(30, 30);
    // The common edge x = 15 runs between two columns, but the slanted sides pass through centres
    // such as (14.5, 3.5). There the halves must decide as the whole diamond does.
    const Polygon left{{15, 3}, {3, 15}, {15, 27}};
    const Polygon right{{15, 3}, {15, 27}, {27, 15}};
    const Polygon whole{{15, 3}, {3, 15}, {15, 27}, {27, 15}};
    const Color c(255, 255, 255, 100);
    left.draw(Vec2{}, c);
    right.draw(Vec2{}, c);
    // Green tells the cases apart: 20 where nothing was drawn, 112 after one blend, 168 after two.
    const Color once = blendOver(kBack, Color(255, 255, 255), 100);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
            ASSERT_EQ(px(x, y), whole.contains(Vec2{x + 0.5, y + 0.5}) ? once : kBack) << x << "," << y;
    // A polygon without points is a valid value that contains nothing.
    EXPECT_TRUE(Polygon().isEmpty());
    EXPECT_TRUE(Polygon().points().empty());
    EXPECT_FALSE(Polygon().contains(Vec2{0, 0}));
}

// ---------------------------------------------------------------- soft shadows

TEST(KitDraw, ShadowIsSymmetricFullInsideAndFadesToNothing)
{
    resetFrame(120, 120);
    // White over black at alpha a gives exactly a in each channel, so the red values read below
    // are the shadow's alpha.
    detail::framebuffer().fill(Color(0, 0, 0, 255));
    // disc of radius 12 + 12 = 24 around (60, 60), blurred over 40: full
    // alpha within 4 px of the centre, nothing beyond 44 px
    drawCircleShadow(Vec2{50, 55}, 12.0, Vec2{10, 5}, 40.0, 12.0, Color(255, 255, 255, 200));
    const Image& fb = detail::framebuffer();
    EXPECT_EQ(px(60, 60).r, 200);
    EXPECT_EQ(px(62, 61).r, 200);
    // The centre (60, 60) is a corner between pixels, so column 60 + d mirrors column 59 - d, and
    // rows likewise. Swapping d and e compares the two sides of the diagonal.
    for (int32_t d = 0; d < 60; ++d)
        for (int32_t e = 0; e < 60; ++e) {
            const uint8_t v = fb.at(60 + d, 60 + e).r;
            ASSERT_EQ(v, fb.at(59 - d, 60 + e).r);
            ASSERT_EQ(v, fb.at(60 + d, 59 - e).r);
            ASSERT_EQ(v, fb.at(60 + e, 60 + d).r);   // round, not square
            // Measured from the shadow's centre to the pixel's centre, hence the added halves.
            const double dist = std::hypot(d + 0.5, e + 0.5);
            if (dist >= 44.0) {
                ASSERT_EQ(v, 0) << d << "," << e;
            }
        }
    // falls steadily along a radius, from full to nothing
    for (int32_t d = 1; d < 60; ++d)
        ASSERT_LE(fb.at(60 + d, 60).r, fb.at(59 + d, 60).r) << d;
    // At 30 px the pixel lies between the full part, which ends at 4 px, and the end of the blur
    // at 44 px, so it must be partly covered.
    EXPECT_GT(px(60 + 30, 60).r, 0);
    EXPECT_LT(px(60 + 30, 60).r, 200);
}

TEST(KitDraw, ShadowLooksTheSameWhereverItIsDrawn)
{
    // the cached mask must not depend on the first place it was drawn
    auto shot = [](Vec2 centre) {
        // Each shot starts from a fresh frame and returns a copy, so only what the kit itself
        // keeps can carry over from one to the next.
        resetFrame(100, 100);
        drawCircleShadow(centre, 1.0, Vec2{}, 4.0, 7.0, Color(200, 200, 200, 155));
        return detail::framebuffer();
    };
    const Image a = shot(Vec2{30.25, 40.5});
    // Moved by whole pixels, (30, -20), with the same fractions .25 and .5, so each pixel must
    // match exactly. The third shot goes back to the first place after the draw elsewhere.
    const Image b = shot(Vec2{60.25, 20.5});
    const Image c = shot(Vec2{30.25, 40.5});
    // The radius is 1 + 7 = 8 and the blur reaches 2 px further, so 12 px each way takes in the
    // whole shadow and some background.
    for (int32_t y = -12; y <= 12; ++y)
        for (int32_t x = -12; x <= 12; ++x) {
            ASSERT_EQ(a.at(30 + x, 40 + y), b.at(60 + x, 20 + y)) << x << "," << y;
            ASSERT_EQ(a.at(30 + x, 40 + y), c.at(30 + x, 40 + y));
        }
    // half off the window: clipped, no fault
    resetFrame(100, 100);
    drawCircleShadow(Vec2{-3, 99}, 12.0, Vec2{}, 40.0, 12.0, Color(255, 255, 255, 40));
    drawCircleShadow(Vec2{1e9, -1e9}, 12.0, Vec2{}, 40.0, 12.0, Color(255, 255, 255, 40));
    drawCircleShadow(Vec2{50, 50}, 1e7, Vec2{}, 40.0, 0.0, Color(255, 255, 255, 255));   // covers all
    EXPECT_EQ(px(0, 0), Color(255, 255, 255, 255));
}

// ---------------------------------------------------------------- textures

TEST(KitDraw, PointSamplingAtAWholeScaleGivesExactBlocks)
{
    // Three times the picture's 240 x 192. Centred at (360, 288), the scaled picture starts
    // exactly at (0, 0) and fills the frame, so pixel x shows texel x / 3.
    resetFrame(720, 576);
    Image img(240, 192);
    for (int32_t y = 0; y < 192; ++y)
        for (int32_t x = 0; x < 240; ++x)
            img.at(x, y) = Color(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255);
    const Texture tex(img);
    setSampler(Sampler::Point);
    EXPECT_EQ(getSampler(), Sampler::Point);
    tex.scaled(3, 3).drawAt(Vec2{360, 288});
    for (int32_t y = 0; y < 576; ++y)
        for (int32_t x = 0; x < 720; ++x)
            ASSERT_EQ(px(x, y), img.at(x / 3, y / 3)) << x << "," << y;
    // The reset is part of the test: it must bring back linear sampling, which the other tests
    // take as given.
    detail::resetDrawState();
    EXPECT_EQ(getSampler(), Sampler::Linear);
}

TEST(KitDraw, PointAndLinearSamplingOnExactPixels)
{
    // two texels, black and white, scaled by 4
    const Texture tex = solidTexture({Color(0, 0, 0, 255), Color(255, 255, 255, 255)}, 2);
    resetFrame(16, 8);
    setSampler(Sampler::Point);
    tex.scaled(4, 4).draw(Vec2{0, 0});
    // Texel floor((x + 0.5) / 4): pixel 3 is at 0.875 and takes texel 0, pixel 4 is at 1.125 and
    // takes texel 1.
    const uint8_t pointRow[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(px(x, 1).r, pointRow[x]) << x;
    setSampler(Sampler::Linear);
    tex.scaled(4, 4).draw(Vec2{0, 0});
    // u = (x + 0.5) / 4; the mix between the centres at 0.5 and 1.5, clamped
    // at the ends: weights 0, 0, 32, 96, 160, 224, 256, 256 (of 256)
    const uint8_t linearRow[8] = {0, 0, 32, 96, 159, 223, 255, 255};
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(px(x, 1).r, linearRow[x]) << x;
    EXPECT_EQ(px(8, 1), kBack);   // right edge at 8
}

TEST(KitDraw, LinearSamplingLendsNoColourFromClearTexels)
{
    // The clear texel is green on purpose. Were colours mixed without regard to alpha, pixel 3
    // would get a green of 96, which is about 60 after blending.
    const Texture tex = solidTexture({Color(255, 0, 0, 255), Color(0, 255, 0, 0)}, 2);
    resetFrame(8, 4);
    detail::framebuffer().fill(Color(0, 0, 0, 255));
    tex.scaled(4, 1).draw(Vec2{0, 0});
    // pixel 3: weight 96/256 on the clear texel, so alpha 159; colour pure red
    EXPECT_EQ(px(3, 0), Color(159, 0, 0, 255));
}

TEST(KitDraw, PointSamplingWrapsOutsideTheTexture)
{
    const Texture tex = solidTexture({Color(1, 0, 0), Color(2, 0, 0), Color(3, 0, 0), Color(4, 0, 0)}, 4);
    resetFrame(8, 2);
    setSampler(Sampler::Point);
    // The five columns are texels 2, 3, 4, 5 and 6, which wrap to 2, 3, 0, 1 and 2 and land on
    // pixels 1 to 5. The 10s in the row below are the background's red.
    tex.region(2, 0, 5, 1).draw(Vec2{1, 0});
    const uint8_t row[8] = {10, 3, 4, 1, 2, 3, 10, 10};
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(px(x, 0).r, row[x]) << x;
}

TEST(KitDraw, LinearAtScaleOneCopiesTexelsAndClampsAtTheEdge)
{
    const Texture tex = solidTexture({Color(1, 0, 0), Color(2, 0, 0), Color(3, 0, 0), Color(4, 0, 0)}, 4);
    resetFrame(12, 1);
    // At scale one each pixel centre falls on a texel centre, so the neighbour has no weight and
    // the values come out unchanged.
    tex.draw(Vec2{5, 0});
    tex.region(2, 0, 4, 1).draw(Vec2{0, 0});   // past the right edge: the last texel, not a wrap
    const uint8_t row[12] = {3, 4, 4, 4, 10, 1, 2, 3, 4, 10, 10, 10};
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(px(x, 0).r, row[x]) << x;
}

TEST(KitDraw, TintMultipliesColourAndAlpha)
{
    // Red becomes (200 * 128 + 127) / 255 = 100, green stays at 100 and blue drops to 0. The
    // tint's alpha then becomes the alpha of the blend.
    const Texture tex = solidTexture({Color(200, 100, 50, 255)}, 1);
    resetFrame(4, 4);
    tex.draw(Vec2{1, 1}, Color(128, 255, 0, 128));
    // tinted texel (100, 100, 0) at alpha 128
    EXPECT_EQ(px(1, 1), blendOver(kBack, Color(100, 100, 0), 128));
    EXPECT_EQ(px(0, 0), kBack);
    EXPECT_EQ(px(2, 1), kBack);
    tex.draw(Vec2{2, 2}, Color(255, 255, 255, 255));
    EXPECT_EQ(px(2, 2), Color(200, 100, 50, 255));
}

TEST(KitDraw, RegionsAndCentredDrawing)
{
    Image img(4, 4);
    // Each texel has its own colour, so a wrong column or row is noticed. Texel (1, 2) shares red
    // and green with kBack and differs from it only in blue.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            img.at(x, y) = Color(uint8_t(10 * x), uint8_t(10 * y), 0, 255);
    const Texture tex(img);
    EXPECT_EQ(tex.width(), 4);
    resetFrame(40, 40);
    setSampler(Sampler::Point);
    tex.region(1, 2, 2, 2).draw(Vec2{5, 5});
    tex.region(1, 2, 2, 2).scaled(2, 3).drawAt(Vec2{20, 20});   // 4 x 6 pixels centred: x 18..21, y 17..22
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // The expected picture: background, the plain region at (5, 5), and the scaled one,
            // where a texel covers 2 columns and 3 rows. The two areas do not overlap.
            Color want = kBack;
            if (x >= 5 && x < 7 && y >= 5 && y < 7)
                want = img.at(1 + (x - 5), 2 + (y - 5));
            if (x >= 18 && x < 22 && y >= 17 && y < 23)
                want = img.at(1 + (x - 18) / 2, 2 + (y - 17) / 3);
            ASSERT_EQ(px(x, y), want) << x << "," << y;
        }
}

TEST(KitDraw, MissingOrUndecodablePicturesGiveEmptyTexturesThatDrawNothing)
{
    resetFrame(16, 16);
    // Three ways to an empty texture: a reader without a file, bytes that are not a picture, and
    // default construction. Scaling one or taking a region of it must also be harmless.
    const Texture missing{ArchivedFileReader()};
    const Texture garbage{readerOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})};
    const Texture none;
    for (const Texture* t : {&missing, &garbage, &none}) {
        EXPECT_TRUE(t->isEmpty());
        EXPECT_EQ(t->width(), 0);
        t->draw(Vec2{0, 0});
        t->scaled(3, 3).drawAt(Vec2{8, 8});
        t->region(0, 0, 4, 4).draw(Vec2{2, 2});
    }
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(px(x, y), kBack);
}

TEST(KitDraw, DynamicTextureKeepsItsFirstSize)
{
    DynamicTexture dyn;
    // An empty image is refused and does not fix the size, so the 3 x 2 image after it is
    // accepted.
    EXPECT_FALSE(dyn.fill(Image()));
    EXPECT_TRUE(dyn.fill(Image(3, 2, Color(1, 2, 3, 255))));
    const TextureRegion before = dyn.whole();
    // The same number of pixels in another shape is still refused: width and height must both
    // match.
    EXPECT_FALSE(dyn.fill(Image(2, 3, Color(9, 9, 9, 255))));
    EXPECT_TRUE(dyn.fill(Image(3, 2, Color(7, 8, 9, 255))));
    EXPECT_EQ(dyn.width(), 3);
    resetFrame(8, 8);
    before.draw(Vec2{0, 0});   // a region taken before the refill shows the new pixels
    EXPECT_EQ(px(1, 1), Color(7, 8, 9, 255));
}

// ---------------------------------------------------------------- images

TEST(KitImage, PngRoundTrip)
{
    // Alpha falls from 255 to 15 across the columns while the colours stay unscaled, so a loss of
    // precision in see-through pixels would show.
    Image img(5, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            img.at(x, y) = Color(uint8_t(50 * x), uint8_t(80 * y), uint8_t(x * y), uint8_t(255 - 60 * x));
    const std::string file = std::string(TOLVANE_BUILD_DIR) + "/test_kit_draw_roundtrip.png";
    ASSERT_TRUE(img.savePng(file));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed as soon as the bytes are in memory, so a failing check further down leaves no file
    // behind.
    std::remove(file.c_str());
    const Image back(readerOf(bytes));
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(back.at(x, y), img.at(x, y)) << x << "," << y;
    // An empty image and a path that cannot be opened are both reported by the return value.
    EXPECT_FALSE(Image().savePng(file));
    EXPECT_FALSE(img.savePng("/nonexistent-folder/x.png"));
}

TEST(KitImage, EveryPngColourTypeBecomesRgba)
{
    struct Case { const char* name; std::vector<uint8_t> png; std::vector<Color> want; };
    // Rows hold packed bytes as PNG stores them: 0xa0 is 1010 in its top four bits, so white,
    // black, white, black. The 16 bit sample 0x1234 becomes 0x12. The tRNS bytes go by palette
    // index, so index 1, blue, gets alpha 0x40.
    const std::vector<Case> cases = {
        {"grey 1 bit", makePng(4, 1, 1, 0, {{0xa0}}),
         {Color(255, 255, 255), Color(0, 0, 0), Color(255, 255, 255), Color(0, 0, 0)}},
        {"grey + alpha", makePng(2, 1, 8, 4, {{0x40, 0x80, 0xff, 0x00}}),
         {Color(0x40, 0x40, 0x40, 0x80), Color(255, 255, 255, 0)}},
        {"rgb 8 bit", makePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}), {Color(1, 2, 3), Color(4, 5, 6)}},
        {"rgb 16 bit", makePng(1, 1, 16, 2, {{0x12, 0x34, 0xff, 0xff, 0x00, 0x00}}), {Color(0x12, 255, 0)}},
        {"palette + tRNS", makePng(3, 1, 8, 3, {{0, 1, 0}}, {255, 0, 0, 0, 0, 255}, {255, 0x40}),
         {Color(255, 0, 0), Color(0, 0, 255, 0x40), Color(255, 0, 0)}},
        {"rgba 8 bit", makePng(1, 2, 8, 6, {{9, 8, 7, 6}, {5, 4, 3, 2}}), {Color(9, 8, 7, 6), Color(5, 4, 3, 2)}},
    };
    for (const Case& k : cases) {
        const Image img(readerOf(k.png));
        // Checked before the loop, which would otherwise read past the end of an image that failed
        // to decode.
        ASSERT_EQ(size_t(img.width()) * size_t(img.height()), k.want.size()) << k.name;
        for (size_t i = 0; i < k.want.size(); ++i)
            EXPECT_EQ(img.data()[i], k.want[i]) << k.name << " pixel " << i;
    }
}

TEST(KitImage, DamagedOrOversizedPngsGiveEmptyImages)
{
    const std::vector<uint8_t> good = makePng(2, 2, 8, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    ASSERT_FALSE(Image(readerOf(good)).isEmpty());
    // Every shorter prefix is tried, from no bytes at all to one missing only the last byte of the
    // closing chunk's CRC.
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_TRUE(Image(readerOf(std::vector<uint8_t>(good.begin(), good.begin() + long(n)))).isEmpty()) << n;
    std::vector<uint8_t> badCrc = good;
    // The IEND chunk takes the last 12 bytes and the IDAT CRC the 4 before it, so this is the
    // first byte of the zlib checksum. Changing it breaks both that checksum and the chunk's CRC.
    badCrc[badCrc.size() - 20] ^= 0x55;   // inside the IDAT chunk
    EXPECT_TRUE(Image(readerOf(badCrc)).isEmpty());
    // a header that claims 9000 columns
    EXPECT_TRUE(Image(readerOf(makePng(9000, 1, 1, 0, {std::vector<uint8_t>(1125, 0)}))).isEmpty());
    // 8192 is the widest image accepted. One column more, a negative side or a zero side gives an
    // empty image instead of an error.
    EXPECT_EQ(Image(8192, 1).width(), 8192);
    EXPECT_TRUE(Image(8193, 1).isEmpty());
    EXPECT_TRUE(Image(1, -1).isEmpty());
    EXPECT_TRUE(Image(0, 5).isEmpty());
}

TEST(KitImage, RotatedAndScaled)
{
    Image img(3, 2);   // a b c / d e f
    for (int32_t i = 0; i < 6; ++i)
        img.data()[i] = Color(uint8_t('a' + i), 0, 0, 255);
    const Image r = img.rotated90();   // clockwise: d a / e b / f c
    ASSERT_EQ(r.width(), 2);
    ASSERT_EQ(r.height(), 3);
    // Read row by row: pixel (x, y) of the result comes from column y and row 1 - x of the source,
    // so the bottom left d comes first.
    const char want[] = "daebfc";
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(r.data()[i].r, uint8_t(want[i])) << i;
    const Image s = img.scaled(6, 2);
    // Only the width doubles, so each texel appears twice in its row and no colours are mixed.
    const char rows[] = "aabbccddeeff";
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(s.data()[i].r, uint8_t(rows[i])) << i;
    // Empty in, empty out, and a target size of zero also gives an empty image.
    EXPECT_TRUE(Image().rotated90().isEmpty());
    EXPECT_TRUE(img.scaled(0, 3).isEmpty());
}

TEST(KitImage, PaintComposesOverTheDestinationsAlpha)
{
    Image src(2, 2, Color(200, 100, 50, 255));
    // One clear texel, used below to show that such a texel leaves the destination as it was.
    src.at(1, 1) = Color(200, 100, 50, 0);
    // onto a clear image: the tinted source as it is
    Image clear(3, 3);
    src.paint(clear, 1, 1, Color(128, 255, 255, 128));
    // 200 * 128 / 255 gives 100 for red and the alpha is 128. The clear destination lends no
    // colour, so red is not darkened towards black.
    EXPECT_EQ(clear.at(1, 1), Color(100, 100, 50, 128));
    EXPECT_EQ(clear.at(2, 2), Color(0, 0, 0, 0));
    EXPECT_EQ(clear.at(0, 0), Color(0, 0, 0, 0));
    // onto an opaque image: the framebuffer's formula
    Image opaque(3, 3, Color(10, 20, 30, 255));
    src.paint(opaque, 0, 0, Color(255, 255, 255, 100));
    EXPECT_EQ(opaque.at(0, 0), blendOver(Color(10, 20, 30, 255), Color(200, 100, 50), 100));
    // onto a half-clear one: A = a + d (1 - a), colour weighted by both alphas
    Image half(1, 1, Color(0, 0, 255, 128));
    Image one(1, 1, Color(255, 0, 0, 128));
    // The weights are 128 * 255 = 32640 for the red source and 128 * 127 = 16256 for the blue
    // destination, so red gets about two thirds of the colour.
    one.paint(half, 0, 0);
    EXPECT_EQ(half.at(0, 0).a, 192);       // 128 + 128 * 127 / 255
    EXPECT_EQ(half.at(0, 0).r, 170);       // 255 * 128*255 / (128*255 + 128*127)
    EXPECT_EQ(half.at(0, 0).b, 85);
    // clipped at every edge, far offsets ignored
    Image dst(2, 2, Color(0, 0, 0, 255));
    // Only src (1, 1) falls inside dst at this offset; with (1, -1) below, only src (0, 1) does,
    // landing on (1, 0).
    src.paint(dst, -1, -1);
    EXPECT_EQ(dst.at(0, 0), Color(0, 0, 0, 255));   // src (1, 1) is clear
    src.paint(dst, 1, -1);
    EXPECT_EQ(dst.at(1, 0), Color(200, 100, 50, 255));
    // onto itself: read as it was before
    Image row(3, 1);
    row.at(0, 0) = Color(1, 0, 0, 255);
    row.at(1, 0) = Color(2, 0, 0, 255);
    row.at(2, 0) = Color(3, 0, 0, 255);
    // Copying in place from left to right would read the 1 just written and give 1, 1, 1 instead
    // of 1, 1, 2.
    row.paint(row, 1, 0);
    EXPECT_EQ(row.at(1, 0).r, 1);
    EXPECT_EQ(row.at(2, 0).r, 2);
    // Offsets only 47 short of the largest int32_t, or as far out on the negative side, must draw
    // nothing and leave the black pixels alone.
    src.paint(dst, 2147483600, 2147483600);
    src.paint(dst, -2147483600, 0);
    EXPECT_EQ(dst.at(0, 1), Color(0, 0, 0, 255));
}
