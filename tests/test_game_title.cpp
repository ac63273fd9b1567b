// The title screen run headless through Main: the fade-in's overlay
// alphas, the menu rows at both scales with and without an unlocked tip,
// the click shortcuts, "Beenden", "Start" with its fade-out, F4, and the
// particle timers.
#include "game/MainState.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using Type = s3d::headless::InputEvent::Type;
// Exact match matters: hoverFrameCorner and the row tests compare pixels with this value, so a
// changed menu colour makes them find no frame.
const s3d::Color kText(237, 226, 209, 255);

// Skipping the splash with a click after step 1, the first title frame is
// presented by step 15: step 2 ends start-up, 3..13 fade the music in, 14 is
// the menu's first step.
constexpr uint64_t kFirstTitleStep = 15;
// Counts title frames from 1, so titleFrame(1) is step 15 and titleFrame(120) is step 134.
uint64_t titleFrame(uint64_t k) { return kFirstTitleStep + k - 1; }

// One scripted run of the whole program. The constructor builds the archive and the scratch
// folder, event() adds input, and keep must be filled before go(), because frames are copied while
// the run is under way. Script entries pile up, so each case makes a fresh TitleRun.
struct TitleRun {
    s3d::headless::Options options;
    std::map<uint64_t, s3d::Image> frames;   // the steps asked for
    std::vector<uint64_t> keep;
    s3d::headless::Result result;
    std::map<uint64_t, s3d::Point> sizes;

    // Both logos are plain opaque white, which lets the tests work out an overlay's alpha from a
    // single logo pixel. With savedFlag1 at 0 no save file is written at all; otherwise byte 4 of
    // 40 zero bytes carries the flag.
    explicit TitleRun(const std::string& tag, int32_t savedFlag1 = 0) {
        std::vector<std::pair<std::string, std::string>> e{
            {"GerAssets/circleLogo.png", fixtures::pngBytes(40, 40, s3d::Color(255, 255, 255, 255))},
            {"GerAssets/titleLogo.png", fixtures::pngBytes(100, 40, s3d::Color(255, 255, 255, 255))},
        };
        for (const std::string& p : fixtures::soundPaths()) e.push_back({p, fixtures::wavBytes(0.5)});
        options.archiveFile = fixtures::writeArchive(e, tag);
        options.dir = fixtures::scratchDir(tag + "-dir");
        options.printMessages = false;
        if (savedFlag1) {
            std::filesystem::create_directories(options.dir + "/Save");
            std::string bytes(40, '\0');
            bytes[4] = char(savedFlag1);
            std::ofstream(options.dir + "/Save/savedata.bin", std::ios::binary) << bytes;
        }
        // Scripted for each run, since kFirstTitleStep holds only when the splash is skipped by
        // this click.
        options.script.push_back({1, Type::Click, 5, 5});
    }
    // Input given for a step takes effect in the frame after it: a move at step 16 shows in the
    // frame of step 17. The key matters only for key events.
    void event(uint64_t step, Type t, int32_t x = 0, int32_t y = 0, s3d::Key key = s3d::Key::A) {
        s3d::headless::InputEvent ev{step, t, x, y};
        ev.key = key;
        options.script.push_back(ev);
    }
    // Sizes are noted at every step, but whole images only for the steps in keep. Looking up a
    // step that was not kept gives an empty image instead of an error.
    void go(uint64_t closeAt) {
        options.closeAtFrame = closeAt;
        result = s3d::headless::run(options, Main, [&](s3d::headless::FrameView& v) {
            sizes[v.step] = s3d::Point{v.frame.width(), v.frame.height()};
            if (std::find(keep.begin(), keep.end(), v.step) != keep.end()) frames[v.step] = v.frame;
        });
    }
};

// Where the menu's hover frame stands in a frame: the top-left pixel of
// the 2-px border, or (-1, -1).
s3d::Point hoverFrameCorner(const s3d::Image& f) {
    // Scans row by row, so the topmost match wins. The right and lower neighbours must have the
    // colour too, which rules out single pixels and plain horizontal or vertical lines.
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.at(x, y) == kText && x + 1 < f.width() && f.at(x + 1, y) == kText && y + 1 < f.height() &&
                f.at(x, y + 1) == kText)
                return {x, y};
    return {-1, -1};
}

