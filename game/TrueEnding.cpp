// The true ending: the true-end cut-scene fades in and plays, and at each
// of its three stops a short dialogue is typed in the main text box; then
// rising particles and steam drift up while the picture fades away, the
// credits and the epilogue follow, and last the tip unlocking.
#include "game/Endings.hpp"

#include "cutscene/MyMovie.hpp"
#include "effects/Effects.hpp"

#include <algorithm>
#include <optional>

namespace {

// One step of the dialogue: whether it waits for a click, the text it
// gives the box, and whether the movie resumes once the text is taken.
struct DialogueStep {
    bool waitsForClick = false;  // needs a left click in this frame
    const char16_t* text = u"";  // given to the text box
    bool resumes = false;        // the movie plays on once the text is taken
};

constexpr int32_t kDialogueSteps = 16;  // step 16 does nothing more

const DialogueStep kDialogue[kDialogueSteps] = {
    {false, u"xxx!!", false},
    {true, u"", true},
    {false, u"Gott sei Dank\u2026 ich war schnell genug\u2026", false},
    {true, u"Es tut mir Leid\u2026 es tut mir so Leid\u2026", false},
    {true, u"Verzeih Mama, dass sie so schwach ist\u2026", false},
    {true, u"Ich liebe dich wirklich\u2026", false},
    {true, u"Aber\u2026", false},
    {true, u"Ich\u2026 Ich konnte nicht\u2026", false},
    {true, u"Ich konnte es nicht ertragen\u2026 es war zu viel\u2026", false},
    {true, u"Ich tat, als k\u00F6nnte ich dich nicht sehen.\nIch dachte nicht, dass du mir verzeihen k\u00F6nntest.", false},
    {true, u"Es tut mir Leid, \u00D7\u00D7\u00D7\u2026 Ich ertrug es nicht dich zu verlieren\u2026", false},
    {true, u"Du bist mir so wichtig\u2026 meine einzige Familie\u2026", false},
    {true, u"", true},
    {false, u"Danke\u2026", false},
    {true, u"Mama wird ihr Bestes geben\u2026", false},
    {true, u"", true},
};

// Runs the dialogue's current step; it advances only when the box took the text.
void runDialogueStep(MainState& m, MyMovie& movie, int32_t& dialogueStep) {
    if (dialogueStep < 0 || dialogueStep >= kDialogueSteps) return;
    const DialogueStep& step = kDialogue[dialogueStep];
    if (step.waitsForClick && !s3d::mouseLeftClicked()) return;
    if (!m.textBox.setText(step.text)) return;
    dialogueStep += 1;
    if (step.resumes) movie.paused = false;
}

}  // namespace

void runTrueEnding(Game& g) {
    MainState& m = g.m;
    const s3d::Point c = s3d::windowCenter();
    const int32_t H = s3d::windowHeight();
    const s3d::Rect outer = g.textPanel.outer;

    m.roomMusic.sound.stop(1.0);
    s3d::sleepMs(2500);
    std::optional<MyMovie> endingMovie;
    openEndingMovie(endingMovie, m, u"GerAssets/trueend/", u"trueend");
    int32_t dialogueStep = 0;
    m.textBox.clear();
    m.endingMusic.fadeInPlay(20);

    // The movie: background, the paused first picture fading in, then play
    // with the dialogue at its stops, held at 127 until the script is over.
    int32_t count = 380;
    while (s3d::frameStep()) {
        count = std::max(count - 1, 0);
        m.textBox.update(m.textFont, s3d::Point{c.x / 7, c.y + 62 * H / 200}, m.textColor, false);
        if (!m.textBox.text.empty())
            m.textBox.drawMarker(s3d::Point{outer.x + outer.w - 46, c.y + 45 * H / 100}, m.textColor);
        if (endingMovie->paused && count < 128) runDialogueStep(m, *endingMovie, dialogueStep);
        if (count < 254) {
            endingMovie->update();
            if (count >= 128) {
                fillScreen(m, 2 * (count - 127));
                if (count == 128) endingMovie->paused = false;
            }
            if (count == 127) {
                if (endingMovie->isFinished()) break;
                count = 128;
            }
        }
    }

    // Rising particles and steam over the last picture as it fades away.
    count = 322;
    while (s3d::frameStep()) {
        if (count % 25 == 0 && count > 110) {
            const s3d::Point at{0, int32_t(H * (count * 1.04 / 322.0))};
            addEffRiseParticles(g.roomEffects, at);
            addEffSteamLine(g.roomEffects, at);
        }
        endingMovie->update();
        if (count < 252) fillScreen(m, 252 - count);
        g.roomEffects.update();
        if (count == 100) m.endingMusic.sound.stop(1.0);
        if (count < 100) fillScreen(m, int32_t((100 - count) * 2.55));
        count = std::max(count - 1, 0);
        if (count < 1) break;
    }

    s3d::frameStep();
    s3d::sleepMs(1500);
    runCreditsAndEpilogue(g);
    endingMovie.reset();
    unlockTips(g);
}

void openEndingMovie(std::optional<MyMovie>& movie, MainState& m, const s3d::String& folder, const s3d::String& prefix) {
    const s3d::Point c = s3d::windowCenter();
    const int32_t H = s3d::windowHeight();
    movie.emplace(m.assetArchive, folder, prefix, u"png", s3d::Vec2{c.x + 0.0, c.y + H * -0.08});
    movie->paused = true;
    movie->scale = m.windowScale;
    movie->overlay = s3d::Texture(m.assetArchive.load(u"GerAssets/trueend/waku.png"));
}
