// The room's floor: a square of 9 x 9 tiles seen isometrically. It turns
// grid positions (tiles) into window pixels, carries the depth range in
// which sprites are ordered, and holds the per-tile states of the path
// search (free, blocked, distance).
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>
#include <utility>
#include <vector>

// One tile of the floor.
struct GridTile {
    int32_t state = 0;      // -1 free, -2 blocked, >= 0 distance from the search target
    s3d::Polygon shape;     // diamond outline in window pixels (shared between copies)
    int32_t x = 0;          // window x of the tile's centre
    int32_t y = 0;          // window y of the tile's centre
};

struct RoomGrid {
    int32_t size = 9;                                    // columns and rows
    std::vector<std::vector<GridTile>> tiles;            // tiles[column][row]
    int32_t dirCount = 4;
    std::vector<std::pair<int32_t, int32_t>> dirs;       // (0,-1), (1,0), (0,1), (-1,0)
    int32_t maxDist = 0;                                 // set by the path search in its copy
    int32_t originX = 0;                                 // added to the window centre's x, px
    int32_t originY = 0;                                 // added to the window centre's y, px
    int32_t axisCount = 2;
    std::vector<std::pair<int32_t, int32_t>> axes;       // a0, a1 in window pixels
    uint16_t depthLow = 10;                              // smallest depth row
    uint16_t depthHigh = 999;                            // end of the depth range
    int32_t pixelScale = 1;                              // sprite scale and snap step

    RoomGrid(double angle, int32_t unit, int32_t originY);  // angle in radians, unit in px
    s3d::Vec2 project(double gx, double gy) const;           // window position (whole numbers)
    void clearStates();                                      // every tile free (-1)
    void blockAround(double x, double y);                    // blocks the 1, 2 or 4 tiles x, y touches
};
