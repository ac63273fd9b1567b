// The room model against its worked examples: the projection at both
// window scales, depth rows, blocking, hit boxes, the path search and the
// timing of a walk, plus one sprite drawn into the framebuffer.
#include "kit/internal.hpp"
#include "kit/s3d.hpp"
#include "room/IdList.hpp"
#include "room/RoomGrid.hpp"
#include "room/RoomObject.hpp"
#include "room/Walker.hpp"

#include <gtest/gtest.h>

namespace {

// The game's grid at a window scale: unit 11 s, originY int(0.62 cy).
RoomGrid gameGrid(int32_t s) {
    s3d::setWindowSize(240 * s, 192 * s);
    RoomGrid g(0.0, 11 * s, int32_t(0.62 * (96 * s)));
    g.pixelScale = s;
    return g;
}

struct ProjectionCase {
    int32_t scale;
    double gx, gy;
    double x, y;
};

TEST(RoomGrid, ProjectionTable) {
    const ProjectionCase cases[] = {
        {3, 0, 0, 360, 378}, {3, 8, 0, 624, 466},     {3, 0, 8, 96, 466},    {3, 4, 4, 360, 466},
        {3, 8, 8, 360, 554}, {3, 4.5, 4.5, 360, 477}, {3, 2.5, 3, 343, 438}, {3, 9, 9, 360, 378},
        {3, 8.9999, 8.9999, 360, 575}, {3, -0.5, 0, 343, 372}, {3, -9.5, 0, 343, 372}, {3, 9.25, 0, 368, 380},
        {2, 0, 0, 240, 255}, {2, 4, 4, 240, 311},     {2, 8, 8, 240, 367},
    };
    for (const auto& c : cases) {
        RoomGrid g = gameGrid(c.scale);
        const s3d::Vec2 p = g.project(c.gx, c.gy);
        EXPECT_EQ(p.x, c.x) << c.scale << ": " << c.gx << "," << c.gy;
        EXPECT_EQ(p.y, c.y) << c.scale << ": " << c.gx << "," << c.gy;
    }
}

TEST(RoomGrid, AxesAndTiles) {
    RoomGrid g3 = gameGrid(3);
    EXPECT_EQ(g3.axes[0], std::make_pair(0, 11));
    EXPECT_EQ(g3.axes[1], std::make_pair(-33, 0));
    RoomGrid g2 = gameGrid(2);
    EXPECT_EQ(g2.axes[0], std::make_pair(0, 7));
    EXPECT_EQ(g2.axes[1], std::make_pair(-22, 0));
    // Tile (4, 4) at scale 3: centre and the diamond's bottom, left, top, right corners.
    const GridTile& t = g3.tiles[4][4];
    EXPECT_EQ(t.x, 360);
    EXPECT_EQ(t.y, 466);
    ASSERT_EQ(t.shape.points().size(), 4u);
    EXPECT_EQ(t.shape.points()[0], (s3d::Vec2{360, 477}));
    EXPECT_EQ(t.shape.points()[1], (s3d::Vec2{327, 466}));
    EXPECT_EQ(t.shape.points()[2], (s3d::Vec2{360, 455}));
    EXPECT_EQ(t.shape.points()[3], (s3d::Vec2{393, 466}));
    for (auto& col : g3.tiles)
        for (auto& tile : col) EXPECT_EQ(tile.state, 0);
}

TEST(RoomGrid, BlockAroundAndCopies) {
    struct Case { double x, y; std::vector<std::pair<int, int>> blocked; };
    const Case cases[] = {
        {2, 3, {{2, 3}}},
        {2.5, 3, {{2, 3}, {3, 3}}},
        {8.5, 8.5, {{8, 8}, {0, 0}, {0, 8}, {8, 0}}},
        {-0.5, 3, {{0, 3}}},  // the negative floor names no tile and is skipped
    };
    for (const auto& c : cases) {
        RoomGrid g = gameGrid(3);
        g.clearStates();
        g.blockAround(c.x, c.y);
        int blockedCount = 0;
        for (auto& col : g.tiles)
            for (auto& tile : col) blockedCount += tile.state == -2;
        EXPECT_EQ(blockedCount, int(c.blocked.size()));
        for (auto [i, j] : c.blocked) EXPECT_EQ(g.tiles[size_t(i)][size_t(j)].state, -2) << i << "," << j;
    }
    RoomGrid a = gameGrid(3);
    a.clearStates();
    a.blockAround(1, 1);
    RoomGrid b = a;
    EXPECT_EQ(b.tiles[1][1].state, -2);
    b.tiles[1][1].state = -1;
    EXPECT_EQ(a.tiles[1][1].state, -2);
    EXPECT_EQ(&a.tiles[1][1].shape.points(), &b.tiles[1][1].shape.points());  // polygons shared
}

TEST(RoomObject, DepthBoundsAndCells) {
    RoomGrid g3 = gameGrid(3);
    RoomObject o;
    const std::tuple<double, double, int> depth3[] = {{0, 0, 10}, {4, 4, 451}, {8, 8, 893}};
    for (auto [x, y, d] : depth3) {
        o.gx = x; o.gy = y;
        o.updateDepth(g3);
        EXPECT_EQ(o.depth, d);
    }
    o.gx = 4; o.gy = 4;
    EXPECT_EQ(o.bounds(g3), (s3d::Rect{338, 381, 42, 87}));
    o.z = -0.9;
    EXPECT_EQ(o.bounds(g3), (s3d::Rect{338, 380, 42, 87}));  // z untruncated moves the box
    o.z = 0;
    RoomGrid g2 = gameGrid(2);
    EXPECT_EQ(o.bounds(g2), (s3d::Rect{225, 254, 28, 58}));
    const std::tuple<double, double, int> depth2[] = {{4, 4, 453}, {8, 8, 896}};
    for (auto [x, y, d] : depth2) {
        o.gx = x; o.gy = y;
        o.updateDepth(g2);
        EXPECT_EQ(o.depth, d);
    }
    o.gx = 2.5; o.gy = -0.5;
    o.roundCell();
    EXPECT_EQ(o.cellX, 3);
    EXPECT_EQ(o.cellY, -1);
}

// A freed grid at scale 3 with the walker's cell set from its position.
Walker walkerAt(double gx, double gy) {
    Walker w;
    w.gx = gx; w.gy = gy;
    w.roundCell();
    return w;
}

TEST(Walker, PathsPreferTheDirectionOrder) {
    RoomGrid g = gameGrid(3);
    g.clearStates();
    struct Case { double sx, sy; int tx, ty; std::vector<s3d::Point> cells; std::vector<int> dirs; };
    const Case cases[] = {
        {2, 2, 4, 4, {{3, 2}, {4, 2}, {4, 3}, {4, 4}}, {1, 1, 2, 2}},
        {4, 4, 2, 2, {{4, 3}, {4, 2}, {3, 2}, {2, 2}}, {0, 0, 3, 3}},
    };
    for (const auto& c : cases) {
        Walker w = walkerAt(c.sx, c.sy);
        w.findPath(g, 9, c.tx, c.ty);
        ASSERT_TRUE(w.isBusy());
        ASSERT_EQ(w.pathIndex, 4);
        for (int step = 0; step < 4; ++step) {
            EXPECT_EQ(w.path[size_t(3 - step)], c.cells[size_t(step)]) << step;
            EXPECT_EQ(w.pathDirs[size_t(3 - step)], c.dirs[size_t(step)]) << step;
        }
    }
}

TEST(Walker, WalkTimingFramesAndLanding) {
    RoomGrid g = gameGrid(3);
    g.clearStates();
    // Four steps at F = 20 take 81 updates; the row is set on a step's first
    // update, the leg frame on its 11th, column 0 on its last.
    Walker w = walkerAt(2, 2);
    w.findPath(g, 9, 4, 4);
    int updates = 0;
    std::vector<int> legFrames;
    while (w.isBusy()) {
        w.update();
        ++updates;
        if (updates == 1) { EXPECT_EQ(w.srcY, 1 * 73); }
        if (w.srcX != 0) legFrames.push_back(updates);
        if (w.isBusy()) { EXPECT_FALSE(w.snap); }
        ASSERT_LT(updates, 1000);
    }
    EXPECT_EQ(updates, 81);
    EXPECT_TRUE(w.snap);
    EXPECT_EQ(w.gx, 4.0);
    EXPECT_EQ(w.gy, 4.0);
    ASSERT_FALSE(legFrames.empty());
    EXPECT_EQ(legFrames.front(), 11);

    // One step: F + 1 updates; leg frames alternate across walks.
    Walker a = walkerAt(2, 2);
    const bool before = a.stepToggle;
    a.findPath(g, 9, 3, 2);
    int n = 0;
    int legSeen = 0;
    while (a.isBusy()) { a.update(); ++n; if (n == 11) legSeen = a.srcX; }
    EXPECT_EQ(n, 21);
    EXPECT_EQ(legSeen, (before ? 2 : 1) * 33);
    a.findPath(g, 9, 2, 2);
    n = 0;
    while (a.isBusy()) { a.update(); ++n; if (n == 11) legSeen = a.srcX; }
    EXPECT_EQ(legSeen, (before ? 1 : 2) * 33);
}

TEST(Walker, NoWalkCases) {
    RoomGrid fresh = gameGrid(3);
    Walker w = walkerAt(2, 2);
    w.findPath(fresh, 9, 4, 4);  // states 0 everywhere: nothing is free
    EXPECT_FALSE(w.isBusy());

    RoomGrid g = gameGrid(3);
    g.clearStates();
    RoomGrid searched = w.findPath(g, 9, 2, 2);  // already there
    EXPECT_FALSE(w.isBusy());
    EXPECT_EQ(searched.tiles[2][2].state, 0);
    EXPECT_EQ(searched.tiles[3][2].state, 1);
    EXPECT_EQ(g.tiles[3][2].state, -1);  // caller's grid untouched

    // A target enclosed by blocked tiles.
    g.blockAround(5, 6); g.blockAround(6, 5); g.blockAround(7, 6); g.blockAround(6, 7);
    RoomGrid r = w.findPath(g, 9, 6, 6);
    EXPECT_FALSE(w.isBusy());
    EXPECT_EQ(r.tiles[0][0].state, -1);
    EXPECT_EQ(r.tiles[6][6].state, 0);

    // Targets and walkers outside the grid start nothing and write no tile.
    RoomGrid clear = gameGrid(3);
    clear.clearStates();
    Walker outside = walkerAt(-1, 2);
    outside.findPath(clear, 9, 4, 4);
    EXPECT_FALSE(outside.isBusy());
    Walker inside = walkerAt(2, 2);
    RoomGrid unsearched = inside.findPath(clear, 9, -1, 4);
    EXPECT_FALSE(inside.isBusy());
    EXPECT_EQ(unsearched.tiles[0][4].state, -1);
    inside.findPath(clear, 10, 4, 4);
    EXPECT_FALSE(inside.isBusy());
}

TEST(Walker, OnlyAWalkMoves) {
    // Another action only runs its counter down; the walker stays where it is.
    Walker w = walkerAt(2, 2);
    w.action = u"wait";
    w.counter = 2;
    w.pathIndex = 1;
    w.path[0] = {3, 2};
    w.path[1] = {2, 2};
    for (int i = 0; i < 3; ++i) w.update();
    EXPECT_FALSE(w.isBusy());
    EXPECT_EQ(w.gx, 2.0);
    EXPECT_EQ(w.srcX, 0);
    EXPECT_EQ(w.pathIndex, 1);
}

TEST(Walker, OffsetStartKeepsOffsetAndLandsExactly) {
    RoomGrid g = gameGrid(3);
    g.clearStates();
    Walker w = walkerAt(2.4, 2);
    EXPECT_EQ(w.cellX, 2);
    w.findPath(g, 9, 4, 2);
    double maxOffset = 0;
    for (int i = 0; i < 20; ++i) { w.update(); }
    maxOffset = w.gx - 3.0;  // after one whole step
    EXPECT_NEAR(maxOffset, 0.4, 1e-9);
    while (w.isBusy()) w.update();
    EXPECT_EQ(w.gx, 4.0);
}

TEST(RoomObject, DrawSnapsCentresOnPixels) {
    RoomGrid g = gameGrid(3);
    // A 4 x 4 sheet of opaque red: drawn as a 4x4 cell (already even) at scale 3.
    s3d::Image img(4, 4, s3d::Color(255, 0, 0, 255));
    s3d::Texture sheet(img);
    RoomObject o;
    o.visible = true;
    o.srcW = 4; o.srcH = 4;
    // Grid position whose projection sums are (361.5, 467.5), truncated to (361, 467).
    o.gx = 4.0 + (1.5 / 33 + 1.5 / 11) / 2;
    o.gy = 4.0 + (1.5 / 11 - 1.5 / 33) / 2;
    const s3d::Vec2 p = g.project(o.gx, o.gy);
    ASSERT_EQ(p.x, 361);
    ASSERT_EQ(p.y, 467);
    auto drawnLeftTop = [&]() {
        s3d::Image& fb = s3d::detail::framebuffer();
        fb.fill(s3d::Color(0, 0, 0, 255));
        const s3d::Sampler before = s3d::getSampler();
        o.draw(g, sheet);
        EXPECT_EQ(s3d::getSampler(), before);
        for (int y = 0; y < fb.height(); ++y)
            for (int x = 0; x < fb.width(); ++x)
                if (fb.at(x, y).r == 255) return s3d::Point{x, y};
        return s3d::Point{-1, -1};
    };
    o.snap = true;
    EXPECT_EQ(drawnLeftTop(), (s3d::Point{360 - 6, 465 - 6}));  // centred at (360, 465)
    o.snap = false;
    EXPECT_EQ(drawnLeftTop(), (s3d::Point{361 - 6, 467 - 6}));
    o.z = -0.9;  // cut to 0 before it is added: the sprite does not move
    EXPECT_EQ(drawnLeftTop(), (s3d::Point{361 - 6, 467 - 6}));
    o.z = -1.9;
    EXPECT_EQ(drawnLeftTop(), (s3d::Point{361 - 6, 466 - 6}));
    o.z = 0;
    o.visible = false;
    EXPECT_EQ(drawnLeftTop(), (s3d::Point{-1, -1}));

    // A 33 x 73 cell drops its odd pixels: 32 x 72, drawn 96 x 216 around the point.
    s3d::Image cell(34, 74, s3d::Color(0, 0, 255, 255));
    for (int y = 0; y < 73; ++y)
        for (int x = 0; x < 33; ++x) cell.at(x, y) = s3d::Color(255, 0, 0, 255);
    s3d::Texture tall(cell);
    RoomObject f;
    f.visible = true;
    f.gx = 4; f.gy = 4;  // (360, 466), snapped to (360, 465)
    s3d::Image& fb = s3d::detail::framebuffer();
    fb.fill(s3d::Color(0, 0, 0, 255));
    f.draw(g, tall);
    int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1, blue = 0;
    for (int y = 0; y < fb.height(); ++y)
        for (int x = 0; x < fb.width(); ++x) {
            const s3d::Color c = fb.at(x, y);
            blue += c.b > 0;
            if (c.r == 255) { x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y); }
        }
    EXPECT_EQ(blue, 0);
    EXPECT_EQ((s3d::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1}), (s3d::Rect{360 - 48, 465 - 108, 96, 216}));
}

