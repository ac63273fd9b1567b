// The kit's frame step, input rules, clock, capture and window state, run on
// the headless back end, and the `tolvane-headless` program end to end.
#include "kit/headless.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace s3d;
using headless::InputEvent;

namespace {

headless::Options quiet() {
    headless::Options o;
    o.printMessages = false;
    return o;
}

// A script that doesn't parse marks the test as failed with the parser's message, but the options
// are still returned and the run goes on.
headless::Options scripted(const std::string& script) {
    headless::Options o = quiet();
    std::string error;
    EXPECT_TRUE(headless::parseInputScript(script, o.script, error)) << error;
    return o;
}

// What the game's code sees after each of `steps` frame steps.
struct Seen {
    bool ok = false, leftClicked = false, leftHeld = false, rightHeld = false;
    bool aClicked = false, spaceHeld = false;
    Point cursor{};
    int32_t wheel = 0;
};

// Element i of the result holds what the game sees after step i + 1. The lambda runs to its end
// inside the run call, so the vector it fills by reference is complete on return.
std::vector<Seen> watch(const headless::Options& o, int steps) {
    std::vector<Seen> seen;
    headless::run(o, [&] {
        for (int i = 0; i < steps; ++i) {
            Seen s;
            // The step comes first because it brings in the input; reading before it would show
            // the state of the step before.
            s.ok = frameStep();
            s.leftClicked = mouseLeftClicked();
            s.leftHeld = mouseLeftHeld();
            s.rightHeld = mouseRightHeld();
            s.aClicked = keyClicked(Key::A);
            s.spaceHeld = keyHeld(Key::Space);
            s.cursor = cursorPos();
            s.wheel = mouseWheel();
            seen.push_back(s);
        }
    });
    return seen;
}

// The process id keeps parallel runs apart, and the removal clears leftovers of an older process
// with the same id. The calling test deletes the directory at its end.
fs::path freshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("tolvane_system_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Reads the bytes unchanged. A file that can't be opened gives an empty string, which makes the
// PNG check below return {0, 0}.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The status stays -1 unless the process ended with a normal exit, so it can be mistaken for
// neither success (0) nor refused options (2).
struct Ran { int status = -1; std::string out; };

// Runs the headless program in `dir` with `args`; standard output and error together.
Ran runDriver(const fs::path& dir, const std::string& args) {
    const fs::path out = dir / "out.txt";
    // The shell changes directory first, so relative paths in the arguments start from there. The
    // arguments are not quoted and split into words. The time limit of 300 seconds ends a run that
    // hangs.
    const std::string cmd = "cd '" + dir.string() + "' && timeout 300 '" TOLVANE_BUILD_DIR "/tolvane-headless' " + args +
                            " > '" + out.string() + "' 2>&1";
    // The result is a wait status, not an exit code, and has to be unpacked before it can be
    // compared.
    const int rc = std::system(cmd.c_str());
    return Ran{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readText(out)};
}

// Width and height from a PNG's header, {0, 0} when it is not one.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
    const std::string b = readText(p);
    // Reading the size needs 24 bytes: the 8-byte signature, the length and name of the first
    // chunk, then width at 16 and height at 20.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0 || b.compare(12, 4, "IHDR") != 0) return {0, 0};
    // PNG numbers are big-endian. The cast to uint8_t stops bytes from 0x80 up from being
    // sign-extended: 720 is stored as 00 00 02 D0, and a signed D0 would ruin the sum.
    auto be = [&](size_t i) {
        return uint32_t(uint8_t(b[i])) << 24 | uint32_t(uint8_t(b[i + 1])) << 16 | uint32_t(uint8_t(b[i + 2])) << 8 |
               uint32_t(uint8_t(b[i + 3]));
    };
    return {be(16), be(20)};
}

}  // namespace

// ---------------------------------------------------------------- input script timing

