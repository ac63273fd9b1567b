// The day loop run headless: the game set-up's numbers at both scales, the
// calendar's fading picture, the date card's timing and click rule, the
// room's fade-in, the end-of-day fade with a quit prompt inside it, the
// quit road to the title (also from a closed window during the date card),
// the walk back's countdown, the diary reader's pages, depth order at equal
// depth, the cells furniture blocks, and a missing diary file.
#include "game/Game.hpp"
#include "game/Sounds.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using Type = s3d::headless::InputEvent::Type;
const std::string kArchive = std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a";
const s3d::Color kBackground(10, 25, 44, 255);

// What one pass of the outer loop makes before the game starts, at window scale s.
void preparePass(MainState& m, int32_t s) {
    m.windowScale = s;
    s3d::setWindowTitle(u"Tolvane");
    s3d::setBackground(m.backgroundColor);
    m.assetArchive = s3d::FileArchive(m.archivePath);
    registerSoundEffects(m.archivePath);
    m.roomMusic = VolumeSound(m.assetArchive, kRoomMusic.path, kRoomMusic.volume);
    m.roomMusic.loopWhole();
    beginPass(m);
}

// The first morning's state, and a turn in which nothing runs: the day's
// object is chosen and its event is past its last step.
void prepareIdleDay(Game& g) {
    g.dayIndex = 0;
    g.dateText = dayDateText(0);
    g.player.gx = 2.0;
    g.player.gy = 2.0;
    g.player.z = 1.0;
    g.player.srcY = g.player.srcH;
    g.player.visible = false;
    g.furnitureTable[Doll].srcX = 0;
    g.furnitureTable[Doll].srcY = 657;
    g.dayPhase = DayPhase::Running;
    g.playerTurn = true;
    g.dayChoices.slots[0] = Doll;
    g.eventStep = 1000;
}

s3d::Color blend(s3d::Color src, s3d::Color dst, int a) {
    auto ch = [a](int s, int d) { return uint8_t((s * a + d * (255 - a) + 127) / 255); };
    return s3d::Color(ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), 255);
}

// True when `frame` is `ref` under the background colour at alpha a, on every third pixel from row y0.
bool fadedOver(const s3d::Image& ref, const s3d::Image& frame, int a, int y0 = 0) {
    if (ref.width() != frame.width() || ref.height() != frame.height()) return false;
    for (int y = y0; y < ref.height(); y += 3)
        for (int x = 0; x < ref.width(); x += 3)
            if (!(frame.at(x, y) == blend(kBackground, ref.at(x, y), a))) return false;
    return true;
}

bool hasColor(const s3d::Image& f, s3d::Color c) {
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x)
            if (f.at(x, y) == c) return true;
    return false;
}

// A headless run of `body` with frames kept at the steps asked for and a per-step callback.
struct GameRun {
    s3d::headless::Options options;
    std::vector<uint64_t> keep;
    std::map<uint64_t, s3d::Image> frames;
    std::function<void(s3d::headless::FrameView&)> onStep;
    s3d::headless::Result result;

    explicit GameRun(const std::string& tag, const std::string& archive = kArchive) {
        options.archiveFile = archive;
        options.dir = fixtures::scratchDir(tag);
        options.printMessages = false;
    }
    void go(const std::function<void()>& body) {
        result = s3d::headless::run(options, body, [&](s3d::headless::FrameView& v) {
            if (std::find(keep.begin(), keep.end(), v.step) != keep.end()) frames[v.step] = v.frame;
            if (onStep) onStep(v);
        });
    }
    uint64_t stepOf(const std::string& soundLine) const {  // the step count logged with a sound line, or 0
        for (const std::string& line : result.soundLog)
            if (line.find(soundLine) != std::string::npos) return std::stoull(line.substr(0, line.find(' ')));
        return 0;
    }
};

const std::string kRoomMusicPlay = "oyasumi.mp3 play";

// ---------------------------------------------------------------- set-up

struct SetUpCase {
    int32_t scale;
    s3d::Rect logButton, outer, inner;
    double hotspotZ, closetZ;
    int32_t originY;
};

