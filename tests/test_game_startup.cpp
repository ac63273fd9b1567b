// Start-up as the player meets it, run headless: the splash frame by frame,
// its click and close cases, the missing archive, the music and sound
// effects made at start-up, the blocking fade-in, and the save file.
#include "game/MainState.hpp"
#include "game/SaveFile.hpp"
#include "game/Sounds.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <functional>
#include <map>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The smallest archive Main can start from: a white splash emblem and the sounds.
Entries startupEntries(bool withSounds) {
    // The emblem is plain white, so any blended pixel of it gives back the alpha it was drawn
    // with; alphaOfWhite depends on this.
    Entries e{{"GerAssets/circleLogo.png", fixtures::pngBytes(40, 40, s3d::Color(255, 255, 255, 255))}};
    // Without sounds the archive holds the emblem alone, which is enough for a test that looks at
    // pixels. The 0.5 s length is what the loop end of 0.49 and the waiting times in later tests
    // are worked out from.
    if (withSounds)
        for (const std::string& p : fixtures::soundPaths()) e.push_back({p, fixtures::wavBytes(0.5)});
    return e;
}

// Builds the options shared by the tests that have an archive. The tag names both the archive and
// the scratch folder, so tests with different tags do not share files. Message printing is turned
// off here; the callers set the closing frame and the input script themselves.
s3d::headless::Options optionsFor(const Entries& entries, const std::string& tag) {
    s3d::headless::Options o;
    o.archiveFile = fixtures::writeArchive(entries, tag);
    o.dir = fixtures::scratchDir(tag + "-dir");
    o.printMessages = false;
    return o;
}

// The alpha at which white was blended over the background colour's red (10).
int alphaOfWhite(const s3d::Color& px) {
    // Solves red = 10 + alpha * 245 / 255 for alpha. A red of 114 gives 104 * 255 / 245 = 108.2,
    // so 108. One step of red is worth about 1.04 of alpha, which is why the caller compares with
    // a tolerance of 1.
    return int(std::lround((px.r - 10) * 255.0 / (255 - 10)));
}

TEST(Splash, WithoutInputDraws189FramesWithItsAlphas) {
    auto o = optionsFor(startupEntries(false), "splash");
    // Late enough that step 191, the first one after the splash, is still made and recorded.
    o.closeAtFrame = 193;
    std::map<uint64_t, int> alpha;
    std::map<uint64_t, s3d::Sampler> sampler;
    s3d::Image full;
    s3d::headless::run(o, Main, [&](s3d::headless::FrameView& v) {
        // The centre pixel lies inside the emblem in each frame that draws it, so this one sample
        // is enough to follow the fade. Results are keyed by step number and checked after the
        // run.
        alpha[v.step] = alphaOfWhite(v.frame.at(360, 288));
        sampler[v.step] = s3d::getSampler();
        // Step 2 shows counter 79, so step 81 shows counter 0, in the middle of the full-alpha
        // stretch. The emblem's edges can be compared there with exact colours.
        if (v.step == 81) full = v.frame;  // counter 0
        if (v.step == 1) {
            EXPECT_EQ(v.frame.width(), 720);
        }
    });
    EXPECT_EQ(alpha[1], 0);    // the splash's first frame step presents nothing
    EXPECT_EQ(alpha[191], 0);  // nor does the step after the splash
    // The counter falls from 79 at step 2 to -109 at step 190, which makes the 189 frames.
    for (int k = 0; k < 189; ++k) {
        const int counter = 79 - k;
        // Full alpha holds from 30 down to -30, and outside it each count costs 3. The two parts
        // meet without a jump: 345 - 3 * 30 = 255, then 252 at 31. The ends are 345 - 237 = 108
        // and 345 - 327 = 18.
        const int expected = std::abs(counter) <= 30 ? 255 : 345 - 3 * std::abs(counter);
        ASSERT_NEAR(alpha[uint64_t(2 + k)], expected, 1) << "counter " << counter;
    }
    // The first and last frame are checked without tolerance, since the splash neither starts nor
    // ends at alpha 0.
    EXPECT_EQ(alpha[2], 108);
    EXPECT_EQ(alpha[190], 18);
    // The 40 x 40 emblem is drawn at half size, 20 x 20 around the centre (360, 288).
    const s3d::Color white(255, 255, 255, 255), bg(10, 25, 44, 255);
    // The square covers x 350 to 369 and y 278 to 297. Two opposite corners must be pure white and
    // the pixels just outside each side pure background, so a shift of one pixel or a smoothed
    // edge fails.
    EXPECT_EQ(full.at(350, 278), white);
    EXPECT_EQ(full.at(369, 297), white);
    EXPECT_EQ(full.at(349, 288), bg);
    EXPECT_EQ(full.at(370, 288), bg);
    EXPECT_EQ(full.at(360, 277), bg);
    EXPECT_EQ(full.at(360, 298), bg);
    // Point sampling from the splash's first step to its last; restored after it.
    for (uint64_t step = 1; step <= 190; ++step) ASSERT_EQ(sampler[step], s3d::Sampler::Point) << step;
    EXPECT_EQ(sampler[191], s3d::Sampler::Linear);
}