TEST(IdList, Operations) {
    IdList a;
    EXPECT_EQ(a.countOf(0), 40);
    for (int id : {1, 3, 4, 5, 6, 7}) EXPECT_TRUE(a.add(id));
    a.slots[1] = 0;  // the chosen shelf
    a.sortIds();
    EXPECT_EQ(std::vector<int32_t>(a.slots.begin(), a.slots.begin() + 6), (std::vector<int32_t>{1, 4, 5, 6, 7, 0}));
    EXPECT_EQ(a.count, 5);

    IdList b;
    b.slots[0] = 7; b.slots[1] = 0; b.slots[2] = 2; b.slots[3] = 7; b.count = 4;
    b.sortIds();
    EXPECT_EQ(std::vector<int32_t>(b.slots.begin(), b.slots.begin() + 4), (std::vector<int32_t>{2, 7, 7, 0}));
    EXPECT_EQ(b.count, 3);

    IdList flags;  // written directly, count 0: emptied by sorting
    flags.slots[0] = 1; flags.slots[3] = 2;
    flags.sortIds();
    EXPECT_EQ(flags.countOf(0), 40);

    IdList full;
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(full.add(i + 1));
    EXPECT_FALSE(full.add(41));
    full.clear();
    EXPECT_EQ(full.count, 0);
    EXPECT_EQ(full.countOf(0), 40);
}

TEST(IdList, AddRefusesWithoutRoomOrId) {
    struct Case { int32_t count; int32_t id; bool added; };
    const Case cases[] = {
        {0, 5, true}, {39, 5, true},
        {40, 5, false}, {41, 5, false},  // full, or a count written past it
        {-1, 5, false}, {INT32_MIN, 5, false},  // a count written below 0
        {0, 0, false}, {0, -3, true},
    };
    for (const auto& c : cases) {
        IdList list;
        list.count = c.count;
        EXPECT_EQ(list.add(c.id), c.added) << c.count << " " << c.id;
        EXPECT_EQ(list.count, c.added ? c.count + 1 : c.count) << c.count << " " << c.id;
        EXPECT_EQ(list.countOf(0), c.added ? 39 : 40) << c.count << " " << c.id;
        if (c.added) {
            EXPECT_EQ(list.slots[size_t(c.count)], c.id);
        }
    }
}

}  // namespace
