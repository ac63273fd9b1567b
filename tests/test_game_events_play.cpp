// Five days played through Main with the real archive and a click script
// that keeps advancing the texts and tries the objects in turn: the events
// run inside the real room frame and routine, and the trash can on the
// fifth day leads straight into the neighbour scene and the bad ending.
#include "kit/headless.hpp"
#include "kit/internal.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Type = s3d::headless::InputEvent::Type;

// The room frame of the step that says `name` first, from the sound log ("STEP NAME OP ...").
int64_t firstStep(const std::vector<std::string>& log, const std::string& name, const std::string& op = "play") {
    for (const std::string& line : log)
        if (line.find(" " + name + " " + op + " ") != std::string::npos) return std::stoll(line.substr(0, line.find(' ')));
    return -1;
}

TEST(Play, FiveDaysOfChoicesEndInTheNeighbourScene) {
    s3d::headless::Options options;
    options.archiveFile = std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a";
    options.dir = std::string(TOLVANE_BUILD_DIR) + "/events-play";
    std::filesystem::remove_all(options.dir + "/Save");  // a fresh save, whatever an earlier run left
    options.printMessages = false;
    // Skip the splash and the title's fade-in, press "Start".
    options.script = {{1, Type::Click, 5, 5}, {20, Type::Click, 360, 390}, {30, Type::Click, 360, 390}};
    // Hit-box centres at scale 3: doll, closet, backpack, radio, trash can, mirror.
    const s3d::Point objects[] = {{318, 350}, {286, 468}, {378, 496}, {599, 424}, {200, 393}, {398, 355}};
    int k = 0;
    for (uint64_t f = 200; f < 14600; f += 60, ++k) {
        const s3d::Point p = k % 2 == 0 ? s3d::Point{700, 560} : objects[(k / 2) % 6];
        options.script.push_back({f, Type::Click, p.x, p.y});
    }
    options.closeAtFrame = 14600;

    // Frames of the neighbour scene's texts: the room hidden, a line of text in the box.
    int64_t neighbourStep = -1;
    int darkTextFrames = 0;
    const auto result = s3d::headless::run(options, Main, [&](s3d::headless::FrameView& v) {
        if (neighbourStep < 0) neighbourStep = firstStep(s3d::detail::soundLogLines(), "seNeighbor");
        if (neighbourStep < 0 || int64_t(v.step) < neighbourStep + 600 || int64_t(v.step) > neighbourStep + 1000) return;
        if (v.frame.at(360, 400) != s3d::Color(10, 25, 44, 255)) return;
        int textPixels = 0;
        for (int x = 200; x < 520; ++x)
            for (int y = 70; y < 95; ++y) textPixels += v.frame.at(x, y).r > 150;
        darkTextFrames += textPixels > 20;
    });
    ASSERT_TRUE(result.ran) << result.error;
    const auto& log = result.soundLog;

    // Day 0 the doll, then the closet (opening and closing), the radio, the trash can.
    const int64_t closet = firstStep(log, "seCloset");
    const int64_t radio1 = firstStep(log, "seRadio1"), radio = firstStep(log, "seRadio");
    const int64_t trash = firstStep(log, "seTrashcan");
    ASSERT_GT(closet, 0);
    int closetPlays = 0;
    for (const std::string& line : log) closetPlays += line.find(" seCloset play ") != std::string::npos;
    EXPECT_EQ(closetPlays, 2);
    EXPECT_GT(radio1, closet);
    EXPECT_EQ(radio - radio1, 3);
    EXPECT_GT(trash, radio);
    ASSERT_GT(neighbourStep, trash);
    // Hand-back at the routine's step 18: one pause at the bed, then 126 + 253 + 126 frames of the scene.
    EXPECT_LT(neighbourStep - trash, 1200);
    EXPECT_EQ(firstStep(log, "seShelf", "voice"), -1);

    EXPECT_GT(darkTextFrames, 30);
    EXPECT_GT(firstStep(log, "seGetTips", "voice"), neighbourStep);  // the bad ending followed
}

}  // namespace