TEST(Title, FadeInOverlayAlphasThenTheMenu) {
    TitleRun run("fadein");
    // The pointer rests on the row during the whole fade-in, so the missing hover frame up to
    // frame 119 shows that the menu is not yet there, not that the mouse is elsewhere.
    run.event(2, Type::Move, 360, 390);  // over "Start"
    for (uint64_t k = 1; k <= 121; ++k) run.keep.push_back(titleFrame(k));
    run.go(titleFrame(122));
    for (uint64_t k = 1; k <= 119; ++k) {
        const s3d::Color px = run.frames[titleFrame(k)].at(360, 184);  // on the logo
        // Undoes the blend of the overlay's red 10 over the logo's 255. In frame 60 the alpha is 2
        // * (120 - 60) = 120, red becomes about 140, and 115 * 255 / 245 gives 120 again. Rounding
        // red to a whole number costs up to one step of alpha, hence the tolerance.
        const int alpha = int(std::lround((255 - px.r) * 255.0 / 245.0));
        ASSERT_NEAR(alpha, int(2 * (120 - k)), 1) << "title frame " << k;
        ASSERT_EQ(hoverFrameCorner(run.frames[titleFrame(k)]), (s3d::Point{-1, -1})) << k;
    }
    EXPECT_EQ(run.frames[titleFrame(120)].at(360, 184).r, 255);
    EXPECT_EQ(hoverFrameCorner(run.frames[titleFrame(120)]), (s3d::Point{288, 379}));
}

TEST(Title, ClickDuringFadeInShowsMenuNextFrame) {
    TitleRun run("fadeclick");
    // The click comes after frame 50, so frame 51 is the first to see it, and the move after frame
    // 51 reaches the first frame of the menu.
    run.event(titleFrame(50), Type::Click, 10, 10);
    run.event(titleFrame(51), Type::Move, 360, 390);
    run.keep = {titleFrame(51), titleFrame(52)};
    run.go(titleFrame(53));
    EXPECT_LT(run.frames[titleFrame(51)].at(360, 184).r, 255);  // this frame still has its overlay
    EXPECT_EQ(run.frames[titleFrame(52)].at(360, 184).r, 255);
    EXPECT_EQ(hoverFrameCorner(run.frames[titleFrame(52)]), (s3d::Point{288, 379}));
}

// rows holds the top y of each expected menu row, from top to bottom; x, w and h are shared by
// them.
struct RowCase { int32_t flag; bool scale2; std::vector<int32_t> rows; int32_t x; int32_t w; int32_t h; };

TEST(Title, MenuRowsAtBothScales) {
    const RowCase cases[] = {
        {0, false, {379, 436}, 288, 144, 36},
        {1, false, {367, 411, 455}, 288, 144, 36},
        {2, false, {379, 436}, 288, 144, 36},  // a flag of 2 is not counted
        {0, true, {252, 290}, 192, 96, 24},
        {1, true, {244, 273, 302}, 192, 96, 24},
    };
    for (const auto& c : cases) {
        TitleRun run("rows", c.flag);
        uint64_t first = kFirstTitleStep;
        if (c.scale2) {
            // F4 in the first title frame: the pass ends, one step, a new pass
            // at 480 x 384 whose menu starts at once (the music plays on).
            run.event(titleFrame(1), Type::KeyDown, 0, 0, s3d::Key::F4);
            // After the switch the menu's first frame is step 18 instead of 15, and all later
            // steps are counted from there.
            first = titleFrame(1) + 3;
        }
        run.event(first, Type::Click, 5, 5);  // skip the fade-in
        std::vector<uint64_t> probes;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The frame after the skipping click still has its overlay, so probing starts two
            // steps after first. Each row then takes two steps, one to move and one to look: with
            // first = 15 the moves are at 16, 18, 20 and the probes at 17, 19, 21.
            const uint64_t step = first + 2 + 2 * i;
            run.event(step - 1, Type::Move, c.x + c.w / 2, c.rows[i] + c.h / 2);
            probes.push_back(step);
        }
        run.keep = probes;
        run.go(probes.back() + 1);
        for (size_t i = 0; i < probes.size(); ++i) {
            const s3d::Image& f = run.frames[probes[i]];
            ASSERT_FALSE(f.isEmpty()) << i;
            EXPECT_EQ(f.width(), c.scale2 ? 480 : 720);
            EXPECT_EQ(hoverFrameCorner(f), (s3d::Point{c.x, c.rows[i]})) << "flag " << c.flag << " row " << i;
            // Together with the corner above this fixes the frame's size: for x 288 and width 144
            // the last column is 431, and the pixel diagonally beyond must differ.
            EXPECT_EQ(f.at(c.x + c.w - 1, c.rows[i] + c.h - 1), kText);
            EXPECT_NE(f.at(c.x + c.w, c.rows[i] + c.h), kText);
        }
    }
}