TEST(GameSetup, NumbersAtBothScales) {
    const SetUpCase cases[] = {
        {3, {630, 0, 120, 41}, {52, 69, 615, 91}, {59, 76, 601, 77}, -51.84, -38.99922, 178},
        {2, {420, 0, 80, 27}, {35, 46, 410, 61}, {42, 53, 396, 47}, -34.56, -25.99948, 119},
    };
    for (const SetUpCase& c : cases) {
        GameRun run("setup");
        run.go([&] {
            MainState m;
            preparePass(m, c.scale);
            Game g(m);
            setUpGame(g);
            EXPECT_EQ(g.logButton, c.logButton) << c.scale;
            EXPECT_EQ(g.textPanel.outer, c.outer) << c.scale;
            EXPECT_EQ(g.textPanel.inner, c.inner) << c.scale;
            EXPECT_NEAR(g.calendarHotspot.z, c.hotspotZ, 1e-9);
            EXPECT_DOUBLE_EQ(g.calendarHotspot.gx, 7.65 + 0.33);
            EXPECT_EQ(g.calendarHotspot.srcW, 33);
            EXPECT_EQ(g.calendarHotspot.srcH, 36);
            EXPECT_FALSE(g.calendarHotspot.visible);
            EXPECT_NEAR(g.furnitureTable[Closet].z, c.closetZ, 1e-9);
            EXPECT_EQ(g.roomGrid.originY, c.originY);
            EXPECT_EQ(g.roomGrid.pixelScale, c.scale);
            EXPECT_DOUBLE_EQ(g.calendarOverlay.scale, double(c.scale));
            EXPECT_EQ(g.calendarOverlay.texture.width(), 240 * c.scale);

            // The CD case: the closet's place, cell and bounds, transparent and hidden.
            const RoomObject& closet = g.furnitureTable[Closet];
            const RoomObject& cd = g.furnitureTable[CdCase];
            EXPECT_EQ(cd.bounds(g.roomGrid), closet.bounds(g.roomGrid));
            EXPECT_EQ(cd.srcY, 438);
            EXPECT_EQ(cd.color, s3d::Color(255, 255, 255, 0));
            EXPECT_FALSE(cd.visible);
            EXPECT_FALSE(closet.blocksCell);
            EXPECT_FALSE(cd.blocksCell);
            EXPECT_TRUE(closet.visible);

            EXPECT_EQ(g.availableObjects.count, 6);
            EXPECT_EQ(std::vector<int32_t>(g.availableObjects.slots.begin(), g.availableObjects.slots.begin() + 7),
                      (std::vector<int32_t>{1, 3, 4, 5, 6, 7, 0}));
            EXPECT_EQ(g.objectNames[4], u"den Mülleimer");
            EXPECT_EQ(g.dayIndex, -1);
            EXPECT_EQ(g.neighbor.srcW, 48);
            EXPECT_EQ(g.neighbor.srcH, 32);
            EXPECT_EQ(g.furnitureTable[Doll].srcX, 66);
            EXPECT_EQ(g.furnitureTable[Shelf].z, 1.0);
        });
        EXPECT_TRUE(run.result.ran);
    }
}

TEST(FadingPicture, HoverFadesInOutAndWaitsBelowItsFloor) {
    FadingPicture p;
    auto frame = [&](bool hovered) {
        if (hovered) p.fadeInStep();
        const int drawn = p.alpha > 0.0 ? int(p.alpha * 255) : -1;
        p.draw(s3d::Vec2{0, 0});
        return drawn;
    };
    std::vector<int> in;
    for (int k = 0; k < 20; ++k) in.push_back(frame(true));
    EXPECT_EQ(in[0], 25);
    EXPECT_EQ(in[1], 38);
    EXPECT_EQ(in[2], 51);
    EXPECT_EQ(in[18], 254);
    EXPECT_EQ(in[19], 255);
    std::vector<int> out;
    for (int k = 0; k < 40; ++k) out.push_back(frame(false));
    EXPECT_EQ(out[0], 242);
    EXPECT_EQ(out[18], 12);   // the 19th and last frame drawn
    EXPECT_EQ(out[19], -1);
    EXPECT_DOUBLE_EQ(p.alpha, -0.75);
    for (int k = 0; k < 14; ++k) EXPECT_EQ(frame(true), -1) << k;
    EXPECT_EQ(frame(true), 12);
}

