// The floor's geometry and its path-search states. The projection removes
// whole multiples of the grid size and truncates its sums, so that the
// sprites of the room land on exactly the pixels the layout expects.
#include "room/RoomGrid.hpp"

#include <cmath>

namespace {
int32_t nearest(double v) { return int32_t(std::round(v)); }  // halves away from zero
}  // namespace

// The scalar fields and axes are set before the loop because project() reads size, the origin and
// axes. Tile positions also take in the window centre as it is now, so a later window resize
// leaves them unchanged.
RoomGrid::RoomGrid(double angle, int32_t unit, int32_t originY_) : originY(originY_) {
    size = 9;
    originX = 0;
    depthLow = 10;
    depthHigh = 999;
    dirCount = 4;
    axisCount = 2;
    maxDist = 0;
    tiles.assign(size_t(size), std::vector<GridTile>(size_t(size)));
    dirs = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const double t = unit * 0.33333333333333;
    // With angle 0 and unit 30, t is about 10, giving a0 = (0, 10) and a1 = (-30, 0).
    axes = {{nearest(unit * s), nearest(c * t)}, {nearest(-(c * unit)), nearest(s * t)}};
    const auto [a0x, a0y] = axes[0];
    const auto [a1x, a1y] = axes[1];
    for (int32_t i = 0; i < size; ++i) {
        for (int32_t j = 0; j < size; ++j) {
            const s3d::Vec2 p = project(i, j);
            GridTile& tile = tiles[size_t(i)][size_t(j)];
            tile.x = int32_t(p.x);
            tile.y = int32_t(p.y);
            const double x = tile.x, y = tile.y;
            // Corners sit at the centre plus or minus a0 and a1; as project() steps by a0 - a1 and
            // a0 + a1, neighbouring tiles share an edge.
            tile.shape = s3d::Polygon({{x + a0x, y + a0y}, {x + a1x, y + a1y}, {x - a0x, y - a0y}, {x - a1x, y - a1y}});
        }
    }
    pixelScale = 1;
}

s3d::Vec2 RoomGrid::project(double gx, double gy) const {
    auto wrap = [this](double g) {
        const int32_t f = int32_t(std::floor(g));
        const int32_t r = f % size;
        // The fraction survives: 9.5 becomes 0.5, while -0.5 stays negative. Exactly 9 becomes 0,
        // so the far edge must be asked for as slightly less than size.
        return g - double(f - r);
    };
    const double x = wrap(gx), y = wrap(gy);
    const int32_t h = size / 2;
    const s3d::Point c = s3d::windowCenter();
    const auto [a0x, a0y] = axes[0];
    const auto [a1x, a1y] = axes[1];
    // Tile (4, 4) lands on the window centre plus origin; with the axes (0, 10) and (-30, 0), tile
    // (5, 4) lies 30 right and 10 down.
    const double X = double(a0x - a1x) * (x - h) + double(originX + c.x) + double(a0x + a1x) * (y - h);
    const double Y = double(a0y - a1y) * (x - h) + double(originY + c.y) + double(a0y + a1y) * (y - h);
    return s3d::Vec2{double(int32_t(X)), double(int32_t(Y))};
}

// Needed before a search, since new tiles start at 0, which reads as a distance. It also erases
// blocks, so call it before blockAround().
void RoomGrid::clearStates() {
    for (auto& column : tiles)
        for (GridTile& tile : column) tile.state = -1;
}

void RoomGrid::blockAround(double x, double y) {
    // For x = 2.5, y = 3 this gives columns 2 and 3 and row 3 twice, so two tiles are blocked.
    const int32_t lx = int32_t(std::floor(x)) % size, hx = int32_t(std::ceil(x)) % size;
    const int32_t ly = int32_t(std::floor(y)) % size, hy = int32_t(std::ceil(y)) % size;
    const int32_t cells[4][2] = {{lx, ly}, {hx, hy}, {hx, ly}, {lx, hy}};
    for (const auto& cell : cells) {
        // The remainder of a negative number stays negative, and would index outside tiles.
        if (cell[0] < 0 || cell[1] < 0) continue;  // positions outside the room block nothing
        tiles[size_t(cell[0])][size_t(cell[1])].state = -2;
    }
}
