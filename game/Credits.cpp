// The credits roll and the epilogue after the true ending: the credits
// picture scrolls up the window to its music, fading in at the start and
// out at the end, and a click offers to skip it; then the epilogue is typed
// a paragraph of up to three lines at a time, each further one on a click.
#include "game/Endings.hpp"

#include <algorithm>

namespace {

// The roll; `creditsTexture` is made here and kept by the caller until the epilogue has ended.
void runCreditsRoll(MainState& m, s3d::Texture& creditsTexture) {
    const s3d::Sampler saved = s3d::getSampler();
    s3d::setSampler(s3d::Sampler::Point);
    creditsTexture = s3d::Texture(m.assetArchive.load(u"GerAssets/stuffed_roll.png"));
    const int32_t s = m.windowScale;
    const int32_t a = 2 * creditsTexture.height();
    // A picture under 5 px high (or a missing one) would make this 0.
    const int32_t fadeSpan = std::max(a / 9, 1);
    const s3d::Point c = s3d::windowCenter();
    m.creditsMusic.fadeInPlay(10);
    int32_t p = a;
    int32_t k = 0;
    if (s3d::frameStep()) {
        for (;;) {
            creditsTexture.scaled(s, s).drawAt(s3d::Vec2{double(c.x), double(p * s / 4)});
            if (p < -(5 * a / 9)) fillScreen(m, 255 - 255 * ((6 * a / 9) + p) / fadeSpan);
            if (k < 100) fillScreen(m, int32_t((100 - k) * 2.5));
            if (s3d::mouseLeftClicked() && confirmYesNo(u"Willst du die Credits \u00FCberspringen?")) break;
            p -= 3;
            k += 3;
            if (p < -(6 * a / 9)) break;
            if (!s3d::frameStep()) break;
        }
    }
    s3d::setSampler(saved);
    m.creditsMusic.sound.stop(1.0);
}

void runEpilogue(Game& g) {
    MainState& m = g.m;
    const s3d::Point c = s3d::windowCenter();
    const int32_t H = s3d::windowHeight();
    const s3d::Rect outer = g.textPanel.outer;
    TextLines epilogueLines;
    epilogueLines.load(m.assetArchive, u"GerAssets/trueend/ending.txt");  // a missing file leaves it empty
    m.textBox.clear();
    int32_t count = 100;
    s3d::frameStep();
    s3d::sleepMs(1000);
    while (s3d::frameStep()) {
        const bool clicked = s3d::mouseLeftClicked();
        if (clicked && epilogueLines.cursor >= epilogueLines.count && m.textBox.setText(u"")) break;
        m.textBox.update(m.textFont, s3d::Point{c.x / 6, c.y + 58 * H / 200}, m.textColor, false);
        if (!m.textBox.text.empty())
            m.textBox.drawMarker(s3d::Point{outer.x + outer.w - 46, c.y + 44 * H / 100}, m.textColor);
        if (count == 10 || (count < 10 && clicked)) {
            if (m.textBox.setText(u"")) m.textBox.setText(epilogueLines.getLines(3));
        }
        count = std::max(count - 1, 0);
    }
    s3d::frameStep();
    s3d::sleepMs(500);
}

}  // namespace

void runCreditsAndEpilogue(Game& g) {
    s3d::Texture creditsTexture;  // released after the epilogue's lines
    runCreditsRoll(g.m, creditsTexture);
    runEpilogue(g);
}