// ---------------------------------------------------------------- the day loop

// Steps of a game run from its set-up: 1 is the loop top's frame step,
// 2..200 the date card, 201..241 the room music's fade-in, 242 the step
// before the room loop, and room frame k is step 242 + k.
constexpr uint64_t kRoomFrame1 = 243;

struct CardCase { uint64_t clickStep; uint64_t musicStep; int fadeStep; int fadeAlpha; };

TEST(DateCard, TwentyEmptyFramesThenTextClickEndsWithAlpha252) {
    const CardCase cases[] = {
        {0, 200, 142, 16},     // no click: 199 frames, the fade from alpha 16
        {0, 200, 200, 248},
        {15, 200, 200, 248},   // a click in the first 20 frames does nothing
        {150, 151, 151, 252},  // a later click ends the card after its frame
    };
    for (const CardCase& c : cases) {
        GameRun run("card");
        if (c.clickStep) run.options.script.push_back({c.clickStep, Type::Click, 360, 288});
        run.options.closeAtFrame = c.musicStep + 2;
        run.keep = {2, 21, 22, 141, uint64_t(c.fadeStep)};
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            runGame(m);
        });
        EXPECT_EQ(run.stepOf(kRoomMusicPlay), c.musicStep) << c.clickStep;
        const s3d::Image& empty = run.frames[21];  // the 20th frame of the card
        EXPECT_FALSE(hasColor(empty, s3d::Color(237, 226, 209, 255)));
        for (int y = 0; y < empty.height(); y += 5)
            for (int x = 0; x < empty.width(); x += 5) ASSERT_EQ(empty.at(x, y), kBackground);
        EXPECT_TRUE(hasColor(run.frames[141], s3d::Color(237, 226, 209, 255)));  // "Montag,25.Dezember" typed
        EXPECT_TRUE(fadedOver(run.frames[141], run.frames[uint64_t(c.fadeStep)], c.fadeAlpha))
            << "click " << c.clickStep << " step " << c.fadeStep;
    }
}

TEST(DayRoutine, RoomFadesInFromAlpha248To12) {
    GameRun run("fadein");
    const uint64_t ref = kRoomFrame1 + 119;
    run.keep = {kRoomFrame1, kRoomFrame1 + 1, kRoomFrame1 + 59, kRoomFrame1 + 117, kRoomFrame1 + 118, ref};
    run.options.closeAtFrame = ref + 1;
    run.go([&] {
        MainState m;
        preparePass(m, 3);
        runGame(m);
    });
    ASSERT_EQ(run.stepOf(kRoomMusicPlay), 200u);
    for (uint64_t k : {1, 2, 60, 118, 119})
        EXPECT_TRUE(fadedOver(run.frames[ref], run.frames[kRoomFrame1 + k - 1], 2 * int(120 - k) + 10)) << "frame " << k;
}

TEST(DayLoop, QuitConfirmedInTheRoomReturnsToTheTitle) {
    GameRun run("quit");
    run.options.script.push_back({kRoomFrame1 + 5, Type::KeyDown, 0, 0});
    run.options.script.back().key = s3d::Key::Q;
    run.options.script.push_back({kRoomFrame1 + 7, Type::KeyDown, 0, 0});
    run.options.script.back().key = s3d::Key::Z;
    bool returned = false;
    run.go([&] {
        MainState m;
        preparePass(m, 3);
        returned = runGame(m);
    });
    EXPECT_TRUE(returned);
    // Q after room frame 6 opens the prompt (2 steps), Z ends it; the end of the day makes one more step.
    EXPECT_EQ(run.result.frames, kRoomFrame1 + 8);
    EXPECT_EQ(run.stepOf("oyasumi.mp3 stop 1"), kRoomFrame1 + 8);
    EXPECT_TRUE(run.result.messages.empty());
}

