// One sprite standing on the room grid: a piece of furniture, the
// calendar's hit area, or a walker's body. It orders itself by depth row,
// draws itself as pixel art and gives the rectangle the mouse selects.
#pragma once

#include "kit/s3d.hpp"
#include "room/RoomGrid.hpp"

#include <cstdint>

struct RoomObject {
    int32_t cellX = 0;            // grid column nearest to gx
    int32_t cellY = 0;            // grid row nearest to gy
    double gx = 0.0;              // grid x in tiles
    double gy = 0.0;              // grid y in tiles
    double z = 0.0;               // vertical offset in window px; negative lifts
    int32_t srcX = 0;             // sprite cell's left edge in sheet px
    int32_t srcY = 0;             // sprite cell's top edge in sheet px
    int32_t srcW = 33;            // sprite cell width, sheet px
    int32_t srcH = 73;            // sprite cell height, sheet px
    s3d::Color color{255, 255, 255, 255};  // tint
    uint16_t depth = 0;           // depth row, set by updateDepth
    bool visible = false;         // drawn, offered and hit-tested only while set
    bool blocksCell = true;       // blocks its floor tiles for the path search
    bool snap = true;             // drawn at a multiple of the pixel scale

    void updateDepth(RoomGrid grid);                        // depth row from the projected y
    void draw(RoomGrid grid, const s3d::Texture& sheet) const;  // the sprite, centred on its floor point
    s3d::Rect bounds(RoomGrid grid) const;                  // mouse area, window px
    void roundCell();                                       // cellX, cellY from gx, gy
};