TEST(Splash, ClickInFirstFrameEndsItAtOnce) {
    auto o = optionsFor(startupEntries(true), "click");
    o.closeAtFrame = 20;
    // The click arrives in step 1, before the splash has presented anything, so the emblem must
    // not appear at all.
    o.script.push_back({1, s3d::headless::InputEvent::Type::Click, 360, 288});
    bool drawn = false;
    auto r = s3d::headless::run(o, Main, [&](s3d::headless::FrameView& v) {
        // The background's red is 10, so any other red at the centre means the emblem was blended
        // there.
        if (v.frame.at(360, 288).r != 10) drawn = true;
    });
    EXPECT_FALSE(drawn);
    // Step 2 is start-up's last; the title music's fade-in starts after it.
    bool played = false;
    // A log line starts with its step number, followed by the sound's name and the operation. The
    // flag makes the test fail if no play line exists, where the loop alone would pass without
    // checking anything.
    for (const std::string& line : r.soundLog)
        if (line.find("tsuki.mp3 play") != std::string::npos) {
            EXPECT_EQ(line.substr(0, line.find(' ')), "2");
            played = true;
        }
    EXPECT_TRUE(played);
}

TEST(Splash, ClosingDuringItEndsWithoutTitle) {
    auto o = optionsFor(startupEntries(true), "close");
    o.closeAtFrame = 50;
    // Starts as the opposite of the expected value, so the check passes only if Main returned and
    // the sampler was really read as Linear.
    s3d::Sampler after = s3d::Sampler::Point;
    auto r = s3d::headless::run(o, [&] {
        // Main is wrapped so that the sampler can be read after it returns but still within the
        // headless run.
        Main();
        after = s3d::getSampler();
    });
    EXPECT_EQ(after, s3d::Sampler::Linear);
    EXPECT_EQ(r.frames, 51u);  // the failed splash step and start-up's last step
    // The leading space makes this match the operation word in the log line. Sounds may be loaded
    // and given volumes, but none may start.
    for (const std::string& line : r.soundLog) EXPECT_EQ(line.find(" play"), std::string::npos) << line;
}

TEST(Startup, MissingArchiveShowsOnlyItsMessage) {
    s3d::headless::Options o;
    o.noArchive = true;
    o.printMessages = false;
    o.dir = fixtures::scratchDir("noarchive");
    s3d::Point before, after;
    s3d::String caption;
    auto r = s3d::headless::run(o, [&] {
        // The window size is taken on both sides of Main within the same run, so the test need not
        // know the kit's default numbers.
        before = {s3d::windowWidth(), s3d::windowHeight()};
        Main();
        after = {s3d::windowWidth(), s3d::windowHeight()};
        caption = s3d::windowTitle();
    });
    EXPECT_EQ(after, before);  // the window keeps the kit's default size
    EXPECT_EQ(caption, u"Tolvane");
    // An assertion that stops the test, because the next line indexes the list.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], u"Assets.s3a konnte nicht geladen werden.");
    // Main must give up before its first frame step, so neither the splash nor the title gets a
    // frame.
    EXPECT_EQ(r.frames, 0u);
    // No archived sound path may appear in the log, which shows that the sounds were not tried
    // after the archive failed.
    for (const std::string& line : r.soundLog) EXPECT_EQ(line.find("GerAssets"), std::string::npos) << line;
}