// A window closed while the date card shows: straight to the title's road, the room music never started.
TEST(DayLoop, FailedFrameStepInTheDateCardTakesTheQuitRoad) {
    GameRun run("cardquit");
    run.options.closeAtFrame = 100;
    bool returned = false;
    run.go([&] {
        MainState m;
        preparePass(m, 3);
        returned = runGame(m);
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(run.stepOf(kRoomMusicPlay), 0u);
    EXPECT_NE(run.stepOf("oyasumi.mp3 stop 1"), 0u);
    EXPECT_TRUE(run.result.messages.empty());
}

TEST(DayLoop, MissingDiaryShowsItsMessageAndEndsTheGame) {
    const std::string archive = fixtures::writeArchive({{"GerAssets/room.png", fixtures::pngBytes(4, 4, kBackground)}},
                                                       "nodiary");
    GameRun run("nodiary", archive);
    bool returned = true;
    run.go([&] {
        MainState m;
        preparePass(m, 3);
        returned = runGame(m);
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(run.result.messages, (std::vector<s3d::String>{u"Tagebuch konnte nicht geladen werden."}));
    EXPECT_EQ(run.result.frames, 1u);  // only the loop top's frame step; no date card
}

// The routine from the first morning, run by the room loop: the fade-in's
// 119 frames, a click in bed above t = 96 cutting the wait short, a later
// click ignored, getting up, and the heading naming the day before.
TEST(DayRoutine, WakingTimelineAndTheBedClickRule) {
    GameRun run("routine");
    run.options.script.push_back({130, Type::Click, 5, 500});  // seen with t = 168: the wait jumps to 96
    run.options.script.push_back({150, Type::Click, 5, 500});  // seen with t = 76: nothing
    run.options.closeAtFrame = 700;
    Game* game = nullptr;
    std::map<uint64_t, int32_t> step, bedX;
    std::map<uint64_t, bool> visible;
    s3d::String heading;
    run.onStep = [&](s3d::headless::FrameView& v) {
        step[v.step] = game->routineStep;
        bedX[v.step] = game->furnitureTable[Doll].srcX;
        visible[v.step] = game->player.visible;
        if (heading.empty() && game->routineStep == 10) heading = game->m.textBox.text;
    };
    run.go([&] {
        MainState m;
        preparePass(m, 3);
        Game g(m);
        setUpGame(g);
        prepareIdleDay(g);
        g.playerTurn = false;
        g.dayChoices.slots[0] = 0;
        g.routineStep = 0;
        g.scriptTimer = 120;
        game = &g;
        runRoomLoop(g);
    });
    EXPECT_EQ(step[118], 0);
    EXPECT_EQ(step[119], 2);  // step 1 runs in the fade's last frame
    EXPECT_EQ(bedX[131], 0);
    EXPECT_EQ(bedX[132], 66);  // t = 95: column 1
    EXPECT_EQ(bedX[148], 0);   // t = 79: column 0
    EXPECT_EQ(step[225], 2);
    EXPECT_EQ(step[226], 3);
    EXPECT_FALSE(visible[273]);
    EXPECT_TRUE(visible[274]);  // t = 16 of getting up
    EXPECT_EQ(bedX[274], 132);
    EXPECT_EQ(heading, u"Sonntag,24.Dezember");
}

struct DiaryEndCase { int32_t day; bool typed; int32_t timer; int32_t step; };

TEST(DayRoutine, ClickAfterTheDiaryStoresTheCountdownExceptOnDayFourWhileTyping) {
    const DiaryEndCase cases[] = {
        {0, false, 60, 12}, {4, false, 0, 12}, {0, true, 60, 13}, {4, true, 60, 13},
    };
    for (const DiaryEndCase& c : cases) {
        GameRun run("diaryend");
        run.onStep = [](s3d::headless::FrameView& v) { if (v.step == 1) v.input.click(5, 500); };
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            g.dayIndex = c.day;
            g.routineStep = 12;
            g.scriptTimer = 0;
            m.textBox.setText(u"Der letzte Absatz.");
            if (c.typed) m.textBox.shown = m.textBox.speed * int32_t(m.textBox.text.size());
            s3d::frameStep();
            runDayRoutineStep(g);
            EXPECT_EQ(g.scriptTimer, c.timer) << c.day << c.typed;
            EXPECT_EQ(g.routineStep, c.step) << c.day << c.typed;
        });
    }
}

struct WalkBackCase { bool typed; int32_t step; };

// Back at the bed after the turn: the countdown 40 is stored whether or not the box takes the empty text.
TEST(DayRoutine, WalkBackEndStoresItsCountdownEvenWhileTheBoxTypes) {
    const WalkBackCase cases[] = {{false, 16}, {true, 17}};
    for (const WalkBackCase& c : cases) {
        GameRun run("walkback");
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            g.dayIndex = 0;
            g.routineStep = 16;
            g.scriptTimer = 1;
            m.textBox.setText(u"Ein Satz, der noch getippt wird.");
            if (c.typed) m.textBox.shown = m.textBox.speed * int32_t(m.textBox.text.size());
            ASSERT_FALSE(g.player.isBusy());
            runDayRoutineStep(g);
            EXPECT_EQ(g.scriptTimer, 40) << c.typed;
            EXPECT_EQ(g.routineStep, c.step) << c.typed;
        });
    }
}

