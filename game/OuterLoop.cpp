// The outer loop: one pass per visit of the title screen. For now a plain
// frame loop until the window is closed.
#include "game/MainState.hpp"

void runOuterLoop(MainState& m) {
    while (s3d::frameStep()) {
    }
}
