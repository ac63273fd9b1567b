// Where a furniture picture with the child in it hands over to the child's
// walker, or takes over from it, the child must not move: two days played
// through Main on the real archive (the shelf, then the radio), and the two
// frames around each hand-over compared in the room around it, pixel for
// pixel, at both window scales.
#include "game/Game.hpp"
#include "kit/headless.hpp"
#include "kit/internal.hpp"
#include "tests/support/RoomLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One frame's look inside a rectangle: a hash of its pixels, and how many of
// them show the child's jumper inside the walker's drawn region.
struct Look {
    uint64_t hash = 0;
    int32_t jumper = 0;
};

struct Spot {
    s3d::Rect around;   // the room around the hand-over
    s3d::Rect walker;   // where the walker's 32 x 72 region is drawn
};

// The spot of a walker standing idle on cell (cx, cy) at this scale, as the
// game draws it (lifted by its z of 1, snapped to the scale).
Spot spotAt(int32_t scale, int32_t cx, int32_t cy) {
    RoomGrid grid(0.0, 11 * scale, int32_t(0.62 * 96 * scale));
    const s3d::Vec2 p = grid.project(cx, cy);
    const int32_t sx = int32_t(p.x) / scale * scale, sy = (1 + int32_t(p.y)) / scale * scale;
    const int32_t W = 240 * scale, H = 192 * scale, w = 80 * scale, h = 84 * scale;
    const int32_t left = std::clamp(sx - w / 2, 0, W - w), top = std::clamp(sy - 50 * scale, 0, H - h);
    return {{left, top, w, h}, {sx - 16 * scale, sy - 36 * scale, 32 * scale, 72 * scale}};
}

Look lookAt(const s3d::Image& f, const Spot& s) {
    Look out;
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = s.around.y; y < s.around.y + s.around.h; ++y)
        for (int32_t x = s.around.x; x < s.around.x + s.around.w; ++x) {
            const s3d::Color c = f.at(x, y);
            h = (h ^ (uint64_t(c.r) | uint64_t(c.g) << 8 | uint64_t(c.b) << 16)) * 1099511628211ull;
        }
    out.hash = h;
    // The walker's region may reach past the window's edge: only what is on it counts.
    const int32_t x0 = std::max(s.walker.x, 0), x1 = std::min(s.walker.x + s.walker.w, f.width());
    const int32_t y0 = std::max(s.walker.y, 0), y1 = std::min(s.walker.y + s.walker.h, f.height());
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const s3d::Color c = f.at(x, y);
            out.jumper += (c.r == 96 && c.g == 58 && c.b == 72) || (c.r == 128 && c.g == 78 && c.b == 90) ||
                          (c.r == 152 && c.g == 100 && c.b == 108);
        }
    return out;
}

struct HandOvers : testing::TestWithParam<int32_t> {};

