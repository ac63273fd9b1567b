// The title menu: the logo over drifting particles fades in, offers
// "Start", "Hinweise" (once a tip is unlocked) and "Beenden", and fades out
// after a choice. A click cuts either fade short; F4 switches the window
// scale by ending the pass.
#include "effects/Effects.hpp"
#include "game/MainState.hpp"

namespace {

// Our own credit line under the menu: the game's name and year.
const char16_t* const kCreditLine = u"Tolvane \u00B7 2026";

}  // namespace

int32_t TitleParticleTimers::step(s3d::Effect& group, s3d::Point base) {
    int32_t added = 0;
    if (riseParticleTimer > 163) {
        addEffRiseParticles(group, base);
        riseParticleTimer -= s3d::randomInt(142, 163);
        added |= 1;
    } else {
        riseParticleTimer += 1;
    }
    if (steamLineTimer > 95) {
        addEffSteamLine(group, base);
        steamLineTimer -= s3d::randomInt(40, 95);
        added |= 2;
    } else {
        steamLineTimer += 1;
    }
    return added;
}

bool runTitleMenu(MainState& m) {
    const int32_t H = s3d::windowHeight();
    const s3d::Point c = s3d::windowCenter();
    const int32_t cx = c.x, cy = c.y;
    s3d::Font menuFont((12 * H) / 480, u"Gemelli");
    const s3d::String menuItems[3] = {u"Start", u"Hinweise", u"Beenden"};
    const int32_t unlockedTipCount = m.tipFlags.countOf(1);
    s3d::Rect menuRects[3];
    for (int32_t i = 0; i < 3; ++i) {
        double step, f;
        if (unlockedTipCount > 0) {
            step = double(H / 13);
            f = i + 1.8;
        } else {
            step = double(H / 10);
            f = (i / 2) + 1.6;
        }
        menuRects[i] = s3d::Rect{int32_t(0.8 * cx), int32_t(double(cy) + f * step), int32_t(0.4 * cx), H / 16};
    }
    s3d::Texture titleLogo(m.assetArchive.load(u"GerAssets/titleLogo.png"));
    s3d::Effect titleEffects;
    int32_t titleFade = 120;
    TitleParticleTimers timers;
    const s3d::Point particleBase{0, int32_t(1.04 * H)};

    if (!s3d::frameStep()) return true;
    for (;;) {
        if (titleFade > 0) titleFade -= 1;
        titleEffects.update();
        titleLogo.scaled(0.7 * H / 720.0, 0.7 * H / 720.0)
            .drawAt(s3d::Vec2{double(cx), double(int32_t(0.64 * cy))}, s3d::Color(255, 255, 255, 255));
        if (m.menuChoice != -1) {
            // Fade-out after a choice; F4 is not honoured meanwhile.
            if (s3d::mouseLeftClicked()) titleFade = 0;
            fillScreen(m, 255 - 2 * titleFade);
            if (titleFade == 0) {
                if (m.menuChoice != 1) m.titleMusic.sound.stop(1.0);
                s3d::frameStep();
                return true;
            }
        } else if (titleFade > 0) {
            // Fade-in.
            fillScreen(m, 2 * titleFade);
            if (s3d::mouseLeftClicked()) titleFade = 0;
        } else {
            for (int32_t i = 0; i < 3; ++i) {
                if (i == 1 && unlockedTipCount < 1) continue;
                const s3d::Rect& r = menuRects[i];
                menuFont.drawCentered(menuItems[i], s3d::Vec2{double(r.x + r.w / 2), double(r.y + r.h / 2)},
                                      m.textColor, 1.0);
                if (s3d::mouseOver(r)) s3d::frameRect(r, 2, 0, m.textColor);
                if (s3d::leftClicked(r)) {
                    m.menuChoice = i;
                    if (i == 2) return false;
                    playSoundEffect(u"seChoseMenu");
                    titleFade = 127;
                }
            }
            m.accentFont.drawCentered(kCreditLine, s3d::Vec2{double(cx), double(int32_t(0.95 * H))}, m.dateColor, 1.0);
        }
        // Not in the fade-out, nor in the frame of a choice: that scene would
        // start at the old window size with the new scale.
        if (m.menuChoice == -1 && s3d::keyClicked(s3d::Key::F4)) {
            m.windowScale = m.windowScale == 3 ? 2 : 3;
            return true;
        }
        timers.step(titleEffects, particleBase);
        if (!s3d::frameStep()) return true;
    }
}
