// The room's click targets as the game's own set-up lays them out in a
// window of a given scale, for tests that play the game by clicking. Kept
// apart from Fixtures so that only tests linking the game need the game.
#pragma once

#include "kit/s3d.hpp"

#include <cstdint>
#include <vector>

namespace fixtures {

// What the player can aim at: the furniture's hit boxes and the two areas to avoid.
struct RoomLayout {
    std::vector<s3d::Rect> boxes;   // by ObjectId, from the set-up's records and grid, window px
    s3d::Rect calendar;             // the calendar hotspot, window px
    s3d::Rect logButton;            // window px
};

// The layout as setUpGame makes it in a window of 240 x 192 times `scale`.
RoomLayout roomLayoutAt(int32_t scale);

}  // namespace fixtures
