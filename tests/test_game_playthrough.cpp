// The whole game played through Main on the real archive, as a player
// would: the title's "Start", clicks through every text, one object per day
// chosen by hovering and clicking its hit box, the ending, and back on the
// title "Hinweise" opened. Three roads at both window scales, each from a
// fresh save; every run leaves PNG shots of its key moments for a look.
#include "game/Game.hpp"
#include "game/Sounds.hpp"
#include "kit/headless.hpp"
#include "tests/support/Fixtures.hpp"
#include "tests/support/RoomLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fixtures::RoomLayout;

bool inside(const s3d::Rect& r, s3d::Point p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h; }

// A point of the object's box that no other object's box (the CD case shares
// the closet's), the calendar or the Log button covers; nearest the centre.
s3d::Point aimAt(const RoomLayout& l, int32_t id) {
    const s3d::Rect b = l.boxes[size_t(id)];
    const s3d::Point c{b.x + b.w / 2, b.y + b.h / 2};
    auto clear = [&](s3d::Point p) {
        if (inside(l.calendar, p) || inside(l.logButton, p)) return false;
        for (int32_t o = 1; o < 10; ++o)
            if (o != id && !(id == CdCase && o == Closet) && !(id == Closet && o == CdCase) &&
                inside(l.boxes[size_t(o)], p))
                return false;
        return true;
    };
    for (int32_t r = 0; r < b.w + b.h; ++r)
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx) {
                const s3d::Point p{c.x + dx, c.y + dy};
                if ((std::abs(dx) == r || std::abs(dy) == r) && inside(b, p) && clear(p)) return p;
            }
    ADD_FAILURE() << "no free point on object " << id;
    return c;
}

// One road: the object chosen on each day, and what it must lead to.
struct Road {
    const char* name;                 // test and shot folder name
    std::vector<int32_t> week;        // ObjectId chosen on day 0, 1, ...
    bool neighbourScene;              // the night of 29 December shows the neighbour
    const char16_t* endingMusic;      // the music of the ending
    bool credits;                     // the credits roll and the epilogue follow
    std::vector<int32_t> tips;        // the saved flags after the ending, from a fresh save
};

