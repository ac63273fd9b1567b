// Depth, drawing and hit box of a room sprite. Drawing cuts the offset to
// whole pixels and snaps to the pixel scale so pixel art stays crisp; the
// hit box uses the exact values.
#include "room/RoomObject.hpp"

#include <cmath>

void RoomObject::updateDepth(RoomGrid grid) {
    const s3d::Vec2 p = grid.project(gx, gy);
    const s3d::Vec2 o = grid.project(0, 0);
    const s3d::Vec2 q = grid.project(grid.size - 0.0001, grid.size - 0.0001);
    const double range = double(grid.depthHigh - grid.depthLow);
    depth = uint16_t(grid.depthLow + uint16_t(int32_t(range * (p.y - o.y) / (q.y - o.y))));
}

void RoomObject::draw(RoomGrid grid, const s3d::Texture& sheet) const {
    if (!visible) return;
    const s3d::Sampler saved = s3d::getSampler();
    s3d::setSampler(s3d::Sampler::Point);
    const int32_t s = grid.pixelScale;
    const s3d::Vec2 p = grid.project(gx, gy);
    int32_t sx = int32_t(p.x);
    int32_t sy = int32_t(double(int32_t(z)) + p.y);
    if (snap && s != 0) {
        sx = (sx / s) * s;
        sy = (sy / s) * s;
    }
    sheet.region(srcX, srcY, 2 * (srcW / 2), 2 * (srcH / 2)).scaled(s, s).drawAt(s3d::Vec2{double(sx), double(sy)}, color);
    s3d::setSampler(saved);
}

s3d::Rect RoomObject::bounds(RoomGrid grid) const {
    const double s = grid.pixelScale;
    const s3d::Vec2 p = grid.project(gx, gy);
    s3d::Rect r;
    r.w = int32_t(srcW * 0.43 * s);
    r.h = int32_t(srcH * 0.4 * s);
    r.x = int32_t(p.x - srcW * 0.43 * s / 2);
    r.y = int32_t(z + p.y - srcH * 0.775 * s / 2);
    return r;
}

void RoomObject::roundCell() {
    cellX = int32_t(std::round(gx));
    cellY = int32_t(std::round(gy));
}