TEST(Startup, MusicAndSoundEffectsAreMadeInOrder) {
    auto o = optionsFor(startupEntries(true), "sounds");
    o.closeAtFrame = 3;
    auto r = s3d::headless::run(o, Main);
    // Every sound is loaded before the first frame step, in the order of the tables.
    std::vector<std::string> loads, loops, volumes;
    for (const std::string& line : r.soundLog) {
        std::istringstream in(line);
        std::string step, name, op, value;
        in >> step >> name >> op;
        // The rest of the line keeps its leading space, so name + value gives text such as the
        // path followed by \" 0 0.49\", the form used in the expected strings below.
        std::getline(in, value);
        // Step 0 means that no frame step had been made yet.
        if (op == "load") { loads.push_back(name); EXPECT_EQ(step, "0"); }
        if (op == "loop") loops.push_back(name + value);
        // Volumes set in later steps are left out, so the list holds the starting values alone.
        if (op == "volume" && step == "0") volumes.push_back(name + value);
    }
    const auto paths = fixtures::soundPaths();
    // The sizes must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(loads.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(loads[i], paths[i]);
    // The first five tracks loop to 0.01 s before their end; the credits track does not.
    ASSERT_EQ(loops.size(), 5u);
    // The files last 0.5 s, so a loop from 0 that stops 0.01 s short ends at 0.49.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(loops[i], paths[i] + " 0 0.49");
    // The six music tracks are logged by path and the effects by asset name. The comparison covers
    // the order as well as the values, so moving a row in the start-up tables changes this list
    // too.
    const std::vector<std::string> expectedVolumes = {
        paths[0] + " 0.4", paths[1] + " 0.45", paths[2] + " 0.2", paths[3] + " 0.35", paths[4] + " 0.45",
        paths[5] + " 0.45", "seDiary 1", "seChoseMenu 0.3", "seTrashcan 0.4", "seShelf 1", "seRadio 0.2",
        "seRadio1 0.1", "seCloset 0.3", "seGetTips 0.5", "seChose 0.2", "seNeighbor 0.7",
    };
    EXPECT_EQ(volumes, expectedVolumes);
}

TEST(Music, FadeInPlaySetsElevenVolumesAndStopsOnClose) {
    // Runs the same fade twice: 0 asks for no close and lets it finish, 4 closes the window in the
    // middle of it.
    for (uint64_t closeAt : {uint64_t(0), uint64_t(4)}) {
        s3d::headless::Options o = optionsFor({{"m.wav", fixtures::wavBytes(1.0)}}, "fade");
        o.closeAtFrame = closeAt;
        std::vector<double> seen;
        uint64_t stepsMade = 0;
        s3d::headless::run(o, [&] {
            s3d::FileArchive a(s3d::fromUtf8(*o.archiveFile));
            VolumeSound v(a, u"m.wav", 0.5);
            // A negative volume is raised to 0. This second sound has the same name as the first
            // but is not played, so the frame callback's playing check keeps it out of the
            // results.
            VolumeSound quiet(a, u"m.wav", -1.0);
            EXPECT_EQ(quiet.volume, 0.0);
            // Ten parts give eleven volumes, both ends included: 0, 0.05, 0.10 and so on to 0.5,
            // with one frame step for each. The call blocks until the fade ends or a step fails.
            v.fadeInPlay(10);
            stepsMade = s3d::frameCount();
            // Holds in both runs: a close cuts the fade short but does not stop the sound.
            EXPECT_TRUE(v.sound.isPlaying());
        }, [&](s3d::headless::FrameView& view) {
            for (const auto& s : view.sounds)
                if (s.name == u"m.wav" && s.playing) seen.push_back(s.volume);
        });
        if (closeAt == 0) {
            ASSERT_EQ(seen.size(), 11u);
            EXPECT_EQ(stepsMade, 11u);
            for (int k = 0; k <= 10; ++k) EXPECT_NEAR(seen[size_t(k)], k * 0.5 / 10, 1e-12) << k;
        } else {
            EXPECT_EQ(stepsMade, 4u);  // returns at the failed step; the rest is skipped
            // The fourth step is still seen by the callback although it is the one that fails. Its
            // volume is 3 * 0.05 = 0.15, and the fade does not jump on to 0.5.
            ASSERT_EQ(seen.size(), 4u);
            EXPECT_NEAR(seen.back(), 0.15, 1e-12);
        }
    }
}

