// Path search time over the largest land a player can own: the 40 x 40-tile
// town and 175 explored zones of 20 x 20 tiles on the shipped grid of 40 x 80
// terrain cells, all grass. Three searches as a walker without a road bonus
// asks for them (blocked step cost 50, road factor 1, no pheromones, so every
// iteration searches the same):
//   Far      across the whole land, corner to corner;
//   Blocked  to a goal walled in, so the search visits all the land and fails;
//   Partial  to grass off the land, accepting the closest block reached.
// Each case reports the route's tiles and the blocks the search reached. The
// searches must stay well inside the finder's 99 ms budget.
//
//   ./game_map_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/core/framework/GameClock.h"
#include "game/map/MapPathFinder.h"
#include "game/map/MapZones.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TerrainGrid.h"
#include "game/map/format/TileMapFile.h"

namespace {

constexpr std::uint32_t kBlockingMask = 0xF0;
constexpr int kZones = 175;

struct Land {
    Land() {
        game::TileMapData map;
        map.width = 40;
        map.height = 80;
        map.cells.assign(40 * 80, 0x0000);
        map.flips.assign(40 * 80, 0);
        std::vector<std::uint8_t> bytes;
        game::WriteTileMap(map, bytes);
        const std::vector<std::uint8_t> masks[2];
        loaded = ground.Load(bytes, masks, 40, 40);
        // Every zone wholly on the grid, nearest the town first, but the town's own.
        std::vector<std::pair<int, int>> zones;
        for (int column = -400; column < 400; column += game::kZoneTiles) {
            for (int row = -400; row < 400; row += game::kZoneTiles) {
                const bool town = column >= 0 && column < 40 && row >= 0 && row < 40;
                bool inside = true;
                for (int c : {column, column + 19}) {
                    for (int r : {row, row + 19}) {
                        const auto cell = game::CGroundMap::TileToCell(c, r);
                        inside = inside && ground.CellIndex(cell.x, cell.y) >= 0;
                    }
                }
                if (inside && !town) zones.emplace_back(column, row);
            }
        }
        std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first - 10) + std::abs(a.second - 10) <
                   std::abs(b.first - 10) + std::abs(b.second - 10);
        });
        if (zones.size() < static_cast<std::size_t>(kZones)) loaded = false;
        zones.resize(std::min(zones.size(), static_cast<std::size_t>(kZones)));
        for (const auto& [column, row] : zones) {
            ground.ApplyExpansion(column, row, game::kZoneTiles, game::kZoneTiles);
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column + 19);
        }
        grid.SetGroundMap(&ground);
        // Far corners: the owned tiles furthest left and right.
        for (int row = -400; row < 400 && !foundLeft; ++row) {
            if (ground.GetLandLevelAt(minColumn, row) != 0) {
                left = {minColumn, row};
                foundLeft = true;
            }
        }
        for (int row = 400; row > -400 && !foundRight; --row) {
            if (ground.GetLandLevelAt(maxColumn, row) != 0) {
                right = {maxColumn, row};
                foundRight = true;
            }
        }
    }

    game::CGroundMap ground;
    game::COccupancyGrid grid{40, 40, 0, game::COccupancyGrid::kOutside};
    bool loaded = false;
    int minColumn = 0;
    int maxColumn = 0;
    std::pair<int, int> left;
    std::pair<int, int> right;
    bool foundLeft = false;
    bool foundRight = false;
};

Land& TheLand() {
    static Land land;
    return land;
}

void Search(benchmark::State& state, int goalColumn, int goalRow, bool partial) {
    Land& land = TheLand();
    if (!land.loaded || !land.foundLeft || !land.foundRight) {
        state.SkipWithError("the land could not be built");
        return;
    }
    game::CMapPathFinder finder(&land.grid, game::NullGameClock());
    finder.SetGameSecondsClock([] { return std::int64_t{1000}; });
    std::vector<game::MapPosition> route;
    bool found = false;
    for (auto _ : state) {
        found = finder.FindPath(land.left.first, land.left.second, goalColumn, goalRow, kBlockingMask, route,
                                partial, false, 50.0f, game::COccupancyGrid::kRoad, 0.5f, false, false);
        benchmark::DoNotOptimize(route.data());
    }
    state.counters["found"] = found ? 1 : 0;
    state.counters["route_tiles"] = static_cast<double>(route.size());
    state.counters["blocks_reached"] = static_cast<double>(finder.GetNodeCount());
}

void BM_FarRoute(benchmark::State& state) {
    Search(state, TheLand().right.first, TheLand().right.second, false);
}

void BM_BlockedGoal(benchmark::State& state) {
    Land& land = TheLand();
    // A wall around the goal's block, two tiles thick.
    const int gc = 2 * (land.right.first / 2);
    const int gr = 2 * (land.right.second / 2);
    land.grid.MarkArea(gc - 2, gr - 2, 6, 6, game::COccupancyGrid::kBlocksWalking);
    land.grid.UnmarkArea(gc, gr, 2, 2, game::COccupancyGrid::kBlocksWalking);
    Search(state, gc, gr, false);
    land.grid.UnmarkArea(gc - 2, gr - 2, 6, 6, game::COccupancyGrid::kBlocksWalking);
}

void BM_PartialRoute(benchmark::State& state) {
    // Grass of the same island past the land's right end: never reached, so
    // the closest block answers.
    Land& land = TheLand();
    int column = land.right.first + 1;
    const int row = land.right.second;
    while (column < 400 && land.ground.GetIslandAt(column, row) > 0 &&
           land.ground.GetLandLevelAt(column, row) != 0) {
        ++column;
    }
    if (land.ground.GetIslandAt(column, row) <= 0) {
        state.SkipWithError("no grass past the land");
        return;
    }
    Search(state, column, row, true);
}

BENCHMARK(BM_FarRoute)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockedGoal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialRoute)->Unit(benchmark::kMillisecond);

}  // namespace