struct DayEndCase { int32_t day; int32_t choice; DayPhase phase; int32_t timer; bool musicStops; };

TEST(DayRoutine, DayFourWithoutTheShelfGoesOnToTheNeighbour) {
    const DayEndCase cases[] = {
        {4, Doll, DayPhase::Running, 127, true},
        {4, Shelf, DayPhase::FadeRequested, 2, false},
        {3, Doll, DayPhase::FadeRequested, 2, false},
    };
    for (const DayEndCase& c : cases) {
        GameRun run("dayfour");
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            g.dayIndex = c.day;
            g.dayChoices.slots[size_t(c.day)] = c.choice;
            m.roomMusic.sound.play(0.0);
            g.routineStep = 19;
            g.scriptTimer = 3;
            runDayRoutineStep(g);  // t = 3: not yet
            EXPECT_EQ(g.routineStep, 19);
            g.scriptTimer = 2;
            runDayRoutineStep(g);
            EXPECT_EQ(g.routineStep, 20);
            EXPECT_EQ(g.dayPhase, c.phase) << c.day << " " << c.choice;
            EXPECT_EQ(g.scriptTimer, c.timer);
        });
        const bool stopped = std::any_of(run.result.soundLog.begin(), run.result.soundLog.end(), [](const std::string& l) {
            return l.find("oyasumi.mp3 stop 1") != std::string::npos;
        });
        EXPECT_EQ(stopped, c.musicStops) << c.day << " " << c.choice;
    }
}

struct AdditionCase { int32_t lastDay; int32_t choice; bool radioFile; bool shelfFile; int32_t lines; bool fails; };

TEST(DayLoop, PreviousChoiceAppendsItsDiaryTextOnDaysOneToFour) {
    const AdditionCase cases[] = {
        {0, Radio, true, true, 2 + 3, false},
        {0, Radio, false, true, 0, true},   // the addition is missing: the diary fails
        {0, Shelf, true, true, 2 + 1, false},
        {0, Doll, false, false, 2, false},
        {4, Shelf, false, false, 2, false}, // day 5 gets no addition
    };
    for (const AdditionCase& c : cases) {
        std::vector<std::pair<std::string, std::string>> files{
            {"GerAssets/Diary/1.txt", "Erster Tag.\nNoch eine Zeile.\n"},
            {"GerAssets/Diary/5.txt", "Fuenfter Tag.\nNoch eine Zeile.\n"}};
        if (c.radioFile) files.push_back({"GerAssets/Diary/brokenRadio1to4.txt", "Eins.\nZwei.\nDrei.\n"});
        if (c.shelfFile) files.push_back({"GerAssets/Diary/movedShelf.txt", "Verschoben.\n"});
        GameRun run("addition", fixtures::writeArchive(files, "addition"));
        run.options.closeAtFrame = 3;
        Game* game = nullptr;
        int32_t lines = -1;
        run.onStep = [&](s3d::headless::FrameView& v) { if (v.step == 2) lines = game->diaryLines.count; };
        bool ok = true;
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            g.dayIndex = c.lastDay;
            g.dayChoices.slots[size_t(c.lastDay)] = c.choice;
            game = &g;
            ok = runDayLoop(g);
        });
        EXPECT_EQ(ok, !c.fails) << c.lastDay << " " << c.choice;
        EXPECT_EQ(run.result.messages.size(), c.fails ? 1u : 0u);
        if (!c.fails) {
            EXPECT_EQ(lines, c.lines) << c.lastDay << " " << c.choice;
        }
    }
}

