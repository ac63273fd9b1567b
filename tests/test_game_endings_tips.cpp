// Tip unlocking after an ending: which tips the two scans pick from the
// week's choices and the saved flags, the announcement's frames, sound and
// fade, and the save written in every case, even with the window closed.
#include "game/Endings.hpp"
#include "tests/test_game_endings_scene.hpp"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace endings;

IdList choices(const std::vector<int32_t>& days) {
    IdList l;
    for (size_t d = 0; d < days.size(); ++d) l.slots[d] = days[d];
    return l;
}

TEST(TipScan, PicksTheFirstLockedTipWhoseConditionHolds) {
    struct Case { const char* what; std::vector<int32_t> flags; std::vector<int32_t> days; int32_t first, second; };
    const Case cases[] = {
        {"bad ending after day 4, fresh save", {}, {Doll, Closet, Backpack, TrashCan, Radio}, 1, 2},
        {"true ending, fresh save", {}, {Radio, Doll, Closet, Backpack, Shelf, Radio, Diary}, 0, 1},
        {"true ending, 0 and 1 known", {1, 1}, {Radio, Doll, Closet, Backpack, Shelf, Radio, Diary}, 3 + 1, 5},
        {"trash can and mirror", {1, 1, 1}, {TrashCan, Mirror, Closet, CdCase, Shelf, Diary}, 3, 5},
        {"doll, mirror, rest known", {1, 1, 1, 1, 1, 1, 1, 1}, {Doll, Mirror}, 8, 9},
        {"an edited flag is never unlocked", {0, 2, 2}, {Radio, Radio, Radio, Radio, Radio}, 5, -1},
        {"nothing left", {1, 1, 1, 0, 0, 1, 0, 0, 0, 0}, {Radio}, -1, -1},
        {"radio on day 5 locks tip 2 out", {1, 1}, {Radio, Radio, Radio, Radio, Shelf, Radio, Diary}, 5, 7},
    };
    for (const Case& c : cases) {
        IdList flags = choices(c.flags);
        const IdList dc = choices(c.days);
        const int32_t first = findTipToUnlock(flags, dc);
        EXPECT_EQ(first, c.first) << c.what;
        if (first >= 0) flags.slots[size_t(first)] = 1;
        EXPECT_EQ(findTipToUnlock(flags, dc), c.second) << c.what;
    }
}

TEST(TipScan, SpacesAndQuoteMark) {
    EXPECT_EQ(makeSpaces(-3), u"");
    EXPECT_EQ(makeSpaces(0), u"");
    EXPECT_EQ(makeSpaces(4), u"    ");
    EXPECT_TRUE(containsQuoteMark(u"    \n\u201E    Arisas"));
    EXPECT_FALSE(containsQuoteMark(u"    \n\u201E Arisas"));  // one space only
    EXPECT_FALSE(containsQuoteMark(u"\u201E    Arisas"));      // no line end before it
}

// Frames of one announcement of a title of `length` units: one step, then
// n + 240 counted ones with n = 2 (length + 31).
uint64_t announcementFrames(size_t length) { return 1 + 2 * (length + 31) + 240; }

TEST(TipUnlock, FreshSaveAfterTheFifthDayAnnouncesTipsOneThenTwoAndSaves) {
    SceneRun run(realArchive(), "unlock-fresh");
    const std::vector<s3d::String> titles = makeTipTitles();
    const uint64_t first = announcementFrames(titles[1].size());
    const uint64_t second = announcementFrames(titles[2].size());
    for (uint64_t s = 70; s < first + second; s += 37) run.click(s);  // clicks only complete the typing
    std::map<uint64_t, s3d::Image> frames;
    run.hook = [&](s3d::headless::FrameView& v) {
        if (v.step + 70 >= first && v.step <= first + 1) frames.emplace(v.step, v.frame);
    };
    run.prepare = [](Game& g) { g.dayChoices = choices({Doll, Closet, Backpack, TrashCan, Radio}); };
    run.run([](Game& g) { unlockTips(g); });

    EXPECT_EQ(run.result.frames, first + second);
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(run.savedBytes().size(), 40u);
    // The sound comes after 60 empty frames of each announcement.
    EXPECT_EQ(run.soundSteps("seGetTips", "voice"), (std::vector<uint64_t>{62, first + 62}));

    // The last 59 frames fade the finished text out: alpha 255 - 4 j, j = 59 .. 1.
    // The frame counted j is presented by step first + 1 - j.
    const s3d::Image& full = frames.at(first - 59);  // j = 60: no fill yet
    std::vector<s3d::Point> textPx, titlePx;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            if (full.at(x, y) == kText) textPx.push_back({x, y});
            if (full.at(x, y) == kTipTitle) titlePx.push_back({x, y});
        }
    ASSERT_FALSE(textPx.empty());
    ASSERT_FALSE(titlePx.empty());
    // The title sits between the two lines of the main text.
    int textTop = 9999, textBottom = -1, titleTop = 9999, titleBottom = -1;
    for (auto p : textPx) textTop = std::min(textTop, p.y), textBottom = std::max(textBottom, p.y);
    for (auto p : titlePx) titleTop = std::min(titleTop, p.y), titleBottom = std::max(titleBottom, p.y);
    EXPECT_LT(textTop, titleTop);
    EXPECT_GT(textBottom, titleBottom);
    for (int32_t j = 59; j >= 1; --j) {
        const s3d::Image& f = frames.at(first + 1 - uint64_t(j));
        ASSERT_EQ(f.at(textPx[0].x, textPx[0].y).r, overRed(237, 255 - 4 * j)) << "j " << j;
    }
    // The counted frame that ends it draws nothing: the next announcement's first step is empty.
    const s3d::Image& after = frames.at(first + 1);
    for (int y = 0; y < after.height(); y += 3)
        for (int x = 0; x < after.width(); x += 3) ASSERT_EQ(after.at(x, y), kBackground);
    full.savePng(run.options.dir + "/tip1.png");
}

TEST(TipUnlock, EditedAndKnownFlagsAreWrittenBackUnchanged) {
    struct Case { const char* what; std::vector<int32_t> flags; std::vector<int32_t> saved; size_t voices; };
    const Case cases[] = {
        {"every tip that holds already known", {1, 1, 1, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 1, 0, 0, 0, 0}, 0},
        {"a 2 and a -1 stay", {0, 2, -1, 0, 0, 0, 0, 0, 0, 7}, {0, 2, -1, 0, 0, 1, 0, 0, 0, 7}, 1},
    };
    for (const Case& c : cases) {
        SceneRun run(fixtureArchive({}, "unlock-edited-a"), "unlock-edited");
        run.save(c.flags);
        run.prepare = [](Game& g) { g.dayChoices = choices({Closet, Closet, Radio, Closet, Radio}); };
        run.run([](Game& g) { unlockTips(g); });
        EXPECT_EQ(flagsOf(run.savedBytes()), c.saved) << c.what;
        EXPECT_EQ(run.soundSteps("seGetTips", "voice").size(), c.voices) << c.what;
        if (c.voices == 0) {
            EXPECT_EQ(run.result.frames, 0u) << c.what;
        }
    }
}

TEST(TipUnlock, ClosedWindowStillUnlocksAndSaves) {
    SceneRun run(fixtureArchive({}, "unlock-closed-a"), "unlock-closed");
    run.options.closeAtFrame = 1;
    run.prepare = [](Game& g) { g.dayChoices = choices({Radio, Doll, Closet, Backpack, Shelf, Radio, Diary}); };
    run.run([](Game& g) { unlockTips(g); });
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(run.soundSteps("seGetTips", "voice").empty());
}

}  // namespace