TEST(Title, BeendenEndsInTheFrameOfTheClick) {
    TitleRun run("quit");
    run.event(kFirstTitleStep, Type::Click, 5, 5);
    const uint64_t clickStep = kFirstTitleStep + 3;
    run.event(clickStep, Type::Click, 360, 450);
    // With no closing step set, the run can end only through the menu row itself.
    run.go(0);
    // No further step may be presented after the click, so there is neither a fade-out nor the
    // choice sound.
    EXPECT_EQ(run.result.frames, clickStep);
    for (const std::string& line : run.result.soundLog) EXPECT_EQ(line.find("seChoseMenu play"), std::string::npos);
}

TEST(Title, StartThenSecondClickCoversTheScreen) {
    TitleRun run("start");
    run.event(kFirstTitleStep, Type::Click, 5, 5);
    const uint64_t s = kFirstTitleStep + 3;
    run.event(s, Type::Click, 360, 390);
    run.event(s + 2, Type::Click, 10, 10);  // the button was up after s + 1
    run.keep = {s + 2, s + 3};
    run.go(s + 8);
    // The same integer blend with rounding, by hand: (30 + 64260 + 127) / 255 = 252.
    EXPECT_EQ(run.frames[s + 2].at(360, 184).r, (10 * 3 + 255 * (255 - 3) + 127) / 255);  // fade-out starts at 3
    const s3d::Image& covered = run.frames[s + 3];
    for (int y = 0; y < covered.height(); y += 7)
        for (int x = 0; x < covered.width(); x += 7) ASSERT_EQ(covered.at(x, y), s3d::Color(10, 25, 44, 255));
    bool chose = false, stopped = false;
    for (const std::string& line : run.result.soundLog) {
        if (line == std::to_string(s) + " seChoseMenu play 0") chose = true;
        // Log lines begin with their step, so the prefix test also fixes when the music stops: in
        // the step of the second click, before the covered frame.
        if (line.rfind(std::to_string(s + 2) + " GerAssets/sound/original/original/tsuki.mp3 stop 1", 0) == 0) stopped = true;
    }
    EXPECT_TRUE(chose);
    EXPECT_TRUE(stopped);
}

TEST(Title, F4TwiceReturnsToFullSizeWithMusicPlayingOn) {
    TitleRun run("f4");
    run.event(titleFrame(2), Type::KeyDown, 0, 0, s3d::Key::F4);
    // By now the small window is up, so this key press acts on the second pass and not on the
    // first.
    run.event(titleFrame(2) + 6, Type::KeyDown, 0, 0, s3d::Key::F4);
    run.go(titleFrame(2) + 12);
    EXPECT_EQ(run.sizes[titleFrame(2)], (s3d::Point{720, 576}));
    EXPECT_EQ(run.sizes[titleFrame(2) + 3], (s3d::Point{480, 384}));
    EXPECT_EQ(run.sizes[titleFrame(2) + 10], (s3d::Point{720, 576}));
    int plays = 0;
    for (const std::string& line : run.result.soundLog)
        if (line.find("tsuki.mp3 play") != std::string::npos) ++plays;
    // The passes rebuild the window but must not start the track again.
    EXPECT_EQ(plays, 1);
}

TEST(Title, HinweiseFadesOutWholeAndLeavesTheMusicToTheTipsScreen) {
    // F4 in the frame of the choice or during the fade-out is not honoured:
    // the window keeps its size, the fade-out its 127 frames, and the menu
    // leaves the title music to the tips screen, which stops it as it starts.
    for (const uint64_t f4After : {uint64_t(0), uint64_t(5)}) {
        SCOPED_TRACE(f4After);
        TitleRun run("hinweise", 1);
        run.event(kFirstTitleStep, Type::Click, 5, 5);
        const uint64_t s = kFirstTitleStep + 3;
        // With the flag set there are three rows, and y 429 is the middle of the second one, which
        // runs from 411 to 446.
        run.event(s, Type::Click, 360, 429);
        run.event(s + f4After, Type::KeyDown, 0, 0, s3d::Key::F4);
        // The fade-out starts at alpha 3 in step s + 2 and grows by 2 a frame, so it reaches 253
        // in step s + 127 and 255 in step s + 128.
        run.keep = {s + 127, s + 128};
        run.go(s + 150);
        // Checked well past the fade-out, so that a key press merely put off until the tips screen
        // would be caught as well.
        for (uint64_t step = s; step <= s + 150; ++step)
            ASSERT_EQ(run.sizes[step], (s3d::Point{720, 576})) << step;
        EXPECT_LT(run.frames[s + 127].at(360, 184).r, 20);   // alpha 253 over the logo
        EXPECT_EQ(run.frames[s + 128].at(360, 184), s3d::Color(10, 25, 44, 255));
        std::vector<std::string> stops;
        for (const std::string& line : run.result.soundLog)
            if (line.find("tsuki.mp3 stop") != std::string::npos) stops.push_back(line);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].rfind(std::to_string(s + 128) + " ", 0), 0u) << stops[0];
    }
}

