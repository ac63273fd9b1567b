// The pixel loops shared by the kit's drawing files (draw.cpp, texture.cpp):
// blending one row of framebuffer pixels at a time. Rows are RGBA bytes;
// every loop keeps the destination's alpha byte at 255.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>
#include <vector>

namespace s3d::detail {

// x / 255 rounded down, exact for x in [0, 65534], without a division
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// A row of source pixels made ready for blending (prepareRow), so that a
// row drawn several times (a texture scaled up) is worked out once.
struct PreparedRow {
    std::vector<uint32_t> rgbx;   // pixel words, alpha byte 255 (copied where opaque)
    std::vector<uint16_t> term;   // per byte: colour * alpha + 127 (mixed blocks only)
    std::vector<uint8_t> inv;     // per byte: 255 - alpha (mixed blocks only)
    std::vector<uint8_t> kind;    // per block of 16 pixels: 0 clear, 1 opaque, 2 mixed
    int32_t n = 0;                // pixels
};

// Prepares n straight-alpha pixels, px[i] or, with cols, px[cols[i]],
// each channel tinted: (value * tint + 127) / 255.
void prepareRow(PreparedRow& row, const Color* px, const int32_t* cols, int32_t n, Color tint);
// Blends a prepared row over the row.n pixels at dst.
void blendPrepared(uint8_t* dst, const PreparedRow& row);

// Pixel columns [first, last) whose centres lie in [left, right), clipped to
// [0, limit); first >= last when none.
void coveredRange(double left, double right, int32_t limit, int32_t& first, int32_t& last);

}  // namespace s3d::detail