TEST_P(HandOvers, TheChildStandsStillFromPictureToWalker) {
    const int32_t s = GetParam();
    s3d::headless::Options options;
    options.archiveFile = std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a";
    options.dir = std::string(TOLVANE_BUILD_DIR) + "/handovers-x" + std::to_string(s);
    options.printMessages = false;
    options.closeAtFrame = 9000;  // a safety net only
    std::string error;
    ASSERT_TRUE(s3d::headless::parseInputScript(
        s == 3 ? "1 click 5 5\n20 click 360 397\n30 click 360 397\n"
               : "1 click 5 5\n20 key F4\n80 click 240 264\n90 click 240 264\n",
        options.script, error))
        << error;

    // Aim at the shelf's box on the first day, at the radio's on the second.
    s3d::Point aim[2];
    const fixtures::RoomLayout layout = fixtures::roomLayoutAt(s);
    const s3d::Rect shelfBox = layout.boxes[Shelf], radioBox = layout.boxes[Radio];
    aim[0] = {shelfBox.x + shelfBox.w / 4, shelfBox.y + shelfBox.h / 2};
    aim[1] = {radioBox.x + 3 * radioBox.w / 4, radioBox.y + 3 * radioBox.h / 4};

    const Spot bed = spotAt(s, 2, 2), shelf = spotAt(s, 5, 1), radio = spotAt(s, 8, 2);
    std::map<std::string, std::vector<uint64_t>> heard;  // "NAME OP" -> steps
    size_t logSeen = 0;
    std::map<uint64_t, Look> atBed, atShelf, atRadio;
    auto first = [&](const std::string& key) { return heard.count(key) ? heard[key].front() : 0; };
    const auto result = s3d::headless::run(options, Main, [&](s3d::headless::FrameView& v) {
        const auto& log = s3d::detail::soundLogLines();
        for (; logSeen < log.size(); ++logSeen) {
            std::istringstream words(log[logSeen]);
            uint64_t at = 0;
            std::string name, op;
            if (words >> at >> name >> op) heard[name + " " + op].push_back(at);
        }
        const size_t days = heard.count("seDiary play") ? heard["seDiary play"].size() : 0;
        if (days < 2) atBed[v.step] = lookAt(v.frame, bed);
        const uint64_t push = first("seShelf voice"), smash = first("seRadio1 play");
        if (push && v.step >= push + 490 && v.step <= push + 500) atShelf[v.step] = lookAt(v.frame, shelf);
        if (smash && v.step >= smash + 30 && v.step <= smash + 45) atRadio[v.step] = lookAt(v.frame, radio);
        if (smash && v.step > smash + 45) v.input.close();
        if (v.step > 100 && v.step % 3 == 0 && days >= 1) v.input.click(aim[days - 1].x, aim[days - 1].y);
    });
    ASSERT_TRUE(result.ran) << result.error;
    ASSERT_EQ(heard["seDiary play"].size(), 2u);
    ASSERT_GT(first("seShelf voice"), heard["seDiary play"][0]);
    ASSERT_GT(first("seRadio1 play"), heard["seDiary play"][1]);

    // Frames a and b (b the first after the hand-over) look the same, with the child in both.
    auto same = [](std::map<uint64_t, Look>& looks, uint64_t b, const char* what) {
        ASSERT_TRUE(looks.count(b - 1) && looks.count(b)) << what;
        EXPECT_EQ(looks[b - 1].hash, looks[b].hash) << what << ": the child moves between steps " << b - 1
                                                    << " and " << b;
        EXPECT_GT(looks[b - 1].jumper, 20) << what << ": no child at step " << b - 1;
        EXPECT_GT(looks[b].jumper, 20) << what << ": no child at step " << b;
    };
    // Getting up: the walker shows from the frame after the routine's step 3 at t = 16.
    // The desk sound comes 221 frames of the routine after that step (38 standing, 121 for
    // the six cells to the desk, 1 turning, 39 pausing, 21 writing), the shot one step later.
    same(atBed, heard["seDiary play"][0] - 219, "getting up");
    // Going to bed: the bed's lying-down columns 3, 2, 1 and 0 follow column 4 every 16
    // frames; the hand-over is the first frame of column 4, which changes nothing.
    std::vector<uint64_t> changes;
    for (auto it = atBed.begin(); it != atBed.end(); ++it)
        if (it != atBed.begin() && std::prev(it)->second.hash != it->second.hash) changes.push_back(it->first);
    const std::set<uint64_t> changed(changes.begin(), changes.end());
    uint64_t intoBed = 0;
    for (uint64_t f : changes) {
        if (f < heard["seDiary play"][0] + 200 || changed.count(f - 1) || changed.count(f + 1)) continue;
        if (changed.count(f + 16) && changed.count(f + 32) && changed.count(f + 48)) {
            intoBed = f - 16;
            break;
        }
    }
    ASSERT_GT(intoBed, 0u) << "no lying down on the first evening";
    same(atBed, intoBed, "going to bed");
    // The shelf: the walker shows on (5, 1) from the frame after the push's T = 1, which
    // comes 493 frames after its first sound (T = 494).
    same(atShelf, first("seShelf voice") + 495, "the shelf's push");
    // The radio: the walker shows again after T = 1, 37 frames after "seRadio1" (T = 38).
    same(atRadio, first("seRadio1 play") + 39, "the broken radio");
}

INSTANTIATE_TEST_SUITE_P(Scales, HandOvers, testing::Values(3, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
