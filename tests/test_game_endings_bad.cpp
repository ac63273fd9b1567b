// The two bad endings run headless: the text ending after the fifth day
// (typing, marker, the hold until a click, the fade) and the cut-scene
// ending after the sixth or seventh (background, fade-in, play, fade-out),
// each followed by the unlocking and the save.
#include "tests/test_game_endings_scene.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace endings;

// The game's text font, so that fixture runs type visible text.
Entries withTextFont(Entries e) {
    e.push_back({"GerAssets/Font/GEMELLI_.ttf",
                 fixtures::readFile(std::string(TOLVANE_BUILD_DIR) + "/assets-stage/GerAssets/Font/GEMELLI_.ttf")});
    return e;
}

// The bounding box of the pixels of colour c in rows [y0, y1).
s3d::Rect boxOf(const s3d::Image& f, s3d::Color c, int y0, int y1) {
    int x0 = 99999, x1 = -1, top = 99999, bottom = -1;
    for (int y = y0; y < y1 && y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.at(x, y) == c) x0 = std::min(x0, x), x1 = std::max(x1, x), top = std::min(top, y), bottom = std::max(bottom, y);
    return x1 < 0 ? s3d::Rect{} : s3d::Rect{x0, top, x1 - x0 + 1, bottom - top + 1};
}

// Text ending: the music fade-in takes steps 1..36; loop frame k (c = 180 - k) is presented by step 37 + k.
constexpr uint64_t kTextFrameStep = 37;

TEST(TextBadEnding, TypesHoldsUntilAClickAtTheEndThenFades) {
    SceneRun run(fixtureArchive(withTextFont({}), "bad-text-a"), "bad-text");
    const uint64_t early = kTextFrameStep + 100;  // c = 80: the text is shown, the hold not reached
    const uint64_t late = 400;
    run.click(kTextFrameStep + 20);  // while typing: completes it
    run.click(early);
    run.click(late);
    std::map<uint64_t, s3d::Image> frames;
    run.hook = [&](s3d::headless::FrameView& v) {
        if (v.step >= kTextFrameStep && v.step <= late + 64) frames.emplace(v.step, v.frame);
    };
    run.prepare = [](Game& g) {
        g.dayIndex = 4;
        g.dayChoices.slots[4] = Radio;
    };
    run.run([](Game& g) { runBadEnding(g); });

    // The click while typing completes the text in frame 21; the marker
    // (bobbed 3 px down in its first frame) shows from frame 22 on.
    auto marker = [&](uint64_t frame) { return frames.at(kTextFrameStep + frame).at(631, 367 + 3 + 2); };
    EXPECT_NE(marker(21), kText);
    EXPECT_EQ(marker(22), kText);
    const s3d::Image& shown = frames.at(kTextFrameStep + 30);
    const s3d::Rect text = boxOf(shown, kText, 0, 360);
    EXPECT_NEAR(text.x + text.w / 2, 360, 3);
    EXPECT_LT(text.y, 288);
    EXPECT_GT(text.y + text.h, 288);
    // The early click did nothing: the text stands unfaded right up to the late click.
    s3d::Point px{-1, -1};
    for (int y = text.y; y < text.y + text.h && px.x < 0; ++y)
        for (int x = text.x; x < text.x + text.w; ++x)
            if (shown.at(x, y) == kText) { px = {x, y}; break; }
    for (uint64_t s = kTextFrameStep + 30; s <= late + 1; ++s) ASSERT_EQ(frames.at(s).at(px.x, px.y), kText) << s;
    // The late click stops the music in its frame (c = 63); c = 62 .. 1 fill 7 .. 251.
    EXPECT_EQ(run.soundSteps("GerAssets/sound/original/original/tolvane.mp3", "stop"), (std::vector<uint64_t>{late}));
    for (int32_t c = 62; c >= 1; --c)
        ASSERT_EQ(frames.at(late + 1 + uint64_t(63 - c)).at(px.x, px.y).r, overRed(237, 255 - 4 * c)) << c;
    // Then the unlocking: tips 1 and 2 from a fresh save.
    EXPECT_EQ(run.soundSteps("seGetTips", "voice").size(), 2u);
    EXPECT_EQ(run.soundSteps("seGetTips", "voice")[0], late + 63 + 62);
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TextBadEnding, PlacesAtScaleTwo) {
    SceneRun run(fixtureArchive(withTextFont({}), "bad-text2-a"), "bad-text2");
    run.scale = 2;
    run.options.closeAtFrame = kTextFrameStep + 70;
    s3d::Image typed;
    run.hook = [&](s3d::headless::FrameView& v) {
        if (v.step == kTextFrameStep + 60) typed = v.frame;  // the marker's first frame
    };
    run.prepare = [](Game& g) { g.dayIndex = 4; };
    run.run([](Game& g) { runBadEnding(g); });
    ASSERT_EQ(typed.width(), 480);
    EXPECT_EQ(typed.at(399 + 6, 241 + 3 + 1), kText);  // marker (399, 241), bobbed 3 px
    EXPECT_NE(typed.at(399 + 6, 241 + 3 - 1), kText);
    const s3d::Rect text = boxOf(typed, kText, 0, 230);
    EXPECT_NEAR(text.x + text.w / 2, 240, 3);
    EXPECT_LT(text.y, 192);
    EXPECT_GT(text.y + text.h, 192);
}

