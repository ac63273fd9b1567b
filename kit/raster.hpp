// The pixel loops shared by the kit's drawing files (draw.cpp, texture.cpp,
// font.cpp): blending one row of framebuffer pixels at a time. Rows are
// RGBA bytes; every loop keeps the destination's alpha byte at 255. All of
// them compute the one formula out = (src * a + dst * (255 - a) + 127) / 255
// per colour channel; the loops live in blend.cpp.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>

namespace s3d::detail {

// x / 255 rounded down, exact for x in [0, 65534], without a division
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Pixels per block of the row loops.
constexpr int32_t kBlock = 16;

// A row of source pixels is made ready for blending once (prepareRowInto),
// so that a row drawn several times (a texture scaled up, or drawn again
// in the next frame) is worked out once: the tinted pixel words, straight
// alpha, padded to whole blocks with clear, and per block of 16 pixels its
// kind (0 clear, 1 opaque, 2 mixed).

// Prepares n straight-alpha pixels, px[i] or, with cols, px[cols[i]],
// each channel tinted: (value * tint + 127) / 255, into room for the n
// words padded to whole blocks and their block kinds.
void prepareRowInto(uint32_t* words, uint8_t* kinds, const Color* px, const int32_t* cols, int32_t n, Color tint);
// Blends a prepared row of n words (padded to whole blocks) with their
// block kinds over the n pixels at dst.
void blendPreparedWords(uint8_t* dst, const uint32_t* words, const uint8_t* kinds, int32_t n);

// A colour made ready for blending many spans.
struct SolidColour {
    Color c{};
    uint8_t bytes[kBlock * 4] = {};    // r g b 255, repeated
};
SolidColour makeSolid(Color c);

// Blends the colour at its own alpha over n pixels at dst.
void blendSpanConst(uint8_t* dst, int32_t n, const SolidColour& s);
// Blends the colour over n pixels at dst, pixel i at alpha
// (cover[i] * alpha + 127) / 255; zero coverage leaves a pixel untouched.
void blendSpanCover(uint8_t* dst, const uint8_t* cover, int32_t n, const SolidColour& s);
// The same over `rows` rows of `stride8` pixels (a multiple of 8), row y
// at dst + y * stride bytes with its coverages at cover + y * stride8,
// in groups of 8 pixels. A group with a pixel that is not opaque is left
// as it is and flagged in skipped[y * stride8 / 8 + group]; returns how
// many were.
int32_t blendGlyphRows(uint8_t* dst, size_t stride, const uint8_t* cover, int32_t stride8, int32_t rows,
                       const SolidColour& s, uint8_t* skipped);

// Pixel columns [first, last) whose centres lie in [left, right), clipped to
// [0, limit); first >= last when none.
void coveredRange(double left, double right, int32_t limit, int32_t& first, int32_t& last);

}  // namespace s3d::detail
