// The tips screen: ten rows, an unlocked tip with its number and title, a
// locked one with " verschlossen"; a message panel with a typed line and
// the return button. A chosen row opens the tip reader over the list; the
// return button fades the list out and ends the pass. The tips
// configuration sets the size of the tip texts' font on every entry.
#include "game/TipsScreen.hpp"

#include "game/Sounds.hpp"
#include "text/Number.hpp"
#include "text/TextLines.hpp"

#include <algorithm>
#include <cstdint>

namespace {

const char16_t* const kPaddedMusicNoteText = u"   \u266A";   // drawn over the gap in tip 2's title
const char16_t* const kWrapProbe = u"123  EeAaTtiosnr";       // measures the tip font's average width

}  // namespace

bool enterTipsScreen(MainState& m, TipsScreen& t) {
    const int32_t W = s3d::windowWidth(), H = s3d::windowHeight();
    m.titleMusic.sound.stop(1.0);
    m.tipsMusic.fadeInPlay(10);
    buildTipsLayout(t, W, H);
    t.tipsCounter = 60;
    m.textBox.clear();
    m.textBox.setText(u"Bitte wähle einen Hinweis.");
    t.returnButtonTexture = s3d::Texture(m.assetArchive.load(u"GerAssets/returnButton.png"));
    t.selectedTip = -1;

    TextLines tipsConfig;
    if (!tipsConfig.load(m.assetArchive, u"GerAssets/Tips/config.txt")) return false;
    tipsConfig.getLines(1);                   // the number of tips: ignored
    readInteger(tipsConfig.getLines(1));      // parsed and not used
    tipsConfig.getLines(1);                   // the font size's label: ignored
    const int32_t N = readInteger(tipsConfig.getLines(1));
    // Widened so that a huge entry cannot overflow; such a size makes no font.
    const int64_t size = std::clamp<int64_t>(int64_t(N) * H / 480, INT32_MIN, INT32_MAX);
    t.tipTextFont = s3d::Font(int32_t(size), u"Gemelli");

    // A font of no size measures 0 px: no width can be derived, and the
    // reader then shows no text (a wrap width below 1 gives "").
    const int32_t w = int32_t(t.tipTextFont.region(kWrapProbe, 1.0).w);
    t.tipWrapWidth = w > 0 ? (12 * W) / w : 0;
    return true;
}

namespace {

// The leaving fade over the captured list, then the music stops.
void leaveTipsList(MainState& m) {
    s3d::DynamicTexture captured;
    captured.fill(s3d::takeCapture());
    int32_t k = 60;
    if (s3d::frameStep()) {
        for (;;) {
            k -= 1;
            if (k == 0) break;
            captured.draw(s3d::Vec2{0, 0}, s3d::Color(255, 255, 255, uint8_t(4 * k)));
            if (!s3d::frameStep()) break;
        }
    }
    m.tipsMusic.sound.stop(1.0);
}

}  // namespace

void buildTipsLayout(TipsScreen& t, int32_t W, int32_t H) {
    const int32_t cx = W / 2, cy = H / 2;
    t.tipsMessagePanel = makeDoubleFrame(
        s3d::Rect{int32_t(0.146 * cx), int32_t(1.52 * cy), int32_t(1.71 * cx), int32_t(0.318 * cy)});
    t.tipListPanel = makeDoubleFrame(
        s3d::Rect{int32_t(0.068 * cx), int32_t(0.07 * cy), int32_t(1.864 * cx), int32_t(1.393 * cy)});
    const s3d::Rect in = t.tipListPanel.inner;
    t.tipRows.assign(10, s3d::Rect{});
    for (int32_t i = 0; i < 10; ++i)
        t.tipRows[size_t(i)] = s3d::Rect{in.x + 6, in.y + (in.h * i) / 10 + 6, in.w - 12, in.h / 10 - 12};
    t.returnButton = s3d::Rect{int32_t(0.94 * W), int32_t(0.94 * H), int32_t(0.05 * W), int32_t(0.05 * H)};
}

s3d::String formatLockedTip(int32_t index) { return s3d::toString(index) + u" verschlossen"; }

void drawReturnButton(const TipsScreen& t, int32_t W) {
    const s3d::Point c = t.returnButton.center();
    t.returnButtonTexture.scaled(1.2 * W / 720, 1.2 * W / 720)
        .drawAt(s3d::Vec2{double(c.x), double(c.y)}, s3d::Color(255, 255, 255, 255));
}

bool runTipsScreen(MainState& m) {
    TipsScreen t;
    if (!enterTipsScreen(m, t)) {
        s3d::messageBox(u"config could not be loaded.");
        s3d::waitKey();
        return false;
    }
    const int32_t W = s3d::windowWidth();
    const int32_t h = m.textFont.height();
    const DoubleFrame& msg = t.tipsMessagePanel;

    while (s3d::frameStep()) {
        if (t.tipsCounter > 0) t.tipsCounter -= 1;
        t.tipListPanel.draw(m);
        for (int32_t i = 0; i < 10; ++i) {
            const s3d::Rect& row = t.tipRows[size_t(i)];
            const s3d::Vec2 p{double(row.x + 2), double(row.y - h / 3 + 2)};
            if (m.tipFlags.slots[size_t(i)] != 0) {
                if (s3d::mouseOver(row)) {
                    s3d::frameRect(row, 0, 1, m.textColor);
                    if (s3d::mouseLeftClicked()) {
                        playSoundEffect(u"seChose");
                        t.selectedTip = i;
                    }
                }
                m.textFont.draw(s3d::toString(i) + u" " + m.tipTitles[size_t(i)], p, m.textColor, 1.0);
                if (i == 2) m.accentFont.draw(kPaddedMusicNoteText, p, m.textColor, 1.0);
            } else {
                const s3d::String lockedTipText = formatLockedTip(i);
                m.textFont.draw(lockedTipText, p, m.textColor, 1.0);
            }
        }
        msg.draw(m);
        m.textBox.update(m.textFont, s3d::Point{msg.inner.x + W / 80, msg.inner.y + W / 100}, m.textColor, false);
        if (t.tipsCounter == 0)
            m.textBox.drawMarker(s3d::Point{msg.outer.x + msg.outer.w - 46, msg.outer.y + msg.outer.h - 12},
                                 m.textColor);
        if (t.selectedTip != -1) {
            if (!s3d::captureReady()) s3d::requestCapture();
            if (s3d::captureReady() && !runTipReader(m, t)) return true;
        }
        drawReturnButton(t, W);
        if (s3d::mouseOver(t.returnButton)) {
            s3d::frameRect(t.returnButton, 1, 0, m.textColor);
            if (s3d::mouseLeftClicked() && t.tipsCounter == 0) s3d::requestCapture();
            if (s3d::captureReady()) {
                leaveTipsList(m);
                return true;
            }
        }
        if (t.tipsCounter > 0) fillScreen(m, 4 * t.tipsCounter + 15);
    }
    return true;
}
