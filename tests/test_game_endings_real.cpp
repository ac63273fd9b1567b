// The endings on the game's own archive: the true-end script has the three
// stops the dialogue needs and the bad-end script none, so both endings
// play through to the save. The runs leave PNG shots of their main moments
// in their scratch folders for a look.
#include "tests/test_game_endings_scene.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace endings;

bool playing(const s3d::headless::FrameView& v, const std::string& name) {
    for (const auto& s : v.sounds)
        if (s3d::toUtf8(s.name) == name && s.playing) return true;
    return false;
}

TEST(RealEndings, TrueEndingPlaysAllThreeBlocksAndSaves) {
    SceneRun run(realArchive(), "real-true");
    run.options.closeAtFrame = 20000;  // a safety net only
    std::vector<s3d::String> texts;
    std::set<std::string> shot;
    auto keep = [&](const std::string& label, const s3d::Image& f) {
        if (shot.insert(label).second) f.savePng(run.options.dir + "/" + label + ".png");
    };
    run.hook = [&](s3d::headless::FrameView& v) {
        const TypewriterBox& box = run.game->m.textBox;
        if (texts.empty() || texts.back() != box.text) texts.push_back(box.text);
        if (box.fullyShown() && box.text == u"xxx!!") keep("true-stop1", v.frame);
        if (box.fullyShown() && box.text.rfind(u"Ich tat", 0) == 0) keep("true-stop2", v.frame);
        if (run.game->roomEffects.count() == 10) keep("true-particles", v.frame);
        if (playing(v, "GerAssets/sound/original/original/r.mp3") && v.step % 400 == 0)
            keep("true-credits-" + std::to_string(v.step), v.frame);
        if (box.fullyShown() && box.text.rfind(u"Im Januar", 0) == 0) keep("true-epilogue", v.frame);
        if (box.fullyShown() && box.text.rfind(u"Hinweis", 0) == 0) keep("true-tip", v.frame);
        // Clicks move the dialogue and the epilogue on; none while the credits roll.
        if (v.step % 2 == 0 && !playing(v, "GerAssets/sound/original/original/r.mp3")) v.input.click(10, 10);
    };
    run.prepare = [](Game& g) {
        const int32_t week[7] = {Radio, Doll, Closet, Backpack, Shelf, Radio, Diary};
        for (int d = 0; d < 7; ++d) g.dayChoices.slots[size_t(d)] = week[d];
        g.dayIndex = 6;
    };
    run.run([](Game& g) { runTrueEnding(g); });

    EXPECT_LT(run.result.frames, 20000u);
    size_t blocks = 0;
    for (const s3d::String& t : texts)
        if (t == u"xxx!!" || t.rfind(u"Gott", 0) == 0 || t == u"Danke\u2026") ++blocks;
    EXPECT_EQ(blocks, 3u);
    EXPECT_TRUE(std::find(texts.begin(), texts.end(), u"Mama wird ihr Bestes geben\u2026") != texts.end());
    EXPECT_TRUE(shot.count("true-epilogue"));
    EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RealEndings, BadEndingsPlayThroughAndSave) {
    for (int32_t day : {4, 5}) {
        SceneRun run(realArchive(), "real-bad");
        run.options.closeAtFrame = 20000;
        std::set<std::string> shot;
        run.hook = [&](s3d::headless::FrameView& v) {
            const std::string tag = "bad" + std::to_string(day) + "-";
            if (v.step == 150 || v.step == 600) {
                v.frame.savePng(run.options.dir + "/" + tag + std::to_string(v.step) + ".png");
            }
            const TypewriterBox& box = run.game->m.textBox;
            // The second announcement, tip 2 with its note.
            if (box.fullyShown() && box.text.rfind(u"Hinweis", 0) == 0 && run.game->m.tipFlags.slots[2] == 1 &&
                shot.insert(tag + "tip2").second)
                v.frame.savePng(run.options.dir + "/" + tag + "tip2.png");
            if (day == 4 && v.step == 300) v.input.click(10, 10);
        };
        run.prepare = [day](Game& g) { g.dayIndex = day; g.dayChoices.slots[4] = day == 4 ? Radio : Shelf; };
        run.run([](Game& g) { runBadEnding(g); });
        EXPECT_LT(run.result.frames, 20000u) << day;
        EXPECT_EQ(flagsOf(run.savedBytes()), (std::vector<int32_t>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0})) << day;
    }
}

}  // namespace
