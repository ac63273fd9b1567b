// The room's layout, read from the game's set-up run in a headless window.
#include "tests/support/RoomLayout.hpp"

#include "game/Game.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"

namespace fixtures {

RoomLayout roomLayoutAt(int32_t scale) {
    RoomLayout out;
    s3d::headless::Options options;
    options.dir = scratchDir("room-layout");
    options.printMessages = false;
    s3d::headless::run(options, [&] {
        s3d::setWindowSize(240 * scale, 192 * scale);
        MainState m;
        m.windowScale = scale;
        Game g(m);
        setUpGame(g);
        for (const RoomObject& o : g.furnitureTable) out.boxes.push_back(o.bounds(g.roomGrid));
        out.calendar = g.calendarHotspot.bounds(g.roomGrid);
        out.logButton = g.logButton;
    });
    return out;
}

}  // namespace fixtures