// ---------------------------------------------------------------- the room frame

TEST(RoomFrame, EndOfDayFadeRunsOn128FramesAroundAQuitPromptAnsweredNo) {
    GameRun run("dayend");
    Game* game = nullptr;
    s3d::Image ref;
    std::vector<std::string> faults;
    double promptLevel = -1.0, afterLevel = -1.0;
    bool promptBlank = false, promptText = false;
    int fadeFrame = 0;
    run.onStep = [&](s3d::headless::FrameView& v) {
        if (v.step == 1) {
            ref = v.frame;
            game->dayPhase = DayPhase::FadeRequested;
            return;
        }
        if (v.step == 40) v.input.pressKey(s3d::Key::Q);
        if (v.step == 41) {
            promptBlank = !hasColor(v.frame, s3d::Color(255, 255, 255, 255));
            return;
        }
        if (v.step == 42) {
            promptText = hasColor(v.frame, s3d::Color(255, 255, 255, 255));
            promptLevel = s3d::globalAudioLevel();
            v.input.pressKey(s3d::Key::X);
            return;
        }
        if (v.step == 43) afterLevel = s3d::globalAudioLevel();
        fadeFrame += 1;
        if (!fadedOver(ref, v.frame, 2 * fadeFrame - 1))
            faults.push_back("step " + std::to_string(v.step) + " alpha " + std::to_string(2 * fadeFrame - 1));
    };
    run.go([&] {
        MainState m;
        preparePass(m, 3);
        s3d::setGlobalAudioLevel(0.8);
        Game g(m);
        setUpGame(g);
        prepareIdleDay(g);
        game = &g;
        runRoomLoop(g);
        EXPECT_EQ(g.dayPhase, DayPhase::Over);
        EXPECT_EQ(g.dayIndex, 0);
    });
    EXPECT_TRUE(faults.empty()) << faults.front();
    EXPECT_EQ(fadeFrame, 128);
    EXPECT_EQ(run.result.frames, 1u + 128u + 2u);  // the reference frame, the fade, the prompt's two
    EXPECT_TRUE(promptBlank);
    EXPECT_TRUE(promptText);
    EXPECT_DOUBLE_EQ(promptLevel, 0.2);
    EXPECT_DOUBLE_EQ(afterLevel, 0.8);
}

struct ReaderCase { int32_t lines; int alphaAt75; };

TEST(RoomFrame, DiaryReaderShowsOnePagePerSixteenLines) {
    // Page 0 is fully shown from step 29; a click after step 40 fades it out
    // and it ends in step 66. A second page would be fully shown by 92 and
    // is closed by the click after step 100; the room is back by step 127.
    const ReaderCase cases[] = {{14, 0}, {15, 197}};
    for (const ReaderCase& c : cases) {
        GameRun run("reader");
        run.options.script.push_back({40, Type::Click, 5, 500});
        run.options.script.push_back({100, Type::Click, 5, 500});
        run.options.closeAtFrame = 141;
        run.keep = {1, 30, 75, 140};
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            prepareIdleDay(g);
            for (int32_t i = 0; i < c.lines; ++i) g.diaryLines.lines[size_t(i)] = u"Zeile " + s3d::toString(i);
            g.diaryLines.count = c.lines;
            g.logRequested = true;
            runRoomLoop(g);
            EXPECT_FALSE(g.logRequested);
            EXPECT_FALSE(g.roomEffects.isPaused());
        });
        const s3d::Image& room = run.frames[1];  // the captured frame
        EXPECT_TRUE(fadedOver(room, run.frames[30], 197, 450)) << c.lines;
        EXPECT_TRUE(fadedOver(room, run.frames[75], c.alphaAt75, 450)) << c.lines;
        EXPECT_TRUE(fadedOver(room, run.frames[140], 0)) << c.lines;
    }
}

