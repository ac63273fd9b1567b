// The game's entry routine. For now: names the window and runs one frame
// loop until the window is closed.
#include "kit/s3d.hpp"

void Main() {
    s3d::setWindowTitle(u"Tolvane");
    s3d::setWindowSize(720, 576);
    while (s3d::frameStep()) {
    }
}
