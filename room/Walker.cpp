// Breadth-first distances from the target, then a path laid from the
// walker's end preferring the directions in their fixed order; the walk
// moves 1/F of a tile per update and lands exactly on the target.
#include "room/Walker.hpp"

#include <algorithm>
#include <cmath>

RoomGrid Walker::findPath(RoomGrid grid, int32_t n, int32_t tx, int32_t ty) {
    // A negative target or a search wider than the grid names no tile: nothing is searched.
    if (tx < 0 || ty < 0 || n < 1 || n > grid.size) return grid;
    grid.tiles[size_t(tx % grid.size)][size_t(ty % grid.size)].state = 0;
    grid.maxDist = 0;
    const int32_t passes = (n * n) / 2;
    for (int32_t d = 0; d < passes; ++d) {
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) {
                if (grid.tiles[size_t(i)][size_t(j)].state != d) continue;
                for (const auto& [dx, dy] : grid.dirs) {
                    const int32_t ni = i + dx, nj = j + dy;
                    if (ni < 0 || nj < 0 || ni >= n || nj >= n) continue;
                    GridTile& next = grid.tiles[size_t(ni)][size_t(nj)];
                    if (next.state == -1) {
                        next.state = d + 1;
                        grid.maxDist = std::max(grid.maxDist, d);
                    }
                }
            }
        }
    }
    // A walker outside the searched square cannot be reached: it stays idle.
    if (cellX < 0 || cellY < 0 || cellX >= n || cellY >= n) return grid;
    const int32_t m = grid.tiles[size_t(cellX)][size_t(cellY)].state;
    if (m <= 0) return grid;
    action = u"walk";
    pathIndex = m;
    path[size_t(m)] = s3d::Point{cellX, cellY};
    for (int32_t c = m; c >= 1; --c) {
        const s3d::Point at = path[size_t(c)];
        for (int32_t k = 0; k < grid.dirCount; ++k) {
            const int32_t ni = at.x + grid.dirs[size_t(k)].first, nj = at.y + grid.dirs[size_t(k)].second;
            if (ni < 0 || nj < 0 || ni >= n || nj >= n) continue;
            if (grid.tiles[size_t(ni)][size_t(nj)].state == c - 1) {
                path[size_t(c - 1)] = s3d::Point{ni, nj};
                pathDirs[size_t(c - 1)] = k;
                break;
            }
        }
    }
    return grid;
}

void Walker::update() {
    if (action == u"walk") {
        const double F = stepFrames;
        if (counter < 0) counter = 0;
        if (counter == 0) {
            pathIndex -= 1;
            if (pathIndex >= 0) {
                srcY = pathDirs[size_t(pathIndex)] * srcH;
                counter = F;
            }
        }
        if (counter == std::trunc(F / 2)) {
            srcX = (stepToggle ? 2 : 1) * srcW;
            stepToggle = !stepToggle;
        }
        if (counter == 1) srcX = 0;
        if (pathIndex >= 0) {
            gx += double(path[size_t(pathIndex)].x - path[size_t(pathIndex + 1)].x) / F;
            gy += double(path[size_t(pathIndex)].y - path[size_t(pathIndex + 1)].y) / F;
        } else {
            gx = path[0].x;
            gy = path[0].y;
        }
    }
    if (!action.empty()) {
        counter -= 1;
        if (counter < 0) action.clear();
    }
    cellX = int32_t(std::round(gx));
    cellY = int32_t(std::round(gy));
    snap = action.empty();
}
