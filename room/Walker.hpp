// A room object that walks: it finds a shortest path over the free tiles
// to a target cell and walks it tile by tile, one sheet row per direction
// and two alternating leg frames.
#pragma once

#include "room/RoomObject.hpp"

#include <cstdint>
#include <vector>

struct Walker : RoomObject {
    std::vector<s3d::Point> path = std::vector<s3d::Point>(81);  // (column, row); path[m] start, path[0] target
    std::vector<int32_t> pathDirs = std::vector<int32_t>(81, 0); // dirs index of the step path[i+1] -> path[i]
    int32_t pathIndex = 0;        // step being walked; counts down to -1
    bool stepToggle = false;      // chooses the next leg frame; kept across walks
    double stepFrames = 20.0;     // updates per tile (a whole number)
    double counter = -1.0;        // updates left in the current step; below 0 while idle
    s3d::String action;           // empty while idle, "walk" while following path

    Walker() = default;
    RoomGrid findPath(RoomGrid grid, int32_t n, int32_t tx, int32_t ty);  // starts a walk to (tx, ty) if reachable
    void update();                // one frame of the walk; refreshes cell and snap
    bool isBusy() const { return !action.empty(); }
};