TEST(Music, OverlappingVoicesAndOnePlayCredits) {
    s3d::headless::Options o = optionsFor(startupEntries(true), "voices");
    s3d::headless::run(o, [&] {
        // The effects are registered directly, without Main, so no splash or title music takes
        // part in the count of voices.
        registerSoundEffects(s3d::fromUtf8(*o.archiveFile));
        for (const s3d::String name : {u"seShelf", u"seGetTips"}) {
            playSoundEffectVoice(name);
            // 100 ms is well within the 0.5 s sound, so the first voice is still sounding when the
            // second starts. A player that restarted its one voice would give 1 here.
            s3d::sleepMs(100);
            playSoundEffectVoice(name);
            // Stays at -1 if no state has this name, which tells an unregistered sound from one
            // with no voices.
            int voices = -1;
            for (const auto& s : s3d::detail::soundStates())
                if (s.name == name) voices = s.voices;
            EXPECT_EQ(voices, 2) << s3d::toUtf8(name);
        }
        s3d::FileArchive a(s3d::fromUtf8(*o.archiveFile));
        VolumeSound credits(a, s3d::fromUtf8(fixtures::soundPaths()[5]), 0.45);
        VolumeSound title(a, s3d::fromUtf8(fixtures::soundPaths()[0]), 0.4);
        // The looping title serves as the control: both sounds have the same length and start
        // together, so after the wait the loop is the difference between them.
        title.loopWhole();
        credits.sound.play(0.0);
        title.sound.play(0.0);
        s3d::sleepMs(2000);  // four times their length
        EXPECT_FALSE(credits.sound.isPlaying());
        EXPECT_TRUE(title.sound.isPlaying());
    });
}

TEST(Music, PreloadOfAMissingFileFailsAndRunsAgainAtTheNextLookup) {
    s3d::headless::Options o = optionsFor({{"GerAssets/sound/se_old_pack00/paper01.wav", fixtures::wavBytes(0.5)}},
                                          "preload");
    auto r = s3d::headless::run(o, [&] {
        const s3d::String archive = s3d::fromUtf8(*o.archiveFile);
        registerSoundEffects(archive);  // only "seDiary" has its file
        EXPECT_FALSE(s3d::SoundAsset(u"seDiary").isEmpty());
        EXPECT_TRUE(s3d::SoundAsset(u"seNeighbor").isEmpty());
        // The callback on its own: true with a sound, false and empty without, replacing what the record held.
        s3d::SoundAssetData record = makeArchivedSoundData(archive, u"GerAssets/sound/se_old_pack00/paper01.wav",
                                                           false, {});
        EXPECT_TRUE(record.tags.empty());
        EXPECT_FALSE(record.loadImmediately);
        // Runs the callback by hand on the record that carries it. The assertion stops the test on
        // failure, since the next part needs a record that already holds a sound.
        ASSERT_TRUE(record.onPreload(record));
        EXPECT_FALSE(record.sound.isEmpty());
        const ArchivedSoundPreload missing{archive, u"GerAssets/none.wav", false, 0};
        // The record still holds the diary sound at this point, so an empty sound afterwards
        // proves that a failed preload clears the old one instead of leaving it.
        EXPECT_FALSE(missing(record));
        EXPECT_TRUE(record.sound.isEmpty());
    });
    int diaryLoads = 0, neighbourLoads = 0;
    for (const std::string& line : r.soundLog) {
        if (line.find("paper01.wav load") != std::string::npos) ++diaryLoads;
        // Counts the failed loads of the file behind \"seNeighbor\". The path none.wav used above
        // does not match, so that direct call is not counted.
        if (line.find("cancel7.mp3 load empty") != std::string::npos) ++neighbourLoads;
    }
    EXPECT_EQ(diaryLoads, 2);      // at registration and by the callback alone: the later lookup reuses it
    EXPECT_EQ(neighbourLoads, 2);  // at registration and again at the lookup
}