TEST(OuterPass, MakesTheFontsRectAndMarkerForEachScaleAndReleasesThem) {
    struct Case { int32_t scale; int32_t w, h, text, accent, label; std::vector<s3d::Vec2> marker; };
    // The second row is the first times 2/3 with the fraction cut off: 20 gives 13, 10 gives 6,
    // and font size 11 gives 7.
    const Case cases[] = {
        {3, 720, 576, 11, 10, 12, {{0, 0}, {20, 0}, {10, 10}}},
        {2, 480, 384, 7, 6, 8, {{0, 0}, {13, 0}, {6, 6}}},
    };
    s3d::headless::run({}, [&] {
        MainState m;
        m.assetArchive = s3d::FileArchive(s3d::fromUtf8(std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a"));
        ASSERT_TRUE(m.assetArchive.isOpen());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.scale);
            m.windowScale = c.scale;
            // Set to something other than -1 so that the reset by beginPass can be seen.
            m.menuChoice = 1;
            beginPass(m);
            EXPECT_EQ(s3d::windowWidth(), c.w);
            EXPECT_EQ(s3d::windowHeight(), c.h);
            EXPECT_EQ(m.screenRect, (s3d::Rect{0, 0, c.w, c.h}));
            EXPECT_EQ(m.textFont.size(), c.text);
            EXPECT_EQ(m.accentFont.size(), c.accent);
            EXPECT_EQ(m.labelFont.size(), c.label);
            // The families come from the archive's font files, registered by the pass.
            EXPECT_FALSE(m.textFont.isEmpty());
            EXPECT_FALSE(m.accentFont.isEmpty());
            EXPECT_FALSE(m.labelFont.isEmpty());
            ASSERT_EQ(m.textBox.marker.points().size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(m.textBox.marker.points()[i].x, c.marker[i].x) << i;
                EXPECT_EQ(m.textBox.marker.points()[i].y, c.marker[i].y) << i;
            }
            EXPECT_EQ(m.menuChoice, -1);
            // The same MainState goes on to the next scale, so whatever was left over here would
            // leak into that pass.
            releasePass(m);
            EXPECT_TRUE(m.textFont.isEmpty());
            EXPECT_TRUE(m.accentFont.isEmpty());
            EXPECT_TRUE(m.labelFont.isEmpty());
            EXPECT_TRUE(m.textBox.marker.isEmpty());
        }
    });
}

// step() returns bit 1 and bit 2 for the two kinds of particle, and both may be set in one frame.
// The gaps vary, so only their bounds are checked, while the first frame of each kind is fixed.
TEST(TitleParticles, TimersAddAtTheirFramesAndSpacing) {
    s3d::headless::run({}, [] {
        s3d::setWindowSize(720, 576);
        s3d::Effect group;
        TitleParticleTimers timers;
        std::vector<int> rise, steam;
        for (int frame = 1; frame <= 3000; ++frame) {
            const int added = timers.step(group, s3d::Point{0, 599});
            if (added & 1) rise.push_back(frame);
            if (added & 2) steam.push_back(frame);
        }
        // Makes front() valid and gives the spacing loop at least one gap to check. With gaps of
        // at most 164 frames after frame 105, 3000 frames leave room for 18 or more.
        ASSERT_GE(rise.size(), 2u);
        EXPECT_EQ(rise.front(), 105);
        EXPECT_EQ(steam.front(), 37);
        for (size_t i = 1; i < rise.size(); ++i) {
            EXPECT_GE(rise[i] - rise[i - 1], 143);
            EXPECT_LE(rise[i] - rise[i - 1], 164);
        }
        for (size_t i = 1; i < steam.size(); ++i) {
            EXPECT_GE(steam[i] - steam[i - 1], 41);
            EXPECT_LE(steam[i] - steam[i - 1], 96);
        }
    });
}

}  // namespace
