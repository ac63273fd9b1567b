// The outer loop: one pass per visit of the title screen. Each pass sizes
// the window for the current scale, registers the font files and makes the
// fonts and the main text box anew, runs the title menu and sends the
// player on. F4 ends a pass so that the next one rebuilds everything.
#include "game/Game.hpp"
#include "game/MainState.hpp"

s3d::Polygon nextMarker(int32_t s) {
    return s3d::Polygon({{0, 0}, {double(20 * s / 3), 0}, {double(10 * s / 3), double(10 * s / 3)}});
}

void fillScreen(const MainState& m, int32_t alpha) {
    s3d::Color c = m.backgroundColor;
    c.a = uint8_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    s3d::fillRect(m.screenRect, c);
}

void beginPass(MainState& m) {
    const int32_t s = m.windowScale;
    s3d::setWindowSize(240 * s, 192 * s);
    for (const char16_t* font : {u"GerAssets/Font/GenShinGothic-Normal.ttf", u"GerAssets/Font/YomogiFont.ttf",
                                 u"GerAssets/Font/GEMELLI_.ttf"})
        s3d::registerFont(m.assetArchive.load(font));
    const int32_t W = s3d::windowWidth(), H = s3d::windowHeight();
    m.textFont = s3d::Font(int32_t(9.5 * H / 480.0), u"Gemelli");
    m.accentFont = s3d::Font(int32_t(8.5 * H / 480.0), u"よもぎフォント");
    m.labelFont = s3d::Font((10 * H) / 480, u"源真ゴシック Normal");
    m.screenRect = s3d::Rect{0, 0, W, H};
    m.textBox = TypewriterBox();
    m.textBox.marker = nextMarker(s);
    m.menuChoice = -1;
}

void releasePass(MainState& m) {
    m.textBox = TypewriterBox();
    m.labelFont = s3d::Font();
    m.accentFont = s3d::Font();
    m.textFont = s3d::Font();
}

void runOuterLoop(MainState& m) {
    for (;;) {
        beginPass(m);
        if (!m.titleMusic.sound.isPlaying()) m.titleMusic.fadeInPlay(10);
        if (!runTitleMenu(m)) {
            releasePass(m);
            return;  // "Beenden": road C
        }
        if (m.menuChoice == 0 && !runGame(m)) {
            releasePass(m);
            return;  // a diary file was missing: road C
        }
        if (m.menuChoice == 1 && !runTipsScreen(m)) {
            releasePass(m);
            return;  // the tips configuration failed: road C
        }
        // The game (0) and the tips screen (1) come back here.
        releasePass(m);
        if (!s3d::frameStep()) return;  // road B
    }
}