TEST(KitInput, ScriptEventsAreSeenAfterTheirFrameStep) {
    const auto seen = watch(scripted("# a comment\n"
                                     "\n"
                                     "2 click 10 20\r\n"
                                     "4 hold Space 3\n"
                                     "5 wheel -2\n"
                                     "6 press right 7 8\n"
                                     "8 release right\n"
                                     "9 key A\n"
                                     "3 move 30 40\n"),  // out of order on purpose
                            10);
    ASSERT_EQ(seen.size(), 10u);
    // seen[i] is after step i + 1
    for (size_t i = 0; i < seen.size(); ++i) {
        const uint64_t step = i + 1;
        SCOPED_TRACE(step);
        EXPECT_EQ(seen[i].leftClicked, step == 2);
        EXPECT_EQ(seen[i].leftHeld, step == 2);
        // A hold of 3 beginning at step 4 covers steps 4, 5 and 6.
        EXPECT_EQ(seen[i].spaceHeld, step >= 4 && step <= 6);
        EXPECT_EQ(seen[i].wheel, step == 5 ? -2 : 0);
        EXPECT_EQ(seen[i].rightHeld, step == 6 || step == 7);
        EXPECT_EQ(seen[i].aClicked, step == 9);
        EXPECT_TRUE(seen[i].ok);
    }
    EXPECT_EQ(seen[0].cursor, (Point{0, 0}));
    // A click also moves the cursor, as does the right press at step 6. The move for step 3 stands
    // last in the script, so the next line shows that events go by step number and not by position
    // in the text.
    EXPECT_EQ(seen[1].cursor, (Point{10, 20}));
    EXPECT_EQ(seen[2].cursor, (Point{30, 40}));
    EXPECT_EQ(seen[5].cursor, (Point{7, 8}));
}

TEST(KitInput, ClickedNeedsUpInTheStepBefore) {
    // held over steps 2..4 via press/release: clicked only after step 2;
    // released after 5, pressed again after 6: clicked again.
    const auto seen = watch(scripted("2 press left 1 1\n5 release left\n6 press left 1 1\n"), 7);
    // Step 6 counts as a click only because the button was up after step 5; a button merely held
    // from step 2 gives one click.
    const bool clicked[] = {false, true, false, false, false, true, false};
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].leftClicked, clicked[i]) << "after step " << i + 1;
}