// A room of solid-colour sprites: furniture red, the character green, the neighbour blue.
std::string solidRoomArchive() {
    return fixtures::writeArchive({{"GerAssets/furniture a1.png", fixtures::pngBytes(500, 800, s3d::Color(255, 0, 0, 255))},
                                   {"GerAssets/character1.png", fixtures::pngBytes(300, 300, s3d::Color(0, 255, 0, 255))},
                                   {"GerAssets/neighbor/0315rinjin1.png", fixtures::pngBytes(300, 200, s3d::Color(0, 0, 255, 255))}},
                                  "solidroom");
}

struct DepthCase { bool furniture; bool neighbour; double playerDy; s3d::Color top; };

TEST(RoomFrame, EqualDepthDrawsPlayerThenNeighbourThenFurniture) {
    const DepthCase cases[] = {
        {true, true, 0.0, {255, 0, 0, 255}},    // the desk over both walkers
        {false, true, 0.0, {0, 0, 255, 255}},   // the neighbour over the player
        {false, true, 0.3, {0, 255, 0, 255}},   // a deeper player over the neighbour
        {false, false, 0.0, {0, 255, 0, 255}},
    };
    const std::string archive = solidRoomArchive();
    for (const DepthCase& c : cases) {
        GameRun run("depth", archive);
        s3d::Point probe;
        run.options.closeAtFrame = 1;
        run.keep = {1};
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            prepareIdleDay(g);
            for (RoomObject& o : g.furnitureTable) o.visible = false;
            RoomObject& desk = g.furnitureTable[Diary];
            desk.visible = c.furniture;
            for (Walker* w : {&g.player, &g.neighbor}) {
                w->gx = desk.gx;
                w->gy = desk.gy;
                w->z = desk.z;
                w->srcX = w->srcY = 0;
            }
            g.player.gy += c.playerDy;
            g.player.visible = true;
            g.neighbor.visible = c.neighbour;
            const s3d::Vec2 p = g.roomGrid.project(desk.gx, desk.gy);
            probe = s3d::Point{int32_t(p.x), int32_t(p.y) - 20};
            runRoomLoop(g);
            if (c.furniture) {
                EXPECT_EQ(g.player.depth, desk.depth);
            }
        });
        EXPECT_EQ(run.frames[1].at(probe.x, probe.y), c.top) << c.furniture << c.neighbour << c.playerDy;
    }
}

struct BlockCase { int32_t hidden; std::vector<s3d::Point> blocked, free; };

TEST(RoomFrame, VisibleBlockingFurnitureAndTheBedsSecondCellBlockTiles) {
    const BlockCase cases[] = {
        {0, {{7, 7}, {8, 7}, {0, 1}, {1, 1}, {0, 3}, {1, 3}, {0, 5}, {1, 5}}, {{6, 8}, {7, 8}, {4, 4}, {2, 2}}},
        {Backpack, {{0, 3}}, {{7, 7}, {8, 7}}},
        {Doll, {{0, 2}, {1, 2}, {0, 3}, {1, 3}}, {{0, 1}}},  // hidden, the bed still blocks its second cell
    };
    const std::string archive = solidRoomArchive();
    for (const BlockCase& c : cases) {
        GameRun run("cells", archive);
        run.options.closeAtFrame = 1;
        run.go([&] {
            MainState m;
            preparePass(m, 3);
            Game g(m);
            setUpGame(g);
            prepareIdleDay(g);
            if (c.hidden) g.furnitureTable[size_t(c.hidden)].visible = false;
            runRoomLoop(g);
            for (const s3d::Point& p : c.blocked)
                EXPECT_EQ(g.roomGrid.tiles[size_t(p.x)][size_t(p.y)].state, -2) << c.hidden << ": " << p.x << "," << p.y;
            for (const s3d::Point& p : c.free)
                EXPECT_EQ(g.roomGrid.tiles[size_t(p.x)][size_t(p.y)].state, -1) << c.hidden << ": " << p.x << "," << p.y;
            EXPECT_EQ(g.furnitureTable[Diary].cellX, 5);
            EXPECT_EQ(g.furnitureTable[Diary].cellY, 4);
        });
    }
}

}  // namespace