TEST(TextBadEnding, ClosedDuringTheHoldStillSaves) {
    SceneRun run(fixtureArchive({}, "bad-close-a"), "bad-close");
    run.options.closeAtFrame = 300;
    run.prepare = [](Game& g) { g.dayIndex = 4; };
    run.run([](Game& g) { runBadEnding(g); });
    EXPECT_EQ(run.result.frames, 304u);  // and the two announcements' two failed steps each
    EXPECT_TRUE(run.soundSteps("GerAssets/sound/original/original/tolvane.mp3", "stop").empty());
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
}

// Cut-scene ending: the music fade-in takes steps 1..21; loop frame k (c = 330 - k) is presented by step 22 + k.
constexpr uint64_t kMovieFrameStep = 22;

TEST(MovieBadEnding, BackgroundFadeInPlayFadeOut) {
    const Entries pictures = withTextFont({
        {"GerAssets/badend/delay.txt", "01 3\n02 2\n"},
        {"GerAssets/badend/badend01.png", fixtures::pngBytes(20, 20, s3d::Color(255, 255, 255, 255))},
        {"GerAssets/badend/badend02.png", fixtures::pngBytes(20, 20, s3d::Color(200, 0, 0, 255))},
    });
    // Day 6 at scale 2; the movie centred at (cx, cy - 0.08 H).
    struct Case { int32_t day, scale; double x, y; };
    for (const Case& cs : {Case{5, 3, 360.0, 241.92}, Case{6, 2, 240.0, 161.28}}) {
        const int32_t day = cs.day;
        SceneRun run(fixtureArchive(pictures, "bad-movie-a"), "bad-movie");
        run.scale = cs.scale;
        std::vector<s3d::Color> centre;  // by step, from step 0
        s3d::Rect red;                   // where the second picture is drawn
        bool textSeen = false;
        run.hook = [&](s3d::headless::FrameView& v) {
            centre.resize(v.step + 1);
            centre[v.step] = v.frame.at(int32_t(cs.x), int32_t(cs.y));
            if (v.step == kMovieFrameStep + 205) red = boxOf(v.frame, s3d::Color(200, 0, 0, 255), 0, v.frame.height());
            if (v.step < 400)  // the announcements come later
                for (int y = 0; y < v.frame.height(); y += 2)
                for (int x = 0; x < v.frame.width(); x += 2)
                    if (v.frame.at(x, y) == kText) textSeen = true;
        };
        run.prepare = [day](Game& g) {
            g.dayIndex = day;
            g.dayChoices.slots[4] = Shelf;
            g.m.textBox.setText(u"Hallo");  // never drawn here
            g.m.textBox.shown = 10;
        };
        run.run([](Game& g) { runBadEnding(g); });

        ASSERT_GT(centre.size(), kMovieFrameStep + 340);
        for (uint64_t k = 1; k <= 76; ++k) ASSERT_EQ(centre[kMovieFrameStep + k], kBackground) << k;
        for (int32_t c = 253; c >= 128; --c)  // the paused first picture fades in
            ASSERT_EQ(centre[kMovieFrameStep + uint64_t(330 - c)].r, overRed(255, 2 * (c - 127))) << c;
        // Held at 127 while the movie plays: 3 - 1 updates of the first picture, then 3 of the second.
        const uint64_t play = kMovieFrameStep + 203;
        EXPECT_EQ(centre[play], s3d::Color(255, 255, 255, 255));
        EXPECT_EQ(centre[play + 1], s3d::Color(255, 255, 255, 255));
        for (uint64_t s = play + 2; s <= play + 4; ++s) EXPECT_EQ(centre[s], s3d::Color(200, 0, 0, 255)) << s;
        EXPECT_EQ(red.w, 20 * cs.scale) << day;
        EXPECT_NEAR(red.x + red.w / 2.0, cs.x, 1.0) << day;
        EXPECT_NEAR(red.y + red.h / 2.0, cs.y, 1.0) << day;
        for (int32_t c = 126; c >= 1; --c)
            ASSERT_EQ(centre[play + 4 + uint64_t(127 - c)].r, overRed(200, 2 * (127 - c))) << c;
        const uint64_t end = play + 4 + 126;  // the last fade frame; then c reaches 0
        EXPECT_EQ(run.soundSteps("GerAssets/sound/original/original/kaze.wav", "stop"), (std::vector<uint64_t>{end}));
        EXPECT_EQ(run.soundSteps("seGetTips", "voice")[0], end + 62);
        EXPECT_FALSE(textSeen);
        // Shelf on day 4 and no radio on day 5: tip 1, then 2.
        EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0})) << day;
    }
}

}  // namespace
