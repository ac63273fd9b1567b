// The yes/no prompt: a question and its key hint on the bare background,
// answered with Z or X, while the whole game's sound is turned down.
#include "game/Game.hpp"

bool confirmYesNo(const s3d::String& message) {
    const s3d::Font promptFont(s3d::windowHeight() * 13 / 480, u"源真ゴシック Normal");
    const double level = s3d::globalAudioLevel();
    s3d::setGlobalAudioLevel(0.2);
    bool result = false;
    if (s3d::frameStep()) {
        const s3d::Color white(255, 255, 255, 255);
        for (;;) {
            const s3d::Point c = s3d::windowCenter();
            promptFont.drawCentered(message, s3d::Vec2{double(c.x), double(int32_t(0.95 * c.y))}, white);
            promptFont.drawCentered(u"[Z]: Yes\u3000[X]:No", s3d::Vec2{double(c.x), double(int32_t(1.05 * c.y))}, white);
            if (s3d::keyClicked(s3d::Key::Z)) {
                result = true;
                break;
            }
            if (s3d::keyClicked(s3d::Key::X)) break;
            if (!s3d::frameStep()) break;
        }
    }
    s3d::setGlobalAudioLevel(level);
    return result;
}
