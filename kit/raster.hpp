// The pixel loops shared by the kit's drawing files (draw.cpp, texture.cpp):
// blending one row of framebuffer pixels at a time. Rows are RGBA bytes;
// every loop keeps the destination's alpha byte at 255.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>

namespace s3d::detail {

// x / 255 rounded down, exact for x in [0, 65534], without a division
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Blends colour c (its own alpha) over n pixels at dst.
void blendSpanConst(uint8_t* dst, int32_t n, Color c);

// Blends colour c over n pixels at dst, each pixel's alpha being
// (cover[i] * c.a + 127) / 255; a zero coverage leaves the pixel untouched.
void blendSpanCover(uint8_t* dst, const uint8_t* cover, int32_t n, Color c);

// Blends n source pixels over dst: src holds RGB plus a byte that must be
// 255, alpha[i] the pixel's alpha (0..255).
void blendSpanPixels(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int32_t n);

// Pixel columns [first, last) whose centres lie in [left, right), clipped to
// [0, limit); first >= last when none.
void coveredRange(double left, double right, int32_t limit, int32_t& first, int32_t& last);

}  // namespace s3d::detail
