// The bad endings. After the fifth day a single line is typed to its own
// music and held until a click fades it out; after the sixth or seventh day
// the bad-end cut-scene fades in, plays and fades out. Both end in tip
// unlocking and the save.
#include "game/Endings.hpp"

#include "cutscene/MyMovie.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

void runTextBadEnding(Game& g) {
    MainState& m = g.m;
    const s3d::Point c = s3d::windowCenter();
    const s3d::Rect outer = g.textPanel.outer;
    m.badEndMusic.fadeInPlay(35);
    s3d::sleepMs(2000);
    int32_t count = 180;
    // The day's routine leaves the box empty; clearing makes sure the line is taken.
    m.textBox.clear();
    m.textBox.setText(u"Du bist nicht mehr aufgewacht.");
    while (s3d::frameStep()) {
        count = std::max(count - 1, 0);
        if (count < 1) break;
        m.textBox.update(m.textFont, c, m.textColor, true);
        m.textBox.drawMarker(s3d::Point{outer.x + outer.w - 46, c.y + outer.h - 12}, m.textColor);
        if (count < 63) fillScreen(m, 255 - 4 * count);
        if (count == 63) {
            if (s3d::mouseLeftClicked())
                m.badEndMusic.sound.stop(1.0);
            else
                count = 64;  // hold here until the player clicks
        }
    }
}

void runMovieBadEnding(Game& g) {
    MainState& m = g.m;
    s3d::sleepMs(500);
    int32_t count = 330;
    std::optional<MyMovie> endingMovie;
    openEndingMovie(endingMovie, m, u"GerAssets/badend/", u"badend");
    m.endingMusic.fadeInPlay(20);
    while (s3d::frameStep()) {
        count = std::max(count - 1, 0);
        if (count < 1) break;
        if (count < 254) {
            endingMovie->update();
            fillScreen(m, 2 * std::abs(127 - count));
            if (count == 128) endingMovie->paused = false;
            if (count == 127 && !endingMovie->isFinished()) count = 128;  // hold until the movie is over
        }
    }
    endingMovie.reset();
    m.endingMusic.sound.stop(1.0);
}

}  // namespace

void runBadEnding(Game& g) {
    g.m.roomMusic.sound.stop(1.0);
    s3d::sleepMs(2000);
    if (g.dayIndex == 4)
        runTextBadEnding(g);
    else
        runMovieBadEnding(g);
    unlockTips(g);
}