// ------------------------------------------------------------ save file

std::string flagsBytes(std::initializer_list<int32_t> v) {
    // Builds the save format by shifting, four bytes a flag with the lowest first, whatever the
    // byte order of the machine. The value 7 becomes 07 00 00 00, and ten flags make 40 bytes.
    std::string s;
    for (int32_t x : v)
        for (int i = 0; i < 4; ++i) s += char((uint32_t(x) >> (8 * i)) & 0xff);
    return s;
}

void writeRaw(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next call looks at it. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SaveFile, ReadCases) {
    struct Case { const char* name; bool exists; std::string bytes; std::vector<int32_t> flags; };
    // Twelve values, 48 bytes: the two 7s lie past the tenth flag and must be neither read nor
    // written back.
    const std::string longer = flagsBytes({1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 7, 7});
    // The six-byte file ends inside the second flag; its missing bytes count as zero, so 01 00
    // still reads as 1 and the other eight flags are 0. The value 2 must survive as it is, not be
    // turned into 1.
    const Case cases[] = {
        {"missing", false, "", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"six bytes", true, std::string("\x01\x00\x00\x00\x01\x00", 6), {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"longer", true, longer, {1, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
        {"a two", true, flagsBytes({0, 0, 0, 2, 0, 0, 0, 0, 0, 0}), {0, 0, 0, 2, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string dir = fixtures::scratchDir("save");
        if (c.exists) writeRaw(dir + "/Save/savedata.bin", c.bytes);
        s3d::headless::Options o;
        o.dir = dir;
        s3d::headless::run(o, [&] {
            IdList flags;
            readTipFlags(flags);
            EXPECT_EQ(std::vector<int32_t>(flags.slots.begin(), flags.slots.begin() + 10), c.flags) << c.name;
            // Reading fills the slots directly and does not raise the list's count.
            EXPECT_EQ(flags.count, 0);
            // The list has 40 slots, and those past the tenth must remain 0. For \"longer\", seven
            // of the ten flags are 0, so 40 - (10 - 7) = 37 zeros are expected.
            EXPECT_EQ(flags.countOf(0), 40 - (10 - int32_t(std::count(c.flags.begin(), c.flags.end(), 0))));
            EXPECT_TRUE(writeTipFlags(flags));
        });
        // Whatever length was read, the write gives exactly ten flags: the missing and short files
        // grow to 40 bytes and the longer one shrinks to them.
        EXPECT_EQ(fixtures::readFile(dir + "/Save/savedata.bin"),
                  flagsBytes({c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4], c.flags[5], c.flags[6],
                              c.flags[7], c.flags[8], c.flags[9]}))
            << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir + "/Save/savedata.bin.tmp"));
    }
}

// What a child process saw of the save: the ten flags it read, and whether
// its write (of those flags with tip 2 unlocked) succeeded.
struct SaveRun {
    std::string failure;  // empty when the child ran to its end
    bool skipped = false; // this user cannot become an ordinary one
    std::vector<int32_t> read;
    bool wrote = false;
};

// Reads and writes the save in `dir` from a child process as an ordinary
// user: root ignores file modes, so a test run as root hands `dir` to the
// spare uid and gid 65534 and the child drops to them. With `noRoom`, the
// child may not make a file any larger (a full disk). A child that blocks
// is ended after 10 s.
SaveRun saveAsOrdinaryUser(const std::string& dir, bool noRoom) {
    constexpr uid_t kSpare = 65534;
    SaveRun run;
    const bool root = ::geteuid() == 0;
    if (root) {
        ::lchown(dir.c_str(), kSpare, kSpare);
        // Ownership is changed before the fork, while the process is still root. lchown acts on a
        // link itself and not on its target.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            ::lchown(e.path().c_str(), kSpare, kSpare);
    }
    // The child's findings come back through this pipe, because memory changed after the fork is
    // not shared with the parent.
    int fds[2];
    if (::pipe(fds) != 0) {
        run.failure = "no pipe";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.failure = "no fork";
        return run;
    }
    // The child leaves through _exit on each path. Returning would carry on with the rest of the
    // test program in a second process, and a plain exit could flush output buffers copied from
    // the parent.
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(10);
        ::umask(022);
        // The save is looked up as Save/savedata.bin below the working directory, so the child
        // must move into the folder under test first.
        if (::chdir(dir.c_str()) != 0) ::_exit(3);
        // The order matters: groups and gid are dropped while the process is still root, since
        // after setuid it may no longer change them. Exit code 77 tells the parent to skip and not
        // to fail.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kSpare) != 0 || ::setuid(kSpare) != 0)) ::_exit(77);
        if (noRoom) {
            ::signal(SIGXFSZ, SIG_IGN);
            // A write that would make a file larger now fails with an error; with the signal
            // ignored it does not end the child. Pipes are not under this limit, so the result can
            // still be sent.
            const rlimit limit{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        IdList flags;
        readTipFlags(flags);
        int32_t out[11];
        // The flags are copied out before tip 2 is set, so the parent sees what was read and not
        // what is about to be written.
        for (int i = 0; i < 10; ++i) out[i] = flags.slots[size_t(i)];
        flags.slots[2] = 1;
        out[10] = writeTipFlags(flags) ? 1 : 0;
        // Eleven values of 4 bytes, 44 in all, are small enough for a pipe to pass in one piece,
        // so the parent's single read is enough.
        const bool sent = ::write(fds[1], out, sizeof out) == ssize_t(sizeof out);
        ::_exit(sent ? 0 : 4);
    }
    ::close(fds[1]);
    int32_t in[11];
    // Waits until the child has written or ended. The parent has closed its own writing end by
    // now; otherwise a child that died early would leave this read waiting forever.
    const ssize_t got = ::read(fds[0], in, sizeof in);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Code 77 is tested first, because the general check after it would count it as a failure. A
    // child ended by the alarm has a signal instead of an exit code and is reported with its
    // number.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) run.skipped = true;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got != ssize_t(sizeof in))
        run.failure = WIFSIGNALED(status) ? "child ended by signal " + std::to_string(WTERMSIG(status))
                                          : "child exit " + std::to_string(WEXITSTATUS(status));
    else {
        run.read.assign(in, in + 10);
        run.wrote = in[10] == 1;
    }
    return run;
}

struct FileState {
    bool regular = false;
    ino_t inode = 0;
    mode_t mode = 0;
};

// Uses lstat, so a link is described as a link and not as its target. A missing path gives the
// defaults, with regular false, which the caller uses to see that there was no earlier file.
FileState fileState(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    // The mask removes the file type bits and leaves the permissions, so the mode can be compared
    // with values such as 0644.
    return FileState{S_ISREG(st.st_mode), st.st_ino, mode_t(st.st_mode & 07777)};
}

TEST(SaveFile, WrittenAsAnOrdinaryUserMay) {
    const std::string old = flagsBytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string saved = flagsBytes({1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<int32_t> oldFlags{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, none(10, 0);
    const std::string victimBytes = flagsBytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    // The inode tells the three apart. Replaced puts a new file under the old name, InPlace gives
    // the same file new bytes, and Untouched means that the write reported failure and the old
    // bytes are still there.
    enum class Road { Replaced, InPlace, Untouched };
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> setup;
        bool noRoom;
        std::vector<int32_t> read;  // what the start-up reads
        Road road;                  // what the write does to the file
        std::string after;          // the file's bytes after it
        mode_t mode;                // and its mode
    };
    auto saveFile = [&](mode_t mode) {
        // The mode is captured by value because the setup runs after saveFile has returned and its
        // parameter is gone; old outlives the table, so a reference is enough.
        return [&old, mode](const std::string& dir) {
            writeRaw(dir + "/Save/savedata.bin", old);
            ::chmod((dir + "/Save/savedata.bin").c_str(), mode);
        };
    };
    // The read-only case is worth noting: its folder is writable, so a rename could replace the
    // file, yet the write must respect mode 0444 and fail.
    const Case cases[] = {
        {"a fresh start", [](const std::string&) {}, false, none, Road::Replaced, flagsBytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 0644},
        {"replaced, keeping its mode", saveFile(0640), false, oldFlags, Road::Replaced, saved, 0640},
        {"a folder that takes no new file",
         [&](const std::string& dir) {
             // The file is made before the folder loses its write permission. No temporary can
             // then be created beside it, which leaves writing into the existing file.
             saveFile(0644)(dir);
             ::chmod((dir + "/Save").c_str(), 0555);
         },
         false, oldFlags, Road::InPlace, saved, 0644},
        {"a read-only file", saveFile(0444), false, oldFlags, Road::Untouched, old, 0444},
        {"a stale temporary linked out of the folder",
         [&](const std::string& dir) {
             saveFile(0644)(dir);
             writeRaw(dir + "/victim.txt", victimBytes);
             // The target is relative to Save/, so it names victim.txt in the case's own folder. A
             // write that followed the stale link would change that file, which is checked further
             // down.
             std::filesystem::create_symlink("../victim.txt", dir + "/Save/savedata.bin.tmp");
         },
         false, oldFlags, Road::Replaced, saved, 0644},
        {"a stale temporary that is a folder",
         [&](const std::string& dir) {
             saveFile(0644)(dir);
             // The inner folder keeps the stale one from being empty, so a simple remove cannot
             // clear it and the temporary's name stays blocked.
             std::filesystem::create_directories(dir + "/Save/savedata.bin.tmp/inside");
         },
         false, oldFlags, Road::InPlace, saved, 0644},
        {"a full disk", saveFile(0644), true, oldFlags, Road::Untouched, old, 0644},
    };
    for (const auto& c : cases) {
        const std::string dir = fixtures::scratchDir("save-as-user");
        c.setup(dir);
        const std::string file = dir + "/Save/savedata.bin";
        const FileState before = fileState(file);
        const SaveRun run = saveAsOrdinaryUser(dir, c.noRoom);
        std::error_code ec;
        // Gives the owner full access to Save/ again after the 0555 case, so its contents can be
        // removed later. It stands before the skip and the assertion so that it also runs when
        // they leave the test; the error code keeps a failure from throwing.
        std::filesystem::permissions(dir + "/Save", std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        if (run.skipped) GTEST_SKIP() << "cannot run as an ordinary user here";
        ASSERT_EQ(run.failure, "") << c.name;
        EXPECT_EQ(run.read, c.read) << c.name;
        EXPECT_EQ(run.wrote, c.road != Road::Untouched) << c.name;
        const FileState after = fileState(file);
        EXPECT_TRUE(after.regular) << c.name;
        EXPECT_EQ(fixtures::readFile(file), c.after) << c.name;
        EXPECT_EQ(after.mode, c.mode) << c.name;
        if (before.regular) {
            // The old file still exists while its replacement is being made, so the two cannot
            // have the same inode. The fresh start has no earlier file to compare and is left out.
            EXPECT_EQ(after.inode == before.inode, c.road != Road::Replaced) << c.name;
        }
        if (std::filesystem::exists(dir + "/victim.txt")) {
            EXPECT_EQ(fixtures::readFile(dir + "/victim.txt"), victimBytes) << c.name;
        }
        // symlink_status does not follow links, so a leftover link would show up as one and fail.
        // The folder is allowed because one case plants it and the save leaves it there.
        const auto temp = std::filesystem::symlink_status(dir + "/Save/savedata.bin.tmp").type();
        EXPECT_TRUE(temp == std::filesystem::file_type::not_found || temp == std::filesystem::file_type::directory)
            << c.name;
        // Save/ must hold the save file alone, or that file and the planted folder, so a temporary
        // under some other name would be noticed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/Save"), {}), temp == std::filesystem::file_type::directory ? 2 : 1)
            << c.name << ": nothing else left in Save/";
    }
}

TEST(SaveFile, AnythingButAPlainFileIsMissingAndLeftAlone) {
    const std::string victimBytes = flagsBytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> setup;
        // When \"Save\" is itself a file, a path below it cannot exist, so the expected type is
        // not_found.
        std::filesystem::file_type type;  // what "Save/savedata.bin" is, before and after
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& dir) {
             std::filesystem::create_directories(dir + "/Save");
             ::mkfifo((dir + "/Save/savedata.bin").c_str(), 0644);
         }, std::filesystem::file_type::fifo},
        {"a link out of the folder", [&](const std::string& dir) {
             // The linked file holds ten ones. Following the link would read ones where zeros are
             // expected, so a read through it cannot go unnoticed.
             writeRaw(dir + "/victim.txt", victimBytes);
             std::filesystem::create_directories(dir + "/Save");
             std::filesystem::create_symlink("../victim.txt", dir + "/Save/savedata.bin");
         }, std::filesystem::file_type::symlink},
        {"a folder", [](const std::string& dir) {
             std::filesystem::create_directories(dir + "/Save/savedata.bin");
         }, std::filesystem::file_type::directory},
        {"\"Save\" a file", [](const std::string& dir) { writeRaw(dir + "/Save", "not a folder"); },
         std::filesystem::file_type::not_found},
    };
    for (const auto& c : cases) {
        const std::string dir = fixtures::scratchDir("save-odd");
        c.setup(dir);
        const SaveRun run = saveAsOrdinaryUser(dir, false);
        if (run.skipped) GTEST_SKIP() << "cannot run as an ordinary user here";
        // Opening a FIFO to read normally waits for a writer. The child's alarm would end such a
        // wait after 10 s and it would be reported here as a failure.
        ASSERT_EQ(run.failure, "") << c.name;  // a FIFO blocked the start-up before
        EXPECT_EQ(run.read, std::vector<int32_t>(10, 0)) << c.name;
        EXPECT_FALSE(run.wrote) << c.name;
        std::error_code ec;
        // The odd entry must still be of the same type, so the refused write neither replaced nor
        // removed it.
        EXPECT_EQ(std::filesystem::symlink_status(dir + "/Save/savedata.bin", ec).type(), c.type) << c.name;
        if (std::filesystem::exists(dir + "/victim.txt")) {
            EXPECT_EQ(fixtures::readFile(dir + "/victim.txt"), victimBytes) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir + "/Save/savedata.bin.tmp", ec))) << c.name;
    }
}

TEST(SaveFile, AWriteCutOffBeforeTheRenameLosesNothing) {
    // The program died after a part of the temporary file was written: the
    // next start reads the old file whole, and the next write replaces it.
    const std::string dir = fixtures::scratchDir("cutoff");
    writeRaw(dir + "/Save/savedata.bin", flagsBytes({1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Three bytes are less than one flag. Read as a save they would make the first flag 65793, so
    // the check for 1, 0, 1 also shows that the temporary was not used.
    writeRaw(dir + "/Save/savedata.bin.tmp", std::string("\x01\x01\x01", 3));
    s3d::headless::Options o;
    o.dir = dir;
    s3d::headless::run(o, [&] {
        IdList flags;
        readTipFlags(flags);
        EXPECT_EQ(std::vector<int32_t>(flags.slots.begin(), flags.slots.begin() + 3), (std::vector<int32_t>{1, 0, 1}));
        // Setting the one missing flag gives 1, 1, 1 in the result, which proves that the new
        // write started from the old file's values.
        flags.slots[1] = 1;
        EXPECT_TRUE(writeTipFlags(flags));
    });
    EXPECT_EQ(fixtures::readFile(dir + "/Save/savedata.bin"), flagsBytes({1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // The stale name must be gone as well: the leftover did not block the write, and no temporary
    // remains after it.
    EXPECT_FALSE(std::filesystem::exists(dir + "/Save/savedata.bin.tmp"));
}

}  // namespace