TEST(KitInput, HookSetsTheInputSeenAfterTheStep) {
    std::vector<bool> clicked, over;
    // Covers x from 100 to 119 and y from 100 to 109, as the right and lower edges lie outside.
    // The hook tries both sides of that corner.
    const Rect button{100, 100, 20, 10};
    headless::run(quiet(), [&] {
        for (int i = 0; i < 4; ++i) {
            frameStep();
            clicked.push_back(leftClicked(button));
            over.push_back(mouseOver(button));
        }
    }, [](headless::FrameView& v) {
        if (v.step == 2) v.input.click(119, 109);       // last pixel inside
        if (v.step == 3) v.input.moveTo(120, 109);      // just outside
    });
    // The hook at step n shapes what the game sees after that same step, so its click at step 2
    // appears at index 1. It lasts for that step only.
    EXPECT_EQ(clicked, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(over, (std::vector<bool>{false, true, false, false}));
}

TEST(KitInput, ParseErrorsNameTheLine) {
    // Numbers must be whole and within range: the last entry is too large for 64 bits and has to
    // be refused rather than wrapped.
    const char* bad[] = {
        "0 key A",            // frames count from 1
        "-1 key A",
        "x key A",
        "3",                  // no event
        "3 jump",
        "3 key",
        "3 key AB",
        "3 key F13",
        "3 key F01",
        "3 click 10",
        "3 click 10 y",
        "3 click 10 20 30",
        "3 press middle 1 1",
        "3 release",
        "3 hold A 0",
        "3 hold A",
        "3 wheel",
        "3 wheel 1.5",
        "3 close now",
        "99999999999999999999 key A",
    };
    for (const char* line : bad) {
        std::vector<InputEvent> events;
        std::string error;
        const std::string text = std::string("# header\n1 key A\n") + line + "\n";
        EXPECT_FALSE(headless::parseInputScript(text, events, error)) << line;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << line << " -> " << error;
        EXPECT_TRUE(events.empty()) << "nothing is taken from a bad script: " << line;
    }
}

TEST(KitInput, KeyNames) {
    // Letters are accepted in either case, as "z" shows; the other keys appear here with their
    // full names.
    struct { const char* name; Key key; } good[] = {
        {"A", Key::A}, {"Z", Key::Z}, {"z", Key::Z}, {"F1", Key::F1}, {"F12", Key::F12},
        {"Escape", Key::Escape}, {"Space", Key::Space}, {"Enter", Key::Enter},
    };
    for (const auto& g : good) {
        // The key starts at a value that is not in the table, so a call that reports success
        // without storing anything is noticed.
        Key k = Key::Count;
        EXPECT_TRUE(headless::keyFromName(g.name, k)) << g.name;
        EXPECT_EQ(k, g.key) << g.name;
    }
    for (const char* n : {"", "F0", "F1x", "Esc", "1", "AA"}) {
        Key k = Key::Count;
        EXPECT_FALSE(headless::keyFromName(n, k)) << n;
    }
}

// ---------------------------------------------------------------- failing frame step

TEST(KitFrameStep, FailsFromEscapeOrCloseOnAndKeepsFailing) {
    struct Case { const char* what; std::string script; uint64_t closeAt; bool hookClose; };
    // The four rows close at step 3 in four ways: by key, by script event, by frame limit and by
    // hook. A closeAt of 0 leaves the closing to the row's other means.
    const Case cases[] = {
        {"Escape key", "3 key Escape\n", 0, false},  // released after step 4, still failing
        {"close event", "3 close\n", 0, false},
        {"--frames", "", 3, false},
        {"hook", "", 0, true},
    };
    for (const Case& c : cases) {
        headless::Options o = scripted(c.script);
        o.closeAtFrame = c.closeAt;
        std::vector<bool> ok;
        headless::Result r = headless::run(o, [&] {
            // Goes on stepping after the first failure on purpose. The failure has to last even
            // when its cause has gone, and failed steps still count towards the 6 frames.
            for (int i = 0; i < 6; ++i) ok.push_back(frameStep());
        }, [&](headless::FrameView& v) { if (c.hookClose && v.step == 3) v.input.close(); });
        EXPECT_EQ(ok, (std::vector<bool>{true, true, false, false, false, false})) << c.what;
        EXPECT_EQ(r.frames, 6u) << c.what;
    }
}

TEST(KitFrameStep, ResultFramesCountEveryStepAndRunResets) {
    headless::Options o = quiet();
    o.closeAtFrame = 5;
    auto loop = [] { while (frameStep()) {} };
    // The step that fails is counted too: four steps succeed, the fifth returns false and ends the
    // loop.
    EXPECT_EQ(headless::run(o, loop).frames, 5u);
    EXPECT_EQ(headless::run(o, loop).frames, 5u) << "a second run starts from step 1 again";
}

// ---------------------------------------------------------------- clock

TEST(KitClock, StepsAndSleepsAdvanceTheVirtualClock) {
    double afterSteps = -1, afterSleep = -1, afterWait = -1;
    uint64_t framesBeforeSleep = 0, framesAfterSleep = 0, framesAfterWait = 0;
    // Steps are counted from the start of the run. The key arrives three steps after the 60 made
    // before the sleeps.
    headless::Options o = scripted("63 key Space\n");
    headless::run(o, [&] {
        EXPECT_EQ(clockSeconds(), 0.0);
        for (int i = 0; i < 60; ++i) frameStep();
        afterSteps = clockSeconds();
        framesBeforeSleep = frameCount();
        sleepMs(1500);
        sleepMs(-5);  // no time
        afterSleep = clockSeconds();
        framesAfterSleep = frameCount();
        waitKey();    // rounds of 50 ms + one step; the key comes after step 63
        afterWait = clockSeconds();
        framesAfterWait = frameCount();
    });
    // Compared exactly, so 60 steps of a sixtieth must not gather any rounding error in the clock.
    EXPECT_EQ(afterSteps, 1.0);
    EXPECT_EQ(framesBeforeSleep, 60u);
    EXPECT_EQ(afterSleep, 2.5);
    EXPECT_EQ(framesAfterSleep, 60u) << "a sleep presents no frame";
    EXPECT_EQ(framesAfterWait, 63u);
    // Steps 61, 62 and 63 each come with a 50 ms sleep: 2.5 + 3 * (0.05 + 1/60) = 2.7 seconds.
    EXPECT_NEAR(afterWait, 2.5 + 3 * (0.05 + 1.0 / 60), 1e-9);
}

TEST(KitClock, WaitKeyIgnoresAHeldKeyAndEndsOnAFailedStep) {
    uint64_t framesAfterWait = 0;
    // Space is held from step 1 on, so it is never newly pressed; the step
    // that sees the close (5) ends the wait.
    headless::Options o = scripted("1 hold Space 100\n5 close\n");
    headless::run(o, [&] {
        // Uses up the step at which Space goes down. Otherwise the wait could see it as newly
        // pressed and end at once.
        frameStep();
        waitKey();
        framesAfterWait = frameCount();
    });
    EXPECT_EQ(framesAfterWait, 5u);
}

// ---------------------------------------------------------------- capture

TEST(KitCapture, RequestedFrameIsReadyAfterTheStepThatPresentsIt) {
    std::vector<bool> readyAfter;
    Image taken, empty;
    // Starts out true, so the check for false can pass only if the lambda got as far as setting
    // it.
    bool readyAfterTake = true;
    headless::run(quiet(), [&] {
        setWindowSize(8, 4);
        frameStep();                                   // step 1
        readyAfter.push_back(captureReady());
        // Painted before step 2, so it belongs to the frame that step presents.
        detail::framebuffer().at(2, 1) = Color(200, 100, 50);
        requestCapture();
        readyAfter.push_back(captureReady());          // not before the step
        frameStep();                                   // step 2 presents and captures
        readyAfter.push_back(captureReady());
        // Painted after the capture was made. Finding the old colour in the image later shows that
        // the capture doesn't follow the framebuffer.
        detail::framebuffer().at(2, 1) = Color(1, 2, 3);
        frameStep();                                   // step 3: still the step-2 frame
        readyAfter.push_back(captureReady());
        taken = takeCapture();
        readyAfterTake = captureReady();
        // Taking the capture hands it over: a second take without a new request gives an empty
        // image.
        empty = takeCapture();
    });
    EXPECT_EQ(readyAfter, (std::vector<bool>{false, false, true, true}));
    ASSERT_EQ(taken.width(), 8);
    ASSERT_EQ(taken.height(), 4);
    EXPECT_EQ(taken.at(2, 1), Color(200, 100, 50));
    EXPECT_EQ(taken.at(0, 0), Color(0, 0, 0, 255)) << "the default background";
    EXPECT_FALSE(readyAfterTake);
    EXPECT_TRUE(empty.isEmpty());
}

// ---------------------------------------------------------------- window

namespace {
// Records what the kit asks of a back end.
struct RecordingBackend final : detail::Backend {
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<std::pair<String, String>> boxes;
    std::vector<String> titles;
    std::vector<Color> presentedCorner;
    void setTitle(const String& t) override { titles.push_back(t); }
    void setSize(int32_t w, int32_t h) override { sizes.emplace_back(w, h); }
    // Keeps only the top left pixel, which is enough to tell a painted frame from a cleared one.
    void present(const Image& f, uint64_t) override { presentedCorner.push_back(f.at(0, 0)); }
    void pace() override {}
    // Returns the state it was given, so input never changes under this back end.
    detail::InputState poll(const detail::InputState& before, uint64_t) override { return before; }
    void messageBox(const String& t, const String& x) override { boxes.emplace_back(t, x); }
    void sleepMs(int32_t) override {}
};
}  // namespace

TEST(KitWindow, SizeCentreTitleBackgroundAndMessageBox) {
    // This test doesn't go through the headless run, so it clears whatever earlier tests left in
    // the kit's shared state.
    detail::resetKit();
    RecordingBackend b;
    // The kit now points at a local object, which must stay alive until the back end is taken away
    // again near the end of the test.
    detail::setBackend(&b);
    EXPECT_EQ(windowWidth(), 640);
    EXPECT_EQ(windowHeight(), 480);

    setWindowSize(720, 576);
    setWindowSize(720, 576);      // unchanged: nothing happens
    setWindowSize(481, 385);
    setWindowSize(0, 100);        // refused
    setWindowSize(100, -1);
    // Five calls, two entries: the repeated size and the two sizes with a side that is not
    // positive never reach the back end.
    EXPECT_EQ(b.sizes, (std::vector<std::pair<int32_t, int32_t>>{{720, 576}, {481, 385}}));
    EXPECT_EQ(windowWidth(), 481);
    EXPECT_EQ(windowHeight(), 385);
    // Odd sizes round down: 481 / 2 = 240 and 385 / 2 = 192.
    EXPECT_EQ(windowCenter(), (Point{240, 192}));
    EXPECT_EQ(detail::framebuffer().width(), 481);
    EXPECT_EQ(detail::framebuffer().height(), 385);

    setWindowTitle(u"Tolvane");
    EXPECT_EQ(windowTitle(), u"Tolvane");
    messageBox(u"Assets.s3a konnte nicht geladen werden.");
    ASSERT_EQ(b.boxes.size(), 1u);
    // The message box call takes only a text; the current window title becomes its caption.
    EXPECT_EQ(b.boxes[0].first, u"Tolvane");
    EXPECT_EQ(b.boxes[0].second, u"Assets.s3a konnte nicht geladen werden.");

    // Every frame starts cleared to the background.
    setBackground(Color(10, 25, 44));
    // The first step presents this pixel as painted. The clearing happens after presenting, so the
    // second step shows the background colour.
    detail::framebuffer().at(0, 0) = Color(255, 0, 0);
    frameStep();
    frameStep();
    EXPECT_EQ(b.presentedCorner, (std::vector<Color>{Color(255, 0, 0), Color(10, 25, 44)}));

    // Detaches the back end before the local object is destroyed; the reset after it brings back
    // the default size and a frame count of 0.
    detail::setBackend(nullptr);
    detail::resetKit();
    EXPECT_EQ(windowWidth(), 640);
    EXPECT_EQ(frameCount(), 0u);
}

// ---------------------------------------------------------------- the driver

TEST(KitDriver, RunsTheGameAndWritesAShot) {
    const fs::path d = freshDir("driver");
    const Ran r = runDriver(d, "--frames 300 --shot 100:a.png");
    EXPECT_EQ(r.status, 0) << r.out;
    // the game may make a step or two after the close on its way out
    const size_t at = r.out.find("frames: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The number starts 8 characters after the match, the length of the label and its space.
    const long frames = std::strtol(r.out.c_str() + at + 8, nullptr, 10);
    EXPECT_GE(frames, 300);
    EXPECT_LE(frames, 310);
    EXPECT_EQ(pngSize(d / "a.png"), (std::pair<uint32_t, uint32_t>{720, 576}));

    // Option files stay relative to where the driver started, not to --dir.
    const Ran inDir = runDriver(d, "--frames 3 --dir sub --shot 2:b.png");
    EXPECT_EQ(inDir.status, 0) << inDir.out;
    // The test itself made only the outer directory, so finding this one shows that the driver
    // creates its working directory.
    EXPECT_TRUE(fs::is_directory(d / "sub"));
    EXPECT_EQ(pngSize(d / "b.png").first, 720u);
    fs::remove_all(d);
}

TEST(KitDriver, DamagedOrMissingArchiveNeverCrashes) {
    const fs::path d = freshDir("damaged");
    const std::string whole = readText(TOLVANE_BUILD_DIR "/Assets.s3a");
    // Makes sure the built archive is long enough for cutting at 12 bytes and at half its length
    // to lose data in both cases.
    ASSERT_GT(whole.size(), 64u);
    const std::pair<const char*, std::string> archives[] = {
        {"bad_magic.s3a", "XXXX" + whole.substr(4)},
        {"half.s3a", whole.substr(0, whole.size() / 2)},
        {"header.s3a", whole.substr(0, 12)},
        {"empty.s3a", ""},
    };
    for (const auto& [name, bytes] : archives) {
        // The stream is a temporary, closed at the end of the statement, so the driver finds the
        // file complete.
        std::ofstream(d / name, std::ios::binary) << bytes;
        const Ran r = runDriver(d, std::string("--frames 50 --archive ") + name);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
        // A broken archive is no reason for a failing status: the user gets the message, and the
        // run still reports its frame count and exits with 0.
        EXPECT_NE(r.out.find("message: Assets.s3a konnte nicht geladen werden."), std::string::npos) << name << "\n" << r.out;
        EXPECT_NE(r.out.find("frames: "), std::string::npos) << name;
    }
    const Ran missing = runDriver(d, "--no-archive");
    EXPECT_EQ(missing.status, 0) << missing.out;
    // Both lines are matched as one text, so the message comes directly before the count. That
    // count is 0: the game leaves before its first step.
    EXPECT_NE(missing.out.find("message: Assets.s3a konnte nicht geladen werden.\nframes: 0\n"), std::string::npos)
        << missing.out;
    fs::remove_all(d);
}

TEST(KitDriver, RefusesBadOptionsAndScripts) {
    const fs::path d = freshDir("options");
    std::ofstream(d / "bad.txt") << "# ok\n5 key A\n6 wiggle\n";
    const std::pair<const char*, const char*> cases[] = {
        {"--bogus", "unknown option"},
        {"--frames", "--frames"},
        {"--frames 0", "--frames"},
        {"--shot 100", "--shot"},
        {"--shot x:a.png", "--shot"},
        {"--input missing.txt", "missing.txt"},
        {"--input bad.txt", "line 3"},
    };
    for (const auto& [args, says] : cases) {
        const Ran r = runDriver(d, args);
        // Status 2 is kept for refused options and scripts, apart from the 0 of a finished run.
        // The output must also name the option, file or line at fault.
        EXPECT_EQ(r.status, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find(says), std::string::npos) << args << "\n" << r.out;
    }
    fs::remove_all(d);
}
