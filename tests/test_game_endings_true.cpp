// The true ending run headless on small fixture scenes: the dialogue's
// three blocks at the script's stops, the fade-in, hold and particle fade
// with their alphas and frame counts, the credits roll with its skip
// prompt, the epilogue's paragraphs, and the save after a closed window.
#include "game/Endings.hpp"
#include "tests/test_game_endings_scene.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace endings;

const s3d::Color kWhite(255, 255, 255, 255);

Entries withTextFont(Entries e) {
    e.push_back({"GerAssets/Font/GEMELLI_.ttf",
                 fixtures::readFile(std::string(TOLVANE_BUILD_DIR) + "/assets-stage/GerAssets/Font/GEMELLI_.ttf")});
    return e;
}

// A picture of colour (10 n, 200, 100) for script picture n.
s3d::Color pictureColor(int n) { return s3d::Color(uint8_t(10 * n), 200, 100, 255); }

std::string name(int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); }

void setTrueWeek(Game& g) {
    const int32_t week[7] = {Radio, Doll, Closet, Backpack, Shelf, Radio, Diary};
    for (int d = 0; d < 7; ++d) g.dayChoices.slots[size_t(d)] = week[d];
    g.dayIndex = 6;
}

TEST(TrueEnding, DialogueRunsInThreeBlocksAtTheStops) {
    Entries e{{"GerAssets/trueend/delay.txt", "01 4\n02 stop\n 3\n03 stop\n 3\n04 stop\n 3\n05 4\n"}};
    for (int n = 1; n <= 5; ++n)
        e.push_back({"GerAssets/trueend/trueend" + name(n) + ".png", fixtures::pngBytes(20, 20, pictureColor(n))});
    SceneRun run(fixtureArchive(withTextFont(e), "true-dialogue-a"), "true-dialogue");
    // A click every other step from the start, the movie's own pauses
    // included; the window is closed once the last block has ended.
    std::vector<std::pair<s3d::String, s3d::Color>> seen;  // each new text and the picture in its frame
    int closeIn = -1;
    run.hook = [&](s3d::headless::FrameView& v) {
        const s3d::String& text = run.game->m.textBox.text;
        if (seen.empty() || seen.back().first != text) seen.push_back({text, v.frame.at(360, 242)});
        if (closeIn < 0 && seen.size() >= 2 && text.empty() && seen[seen.size() - 2].first.rfind(u"Mama", 0) == 0)
            closeIn = 12;
        if (closeIn > 0 && --closeIn == 0) v.input.close();
        if (v.step % 2 == 0) v.input.click(10, 10);
    };
    run.prepare = setTrueWeek;
    run.run([](Game& g) { runTrueEnding(g); });

    const std::vector<s3d::String> texts = {
        u"", u"xxx!!", u"",
        u"Gott sei Dank\u2026 ich war schnell genug\u2026",
        u"Es tut mir Leid\u2026 es tut mir so Leid\u2026",
        u"Verzeih Mama, dass sie so schwach ist\u2026",
        u"Ich liebe dich wirklich\u2026",
        u"Aber\u2026",
        u"Ich\u2026 Ich konnte nicht\u2026",
        u"Ich konnte es nicht ertragen\u2026 es war zu viel\u2026",
        u"Ich tat, als k\u00F6nnte ich dich nicht sehen.\nIch dachte nicht, dass du mir verzeihen k\u00F6nntest.",
        u"Es tut mir Leid, \u00D7\u00D7\u00D7\u2026 Ich ertrug es nicht dich zu verlieren\u2026",
        u"Du bist mir so wichtig\u2026 meine einzige Familie\u2026",
        u"", u"Danke\u2026", u"Mama wird ihr Bestes geben\u2026", u"",
    };
    ASSERT_GE(seen.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(seen[i].first, texts[i]) << i;
    // Each block opens on its stop's picture: 02, 03 and 04.
    EXPECT_EQ(seen[1].second, pictureColor(2));
    EXPECT_EQ(seen[3].second, pictureColor(3));
    EXPECT_EQ(seen[14].second, pictureColor(4));
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TrueEnding, EmptyScriptFadesInHoldsAndFadesBehindParticles) {
    // No script: the movie is finished from the start. A white frame
    // picture covers the window's top, where the particles never rise to.
    SceneRun run(fixtureArchive({{"GerAssets/trueend/waku.png", fixtures::pngBytes(240, 192, kWhite)}}, "true-fade-a"),
                 "true-fade");
    run.options.closeAtFrame = 598;  // in the credits' music fade-in
    std::map<uint64_t, s3d::Color> px;
    std::map<uint64_t, size_t> effects;
    run.hook = [&](s3d::headless::FrameView& v) {
        px[v.step] = v.frame.at(700, 20);
        effects[v.step] = run.game->roomEffects.count();
    };
    run.prepare = setTrueWeek;
    run.run([](Game& g) { runTrueEnding(g); });

    // Steps 1..21 fade the music in; movie frame k (c = 380 - k) is presented by step 22 + k.
    for (uint64_t k = 1; k <= 126; ++k) ASSERT_EQ(px[22 + k], kBackground) << k;
    for (int32_t c = 253; c >= 128; --c) ASSERT_EQ(px[22 + uint64_t(380 - c)].r, overRed(255, 2 * (c - 127))) << c;
    EXPECT_EQ(px[275], kWhite);  // c = 127 ends the phase after 253 frames
    // Particle frame c is presented by step 276 + (322 - c).
    for (int32_t c = 322; c >= 1; --c) {
        int r = 255;
        if (c < 252) r = overRed(r, 252 - c);
        if (c < 100) r = overRed(r, int32_t((100 - c) * 2.55));
        ASSERT_EQ(px[276 + uint64_t(322 - c)].r, r) << c;
    }
    // Rising dots and a steam line at c = 300, 275, ... 125.
    EXPECT_EQ(effects[276 + 21], 0u);
    EXPECT_EQ(effects[276 + 22], 2u);
    EXPECT_EQ(effects[276 + 196], 14u);
    EXPECT_EQ(effects[276 + 197], 16u);
    EXPECT_EQ(effects[276 + 321], 16u);
    EXPECT_EQ(run.soundSteps("GerAssets/sound/original/original/kaze.wav", "stop"), (std::vector<uint64_t>{497}));
    // Closed in the credits: the credits and epilogue end at once, the save is written.
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The bounding box of the pixels inside r that are colour c, or for the
// text colour, any pixel of the text's antialiased glyphs.
s3d::Rect boxOf(const s3d::Image& f, s3d::Color c, s3d::Rect r) {
    int x0 = 99999, x1 = -1, y0 = 99999, y1 = -1;
    for (int y = std::max(r.y, 0); y < r.y + r.h && y < f.height(); ++y)
        for (int x = std::max(r.x, 0); x < r.x + r.w && x < f.width(); ++x)
            if (c == kText ? f.at(x, y).r > 60 : f.at(x, y) == c) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return x1 < 0 ? s3d::Rect{} : s3d::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(TrueEnding, PlacesAtBothScalesAndOneStopGoesOnWhenFinished) {
    // Movie centre (cx, cy - 0.08 H), dialogue origin, marker; a 21 x 21 picture.
    struct Case { int32_t scale; double movieX, movieY; int textX, textY, markerX, markerY; };
    const Case cases[] = {{3, 360.0, 241.92, 51, 466, 621, 547}, {2, 240.0, 161.28, 34, 311, 399, 364}};
    const Entries e = withTextFont({{"GerAssets/trueend/delay.txt", "01 4\n02 stop\n"},
                                    {"GerAssets/trueend/trueend01.png", fixtures::pngBytes(21, 21, pictureColor(1))},
                                    {"GerAssets/trueend/trueend02.png", fixtures::pngBytes(21, 21, pictureColor(2))}});
    for (const Case& c : cases) {
        SceneRun run(fixtureArchive(e, "true-places-a"), "true-places");
        run.scale = c.scale;
        s3d::Image marked;  // the frame of the marker's first bob, 3 px down
        std::vector<s3d::String> texts;
        bool particles = false;
        run.hook = [&](s3d::headless::FrameView& v) {
            const TypewriterBox& box = run.game->m.textBox;
            if (!particles && (texts.empty() || texts.back() != box.text)) texts.push_back(box.text);
            if (box.text == u"xxx!!" && box.blink == 1 && marked.isEmpty()) marked = v.frame;
            if (run.game->roomEffects.count() > 0 && !particles) particles = true, v.input.close();
            if (v.step % 2 == 0) v.input.click(10, 10);
        };
        run.prepare = setTrueWeek;
        run.run([](Game& g) { runTrueEnding(g); });

        ASSERT_FALSE(marked.isEmpty()) << c.scale;
        const int32_t side = 21 * c.scale;
        const s3d::Rect movie = boxOf(marked, pictureColor(2), {0, 0, marked.width(), marked.height()});
        EXPECT_EQ(movie.w, side) << c.scale;
        EXPECT_NEAR(movie.x + side / 2.0, c.movieX, 1.0) << c.scale;
        EXPECT_NEAR(movie.y + side / 2.0, c.movieY, 1.0) << c.scale;
        const s3d::Rect text = boxOf(marked, kText, {0, c.textY - 4, c.markerX - 20, 40});
        EXPECT_NEAR(text.x, c.textX, 3) << c.scale;
        EXPECT_GE(text.y, c.textY) << c.scale;
        EXPECT_LT(text.y, c.textY + 12) << c.scale;
        const s3d::Rect marker = boxOf(marked, kText, {c.markerX - 10, c.markerY - 10, 40, 40});
        EXPECT_NEAR(marker.x, c.markerX, 1) << c.scale;
        EXPECT_NEAR(marker.y, c.markerY + 3, 1) << c.scale;
        // One stop: one block, then the movie is finished and the particles come.
        EXPECT_EQ(texts, (std::vector<s3d::String>{u"", u"xxx!!", u""})) << c.scale;
        EXPECT_TRUE(particles) << c.scale;
    }
}

// Credits alone: a 240 x 90 white roll (a = 180) and a two-paragraph epilogue.
Entries creditsEntries(bool withEpilogue) {
    Entries e{{"GerAssets/stuffed_roll.png", fixtures::pngBytes(240, 90, kWhite)}};
    if (withEpilogue)
        e.push_back({"GerAssets/trueend/ending.txt", "Erste Zeile.\nZweite Zeile.\n\nDritter Absatz.\ntag:fin\n"});
    return withTextFont(e);
}

constexpr const char* kCreditsMusic = "GerAssets/sound/original/original/r.mp3";

TEST(Credits, RollFadesAndTheSkipPrompt) {
    // Steps 1..11 fade the music in; roll frame n (p = 183 - 3 n) is presented by step 12 + n.
    struct Case { const char* what; int answerKey; uint64_t stop; };  // 0: none
    const uint64_t S = 51, T = 71;  // a click seen in frame 40; the answer at T
    const Case cases[] = {
        {"unskipped", 0, 112},
        {"no", 'X', T + 101 - 40},
        {"yes", 'Z', T},
    };
    for (const Case& c : cases) {
        SceneRun run(fixtureArchive(creditsEntries(true), "credits-a"), "credits");
        if (c.answerKey) {
            run.click(S);
            s3d::headless::InputEvent key{T, Type::KeyDown};
            key.key = c.answerKey == 'Z' ? s3d::Key::Z : s3d::Key::X;
            run.options.script.push_back(key);
        }
        run.options.closeAtFrame = c.stop + 2;
        std::map<uint64_t, s3d::Color> px;
        run.hook = [&](s3d::headless::FrameView& v) { px[v.step] = v.frame.at(360, 20); };
        run.run([](Game& g) { runCreditsAndEpilogue(g); });

        EXPECT_EQ(run.soundSteps(kCreditsMusic, "stop"), (std::vector<uint64_t>{c.stop})) << c.what;
        for (int n = 1; n <= 34; ++n) ASSERT_EQ(px[12 + uint64_t(n)].r, overRed(255, int32_t((100 - 3 * (n - 1)) * 2.5))) << n;
        EXPECT_EQ(px[12 + 35], kWhite);
        // The fade-out of the last frames, p = -102 .. -120, wherever the prompt put them.
        const uint64_t shift = c.answerKey == 'X' ? T - S : 0;
        for (int n = 95; n <= 101; ++n) {
            const int32_t p = 183 - 3 * n;
            const int expected = c.answerKey == 'Z' ? -1 : overRed(255, 255 - 255 * (120 + p) / 20);
            if (expected >= 0) {
                ASSERT_EQ(px[12 + uint64_t(n) + shift].r, expected) << c.what << " frame " << n;
            }
        }
        if (c.answerKey == 'X') {
            EXPECT_EQ(px[S + 1], kWhite);  // the prompt first presents frame 40
            for (uint64_t s = S + 2; s <= T + 1; ++s) ASSERT_EQ(px[s], kBackground) << s;  // then its own frames
            EXPECT_EQ(px[T + 2], kWhite);  // frame 41 goes on where frame 40 was
        }
    }
}

TEST(Credits, RollStartsAtTheWindowTopAndMovesUpByWholePixels) {
    // Roll frame n (p = 183 - 3 n) is centred at p s / 4 in integers, the
    // picture 90 s high; checked past the fade-in, in the window's centre column.
    for (int32_t scale : {3, 2}) {
        SceneRun run(fixtureArchive(creditsEntries(false), "credits-move-a"), "credits-move");
        run.scale = scale;
        run.options.closeAtFrame = 12 + 60;
        std::map<uint64_t, int> bottom;  // the last white row by step
        run.hook = [&](s3d::headless::FrameView& v) {
            int last = -1;
            for (int y = 0; y < v.frame.height(); ++y)
                if (v.frame.at(120 * scale, y) == kWhite) last = y;
            bottom[v.step] = last;
        };
        run.run([](Game& g) { runCreditsAndEpilogue(g); });
        for (int n = 35; n < 60; ++n) {
            const int32_t p = 183 - 3 * n;
            ASSERT_EQ(bottom[12 + uint64_t(n)], p * scale / 4 + 45 * scale - 1) << scale << " frame " << n;
        }
    }
}

TEST(Credits, EpilogueParagraphsOnClicks) {
    SceneRun run(fixtureArchive(creditsEntries(true), "epilogue-a"), "epilogue");
    const uint64_t X = 112;  // the credits' music stop; epilogue frame b is seen by step X + 1 + b
    auto frameClick = [&](uint64_t b) { run.click(X + 1 + b); };
    frameClick(20);   // before the first paragraph: nothing
    frameClick(120);  // while it types: completes it
    frameClick(130);  // the second paragraph
    frameClick(140);  // it is still typing: completes it
    frameClick(150);  // no lines left: the end
    std::map<uint64_t, s3d::String> text;
    std::map<uint64_t, s3d::Image> frames;
    run.hook = [&](s3d::headless::FrameView& v) {
        text[v.step] = run.game->m.textBox.text;
        if (v.step == X + 2 + 100 || v.step == X + 2 + 121 || v.step == X + 2 + 120) frames.emplace(v.step, v.frame);
    };
    run.run([](Game& g) { runCreditsAndEpilogue(g); });

    const s3d::String first = u"Erste Zeile.\nZweite Zeile.", second = u"Dritter Absatz.";
    EXPECT_EQ(text[X + 1 + 91], u"");
    EXPECT_EQ(text[X + 2 + 91], first);  // set by the 91st frame
    EXPECT_EQ(text[X + 2 + 129], first);
    EXPECT_EQ(text[X + 2 + 130], second);
    EXPECT_EQ(text[X + 2 + 149], second);
    EXPECT_EQ(run.result.frames, X + 1 + 150 + 1);  // the click's frame ends it, then one step
    // Typed from (60, 455) at scale 3; the marker at (621, 541) once the text is complete.
    const s3d::Image& f = frames.at(X + 2 + 100);
    int left = 9999, top = 9999;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.at(x, y) == kText) left = std::min(left, x), top = std::min(top, y);
    EXPECT_NEAR(left, 60, 3);
    EXPECT_GE(top, 455);
    EXPECT_LT(top, 470);
    EXPECT_NE(frames.at(X + 2 + 120).at(631, 541 + 3 + 2), kText);
    EXPECT_EQ(frames.at(X + 2 + 121).at(631, 541 + 3 + 2), kText);
}

TEST(Credits, EpiloguePlacesAtScaleTwo) {
    SceneRun run(fixtureArchive(creditsEntries(true), "epilogue2-a"), "epilogue2");
    run.scale = 2;
    // The roll of a = 180 is as long at scale 2; the first paragraph is complete by frame 167.
    const uint64_t X = 112;
    s3d::Image f;
    run.options.closeAtFrame = X + 2 + 170;
    run.hook = [&](s3d::headless::FrameView& v) {
        if (v.step == X + 2 + 168) f = v.frame;
    };
    run.run([](Game& g) { runCreditsAndEpilogue(g); });
    ASSERT_EQ(f.width(), 480);
    int left = 9999, top = 9999;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.at(x, y) == kText) left = std::min(left, x), top = std::min(top, y);
    EXPECT_NEAR(left, 40, 3);  // typed from (40, 303)
    EXPECT_GE(top, 303);
    EXPECT_LT(top, 315);
    bool marker = false;  // at (399, 360), bobbing 0..3 px
    for (int dy = 0; dy <= 3; ++dy) marker = marker || f.at(399 + 6, 360 + dy + 1) == kText;
    EXPECT_TRUE(marker);
}

TEST(Credits, MissingEpilogueEndsOnTheFirstClick) {
    SceneRun run(fixtureArchive(creditsEntries(false), "epilogue-none-a"), "epilogue-none");
    run.click(112 + 1 + 5);
    run.run([](Game& g) { runCreditsAndEpilogue(g); });
    EXPECT_EQ(run.result.frames, 112u + 1 + 5 + 1);
}

}  // namespace