const Road kRoads[] = {
    {"TextBad", {TrashCan, Mirror, Closet, CdCase, Doll}, true, kBadEndMusic.path, false,
     {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {"MovieBad", {Radio, Backpack, Doll, Closet, Shelf, TrashCan}, false, kEndingMusic.path, false,
     {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    {"True", {Doll, Closet, Backpack, TrashCan, Shelf, Radio, Diary}, false, kEndingMusic.path, true,
     {1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// The player: reads the screen and the sounds, and clicks.
struct Player {
    enum class Phase { Title, Game, BackAtTitle, Tips, Done };
    const Road& road;
    const int32_t scale;
    const RoomLayout layout;
    const std::string shotDir;
    Phase phase = Phase::Title;
    size_t logSeen = 0;                         // sound log lines already read
    std::map<std::string, std::vector<uint64_t>> heard;  // "NAME OP" -> steps
    int32_t day = -1;                           // the day at the desk (one "seDiary" a day)
    std::vector<int32_t> chosenOn;              // days on which a choice was clicked
    uint64_t hoverStep = 0;                     // the step the cursor was put on the object
    uint64_t titleStep = 0;                     // first step of the title screen being looked at
    size_t titlePlays = 0;                      // title music starts heard before "Start"
    bool hinweiseShown = false;                 // "Hinweise" drawn in its row on that title
    std::set<std::string> shots;
    std::vector<long> brightness;

    Player(const Road& r, int32_t s, const std::string& dir)
        : road(r), scale(s), layout(fixtures::roomLayoutAt(s)), shotDir(dir) {}

    int W() const { return 240 * scale; }
    int H() const { return 192 * scale; }
    uint64_t first(const std::string& name, const std::string& op) const {
        auto it = heard.find(name + " " + op);
        return it == heard.end() ? 0 : it->second.front();
    }
    size_t count(const std::string& name, const std::string& op) const {
        auto it = heard.find(name + " " + op);
        return it == heard.end() ? 0 : it->second.size();
    }
    void shot(const std::string& label, const s3d::Image& f) {
        if (shots.insert(label).second) f.savePng(shotDir + "/" + label + ".png");
    }
    // Bright pixels in a rectangle: drawn text over the dark room or title.
    static int brightIn(const s3d::Image& f, s3d::Rect r) {
        int n = 0;
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, f.height()); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, f.width()); ++x) n += f.at(x, y).r > 70;
        return n;
    }
    // A title row as the menu lays it out: row i of three, with or without an unlocked tip.
    s3d::Rect menuRow(int i, bool tips) const {
        const int cx = W() / 2, cy = H() / 2;
        const double step = tips ? double(H() / 13) : double(H() / 10);
        const double f = tips ? i + 1.8 : (i / 2) + 1.6;
        return s3d::Rect{int(0.8 * cx), int(double(cy) + f * step), int(0.4 * cx), H() / 16};
    }
    static s3d::Point centre(s3d::Rect r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

    // Sound log lines are "STEP NAME OP VALUES".
    void listen() {
        const auto& log = s3d::detail::soundLogLines();
        for (; logSeen < log.size(); ++logSeen) {
            std::istringstream words(log[logSeen]);
            uint64_t at = 0;
            std::string name, op;
            if (words >> at >> name >> op) heard[name + " " + op].push_back(at);
        }
    }

    void operator()(s3d::headless::FrameView& v) {
        listen();
        {
            long sum = 0;
            for (int y = 0; y < v.frame.height(); y += 8)
                for (int x = 0; x < v.frame.width(); x += 8) sum += v.frame.at(x, y).r + v.frame.at(x, y).g;
            brightness.push_back(sum);  // a sample of the frame's red and green
        }
        const uint64_t step = v.step;
        const std::string title = s3d::toUtf8(kTitleMusic.path);
        switch (phase) {
        case Phase::Title: {
            if (count(title, "play") == 0) {
                if (step % 4 == 1) v.input.click(5, 5);  // past the splash
                return;
            }
            if (v.frame.width() != W()) {  // F4 on the title for the smaller window
                if (step % 10 == 0) v.input.pressKey(s3d::Key::F4);
                return;
            }
            if (titleStep == 0) titleStep = step;
            if (step == titleStep + 140) shot("title", v.frame);
            if (count("seChoseMenu", "play") > 0) {
                phase = Phase::Game;
                titlePlays = count(title, "play");
                return;
            }
            const s3d::Point start = centre(menuRow(0, false));
            if (step > titleStep + 140 && step % 4 == 0) v.input.click(start.x, start.y);
            return;
        }
        case Phase::Game: {
            const int32_t diaries = int32_t(count("seDiary", "play"));
            if (diaries - 1 != day) {
                day = diaries - 1;
                shot("day" + std::to_string(day) + "-desk", v.frame);
            }
            if (count(title, "play") > titlePlays) {
                phase = Phase::BackAtTitle;
                titleStep = step;
                return;
            }
            const std::string credits = s3d::toUtf8(kCreditsMusic.path);
            for (const auto& s : v.sounds)
                if (s3d::toUtf8(s.name) == credits && s.playing) {
                    if (step % 300 == 0) shot("credits-" + std::to_string(step), v.frame);
                    return;  // a click here would offer to skip the credits
                }
            moments(v);
            const int32_t d = std::max(day, 0);
            if (size_t(d) >= road.week.size()) return;  // a day past the road: fail below by its count
            const s3d::Point aim = aimAt(layout, road.week[size_t(d)]);
            // The Log label shows only while the player chooses.
            if (day >= 0 && brightIn(v.frame, layout.logButton) > 10 &&
                (chosenOn.empty() || chosenOn.back() != day)) {
                if (hoverStep == 0) {
                    v.input.moveTo(aim.x, aim.y);
                    hoverStep = step;
                } else if (step >= hoverStep + 2) {
                    shot("day" + std::to_string(day) + "-choice", v.frame);
                    v.input.click(aim.x, aim.y);
                    chosenOn.push_back(day);
                    hoverStep = 0;
                }
                return;
            }
            // The epilogue is read, a paragraph a while; everything else is clicked on at once.
            const bool reading = count(s3d::toUtf8(kCreditsMusic.path), "stop") > 0;
            if (step % (reading ? 90 : 3) == 0) v.input.click(aim.x, aim.y);
            return;
        }
        case Phase::BackAtTitle: {
            if (step == titleStep + 140) {
                shot("title-after", v.frame);
                hinweiseShown = brightIn(v.frame, menuRow(1, true)) > 20;
            }
            if (count(s3d::toUtf8(kTipsMusic.path), "play") > 0) { phase = Phase::Tips; titleStep = step; return; }
            if (step > titleStep + 140 && step % 4 == 0) v.input.click(centre(menuRow(1, true)).x, centre(menuRow(1, true)).y);
            return;
        }
        case Phase::Tips:
            if (step == titleStep + 150) {
                shot("tips", v.frame);
                phase = Phase::Done;
                v.input.close();
            }
            return;
        case Phase::Done:
            return;
        }
    }

    // Shots of the scenes between the days and the title.
    void moments(s3d::headless::FrameView& v) {
        const uint64_t n = first("seNeighbor", "play");
        if (n) {
            for (uint64_t k : {60, 200, 500, 900})
                if (v.step == n + k) shot("neighbour-" + std::to_string(k), v.frame);
        }
        for (const char16_t* music : {kBadEndMusic.path, kEndingMusic.path}) {
            const uint64_t e = first(s3d::toUtf8(music), "play");
            if (e)
                for (uint64_t k : {60, 200, 400, 800, 1600})
                    if (v.step == e + k) shot("ending-" + std::to_string(k), v.frame);
        }
        const uint64_t credits = count(s3d::toUtf8(kCreditsMusic.path), "stop");
        if (credits)
            for (uint64_t k : {200, 400, 800})
                if (v.step == first(s3d::toUtf8(kCreditsMusic.path), "stop") + k) shot("epilogue-" + std::to_string(k), v.frame);
        const uint64_t t = first("seGetTips", "voice");
        if (t) {
            const auto& all = heard["seGetTips voice"];
            for (size_t i = 0; i < all.size(); ++i)
                if (v.step == all[i] + 120) shot("tip" + std::to_string(i), v.frame);
        }
    }
};

struct Playthrough : testing::TestWithParam<std::tuple<int, int32_t>> {};

TEST_P(Playthrough, RoadEndsSavedAndBackOnTheTitle) {
    const Road& road = kRoads[std::get<0>(GetParam())];
    const int32_t scale = std::get<1>(GetParam());
    const std::string tag = std::string(road.name) + "-scale" + std::to_string(scale);
    const std::string shotDir = std::string(TOLVANE_BUILD_DIR) + "/playthrough/" + tag;
    std::filesystem::remove_all(shotDir);
    std::filesystem::create_directories(shotDir);

    s3d::headless::Options options;
    options.archiveFile = std::string(TOLVANE_BUILD_DIR) + "/Assets.s3a";
    options.dir = fixtures::scratchDir("playthrough-" + tag);  // a fresh save
    options.printMessages = false;
    options.closeAtFrame = 80000;  // a safety net only
    Player player(road, scale, shotDir);
    const auto result = s3d::headless::run(options, Main, [&](s3d::headless::FrameView& v) { player(v); });
    ASSERT_TRUE(result.ran) << result.error;
    {
        std::ofstream log(shotDir + "/sounds.txt");
        for (const std::string& line : result.soundLog) log << line << "\n";
    }

    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(player.phase, Player::Phase::Done) << "stuck at step " << result.frames;
    // One choice a day, every day of the road, and no day after it.
    std::vector<int32_t> days;
    for (size_t d = 0; d < road.week.size(); ++d) days.push_back(int32_t(d));
    EXPECT_EQ(player.chosenOn, days);
    EXPECT_EQ(player.day, int32_t(road.week.size()) - 1);
    // The events that make a sound show that each click hit the object meant for its day.
    const std::map<int32_t, std::string> eventSound{
        {Radio, "seRadio1 play"}, {Shelf, "seShelf voice"}, {TrashCan, "seTrashcan play"}, {Closet, "seCloset play"}};
    const std::vector<uint64_t>& desks = player.heard["seDiary play"];
    for (size_t d = 0; d < road.week.size() && d < desks.size(); ++d) {
        const uint64_t next = d + 1 < desks.size() ? desks[d + 1] : UINT64_MAX;
        for (const auto& [id, sound] : eventSound) {
            bool heardThatDay = false;
            for (uint64_t at : player.heard[sound]) heardThatDay |= at > desks[d] && at < next;
            EXPECT_EQ(heardThatDay, road.week[d] == id) << sound << " on day " << d;
        }
    }
    EXPECT_EQ(player.count("seNeighbor", "play"), road.neighbourScene ? 1u : 0u);
    EXPECT_GT(player.count(s3d::toUtf8(road.endingMusic), "play"), 0u);
    EXPECT_EQ(player.count(s3d::toUtf8(kCreditsMusic.path), "play"), road.credits ? 1u : 0u);
    EXPECT_EQ(player.count("seGetTips", "voice"), 2u);

    const std::string saved = fixtures::readFile(options.dir + "/Save/savedata.bin");
    ASSERT_EQ(saved.size(), 40u);
    std::vector<int32_t> flags(10);
    for (size_t i = 0; i < 10; ++i)
        for (int k = 0; k < 4; ++k) flags[i] |= int32_t(uint32_t(uint8_t(saved[4 * i + size_t(k)])) << (8 * k));
    EXPECT_EQ(flags, road.tips);
    EXPECT_TRUE(player.hinweiseShown);
    // No fade flashes: no single frame is much brighter or darker than both its neighbours.
    const std::vector<long>& b = player.brightness;
    const long range = *std::max_element(b.begin(), b.end()) - *std::min_element(b.begin(), b.end());
    for (size_t i = 1; i + 1 < b.size(); ++i) {
        const long up = b[i] - b[i - 1], down = b[i] - b[i + 1];
        EXPECT_FALSE((up > range / 12 && down > range / 12) || (up < -range / 12 && down < -range / 12))
            << "flash at step " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, Playthrough, testing::Combine(testing::Values(0, 1, 2), testing::Values(3, 2)),
                         [](const auto& info) {
                             return std::string(kRoads[std::get<0>(info.param)].name) + "Scale" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
