#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/core/framework/GameClock.h"
#include "game/map/GroundMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapPathFinder.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/PathWalker.h"
#include "game/map/tests/MapTestSupport.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::CMapPathFinder;
using game::COccupancyGrid;
using game::CPathWalker;
using game::MapPosition;

constexpr std::uint32_t kBlock = 0x40;
constexpr std::uint32_t kBlockingMask = 0xF0;
constexpr std::uint32_t kRoad = 0x100;

using Tiles = std::vector<std::pair<int, int>>;

// Owned land is a rectangle of tiles; tiles with column >= islandSplit are a
// second island; a chosen tile carries terrain type 1.
class Land : public game::IGroundMap {
public:
    int GetWidthInCells() const override { return 8; }
    int GetHeightInCells() const override { return 8; }
    int GetTileWidth() const override { return 52; }
    int GetTileHeight() const override { return 26; }
    bool IsAreaOnGround(const game::CVisualMapObject*, int, int, int, int) const override { return true; }
    int GetIslandAt(int column, int row) const override {
        if (column < 0 || row < 0 || column >= 40 || row >= 40) return -1;
        return column >= islandSplit ? 2 : 1;
    }
    int GetTileType(int column, int row) const override {
        return column == typeOneColumn && row == typeOneRow ? 1 : 0;
    }
    int GetLandLevelAt(int column, int row) const override {
        return column >= 0 && row >= 0 && column < columns && row < rows ? 1 : 0;
    }
    int columns = 20;
    int rows = 4;
    int islandSplit = 1000;
    int typeOneColumn = -100;
    int typeOneRow = -100;
};

struct PathFixture : ::testing::Test {
    PathFixture() {
        grid.SetGroundMap(&land);
        finder.SetGameSecondsClock([this] { return gameSeconds; });
    }
    bool Find(int c0, int r0, int c1, int r1, bool partial = false, bool allowBlocked = false,
              float roadFactor = 1.0f, bool pheromones = false) {
        return finder.FindPath(c0, r0, c1, r1, kBlockingMask, route, partial, allowBlocked, 50.0f, kRoad,
                               roadFactor, pheromones, false);
    }
    Tiles Taken() const {
        Tiles out;
        for (const MapPosition& p : route) out.emplace_back(p.column, p.row);
        return out;
    }
    Land land;
    COccupancyGrid grid{40, 40, 0, COccupancyGrid::kOutside};
    CMapPathFinder finder{&grid, game::NullGameClock()};
    std::int64_t gameSeconds = (std::int64_t{1} << 33) - 1;  // past 2^32, about to cross a multiple
    std::vector<MapPosition> route;
};

TEST_F(PathFixture, StraightRouteEndsOnTheExactGoalTile) {
    ASSERT_TRUE(Find(0, 0, 11, 1));
    EXPECT_EQ(Taken(), (Tiles{{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {11, 1}}));
}

TEST_F(PathFixture, DifferentIslandsOrOutsideTheGroundFailAtOnce) {
    land.islandSplit = 10;
    route.push_back({1, 1, 0});
    EXPECT_FALSE(Find(0, 0, 12, 0, true, true));
    EXPECT_TRUE(route.empty());
    EXPECT_EQ(finder.GetNodeCount(), 0u);
    // A goal off the terrain grid has no island.
    EXPECT_FALSE(Find(0, 0, -5, 0, true, true));
    EXPECT_EQ(finder.GetNodeCount(), 0u);
}

TEST_F(PathFixture, GoalInsideABuildingEndsBeforeIt) {
    grid.MarkArea(10, 0, 2, 2, kBlock);
    ASSERT_TRUE(Find(0, 0, 10, 0));
    EXPECT_EQ(Taken(), (Tiles{{2, 0}, {4, 0}, {6, 0}, {8, 0}}));
}

TEST_F(PathFixture, AWallIsCrossedOnlyWhenBlockedBlocksAreAllowed) {
    grid.MarkArea(6, 0, 2, 4, kBlock);  // blocks (3, 0) and (3, 1): the whole width
    EXPECT_FALSE(Find(0, 0, 18, 0));
    EXPECT_TRUE(route.empty());

    // A partial route ends at the free block that came closest.
    ASSERT_TRUE(Find(0, 0, 18, 0, true));
    EXPECT_EQ(Taken(), (Tiles{{2, 0}, {4, 0}}));

    ASSERT_TRUE(Find(0, 0, 18, 0, false, true));
    EXPECT_EQ(Taken(),
              (Tiles{{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {12, 0}, {14, 0}, {16, 0}, {18, 0}, {18, 0}}));
}

TEST_F(PathFixture, BlockedStepsCostTheBlockedStepCost) {
    // A short way through one blocked block (cost 50) against a detour over
    // free land around a wall with a single gap at the far side.
    land.rows = 40;
    grid.MarkArea(6, 0, 2, 36, kBlock);  // blocks (3, 0..17); (3, 18..19) open
    ASSERT_TRUE(Find(0, 0, 10, 0, false, true));
    // The detour (about 40 steps) is cheaper than 50: the route leaves row 0.
    bool detoured = false;
    for (const MapPosition& p : route) detoured = detoured || p.row >= 36;
    EXPECT_TRUE(detoured);

    grid.UnmarkArea(6, 0, 2, 36, kBlock);
    grid.MarkArea(6, 0, 2, 80, kBlock);  // no gap within the land: only through
    ASSERT_TRUE(Find(0, 0, 10, 0, false, true));
    EXPECT_EQ(Taken(), (Tiles{{2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}, {10, 0}}));
}

TEST_F(PathFixture, RoadsAreTakenWhenTheyAreCheaper) {
    grid.MarkArea(0, 2, 20, 2, kRoad);  // block row 1 is road
    ASSERT_TRUE(Find(0, 0, 18, 0));
    EXPECT_EQ(route.size(), 10u);
    for (std::size_t i = 0; i + 1 < route.size(); ++i) EXPECT_EQ(route[i].row, 0);

    // Road blocks cost the road factor: from the road, the route keeps to it
    // and leaves it only at the goal's column.
    ASSERT_TRUE(Find(0, 2, 18, 0, false, false, 0.5f));
    EXPECT_EQ(
        Taken(),
        (Tiles{
            {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}, {14, 2}, {16, 2}, {18, 2}, {18, 0}, {18, 0}}));
}

TEST_F(PathFixture, RouteTilesSnapToTheRoadCornerOfTheirBlock) {
    grid.MarkArea(0, 1, 20, 1, kRoad);  // tile row 1: the lower half of block row 0
    ASSERT_TRUE(Find(0, 0, 8, 1, false, false, 0.5f));
    EXPECT_EQ(Taken(), (Tiles{{2, 1}, {4, 1}, {6, 1}, {8, 1}, {8, 1}}));
}

TEST_F(PathFixture, TerrainTypeOneIsAvoidedUnlessSkipped) {
    land.rows = 2;  // a single row of blocks
    land.typeOneColumn = 6;
    land.typeOneRow = 0;
    EXPECT_FALSE(
        finder.FindPath(0, 0, 12, 0, kBlockingMask, route, false, true, 50.0f, kRoad, 1.0f, false, false));
    EXPECT_TRUE(
        finder.FindPath(0, 0, 12, 0, kBlockingMask, route, false, true, 50.0f, kRoad, 1.0f, false, true));
}

TEST_F(PathFixture, PheromonesFadeWithinTwoGameSeconds) {
    finder.AddPheromone({3, 4}, 2.0f);
    EXPECT_FLOAT_EQ(finder.GetPheromone({3, 4}), 2.0f);
    gameSeconds += 1;
    EXPECT_FLOAT_EQ(finder.GetPheromone({3, 4}), 1.0f);
    finder.AddPheromone({3, 4}, 1.0f);  // restamped with the faded strength added
    EXPECT_FLOAT_EQ(finder.GetPheromone({3, 4}), 2.0f);
    gameSeconds += 2;
    EXPECT_FLOAT_EQ(finder.GetPheromone({3, 4}), 0.0f);
    EXPECT_EQ(finder.GetPheromoneCount(), 0u);
    EXPECT_FLOAT_EQ(finder.GetPheromone({9, 9}), 0.0f);
}

TEST_F(PathFixture, RoutesLeaveATraceThatLaterSearchesStepAround) {
    ASSERT_TRUE(Find(0, 0, 18, 0, false, false, 1.0f, true));
    EXPECT_FLOAT_EQ(finder.GetPheromone({4, 0}), 1.0f);
    ASSERT_TRUE(Find(0, 0, 18, 0, false, false, 1.0f, true));
    EXPECT_FLOAT_EQ(finder.GetPheromone({4, 0}), 2.0f);
    // Without pheromones the trace is not renewed.
    gameSeconds += 1;
    ASSERT_TRUE(Find(0, 0, 4, 0));
    EXPECT_FLOAT_EQ(finder.GetPheromone({2, 0}), 1.0f);
    // A trace on the straight way makes the next search step around it.
    land.rows = 8;
    finder.AddPheromone({6, 0}, 5.0f);
    ASSERT_TRUE(Find(0, 0, 12, 0));
    EXPECT_NE(route[2].row, 0);
}

TEST_F(PathFixture, TheTimeBudgetEndsTheSearch) {
    std::uint64_t now = 0;
    finder.SetMillisecondClock([&now] { return now += 50; });  // the second check reads 100 ms
    EXPECT_FALSE(Find(0, 0, 18, 0));
    now = 0;
    ASSERT_TRUE(Find(0, 0, 18, 0, true));
    EXPECT_EQ(Taken(), (Tiles{{2, 0}}));
}

// The system's clock leaps 50 ms at each reading.
std::int64_t leapingNow = 0;
std::int64_t LeapingMillis() {
    return leapingNow += 50;
}

// A session's searches go as far as its own clock allows, not the machine's:
// a run on a virtual clock finds the same routes on a loaded machine.
TEST_F(PathFixture, TheTimeBudgetIsReadOnTheSystemsClock) {
    struct Restore {
        ~Restore() { kesto::SystemImpl::SetTimeSource(nullptr); }
    } restore;
    leapingNow = 0;
    kesto::SystemImpl::SetTimeSource(&LeapingMillis);
    EXPECT_FALSE(Find(0, 0, 18, 0));
    leapingNow = 0;
    ASSERT_TRUE(Find(0, 0, 18, 0, true));
    EXPECT_EQ(Taken(), (Tiles{{2, 0}}));
}

// Walking.

struct WalkFixture : PathFixture {
    game::CIsoRenderer renderer{40, 40, 52, 26};
    maptest::TestObject object{&renderer};
};

TEST_F(WalkFixture, TheLastStepSnapsOntoTheGoalAndArrivalIsReportedOnce) {
    CPathWalker walker(&object, 100.0f, &finder, 0x08, 0, 0, 1.0f);
    walker.SetRoute({{1, 0, 0}});
    int updates = 0;
    int answer = CPathWalker::kWalking;
    while (answer == CPathWalker::kWalking && updates < 10) {
        answer = walker.Update(100);  // 10 pixels a frame over about 29
        ++updates;
    }
    EXPECT_EQ(answer, CPathWalker::kArrived);
    EXPECT_EQ(updates, 3);  // the third frame starts within a step of the goal
    const auto goal = renderer.TileToIso(1, 0);
    EXPECT_FLOAT_EQ(object.GetPosition().x, goal.x);
    EXPECT_FLOAT_EQ(object.GetPosition().y, goal.y);
    EXPECT_EQ(walker.GetColumn(), 1);
    EXPECT_EQ(walker.GetRow(), 0);
    EXPECT_TRUE(grid.HasFlag(1, 0, 0x08));
    EXPECT_FALSE(grid.HasFlag(0, 0, 0x08));
    EXPECT_EQ(walker.Update(100), CPathWalker::kIdle);
}

TEST_F(WalkFixture, OffRoadSpeedDropsOnlyWithARoadFactor) {
    grid.SetFlags(2, 2, kRoad);
    CPathWalker plain(&object, 80.0f, &finder, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(plain.GetCurrentSpeed(), 80.0f);
    CPathWalker roads(&object, 80.0f, &finder, 0, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(roads.GetCurrentSpeed(), 60.0f);
    roads.SetTile(2, 2);
    EXPECT_FLOAT_EQ(roads.GetCurrentSpeed(), 80.0f);
    roads.SetSpeedFactor(0.5f);
    EXPECT_FLOAT_EQ(roads.GetCurrentSpeed(), 40.0f);
}

TEST_F(WalkFixture, FacingFollowsTheStepOrTheEndOfADiagonalRun) {
    struct Case {
        std::vector<MapPosition> route;
        int direction;
    };
    const Case cases[] = {
        {{{5, 4, 0}}, CPathWalker::kRowsDecreasing},
        {{{6, 5, 0}}, CPathWalker::kColumnsIncreasing},
        {{{5, 6, 0}}, CPathWalker::kRowsIncreasing},
        {{{4, 5, 0}}, CPathWalker::kColumnsDecreasing},
        {{{6, 4, 0}, {7, 3, 0}, {7, 2, 0}}, CPathWalker::kRowsDecreasing},
        {{{4, 6, 0}, {3, 7, 0}, {2, 7, 0}}, CPathWalker::kColumnsDecreasing},
        {{{6, 6, 0}, {7, 7, 0}}, CPathWalker::kRowsIncreasing},
        {{{4, 4, 0}, {3, 3, 0}}, CPathWalker::kRowsDecreasing},
    };
    for (const Case& c : cases) {
        CPathWalker walker(&object, 100.0f, &finder, 0, 5, 5, 1.0f);
        walker.SetRoute(c.route);
        EXPECT_EQ(walker.Update(1), CPathWalker::kWalking);
        EXPECT_EQ(walker.GetDirection(), c.direction) << c.route.front().column << "," << c.route.front().row;
    }
}

TEST_F(WalkFixture, AWalkerFindsItsWayAndWalksIt) {
    CPathWalker walker(&object, 200.0f, &finder, 0, 0, 0, 1.0f);
    ASSERT_TRUE(walker.FindPathTo(6, 1, false));
    EXPECT_EQ(walker.GetRoute().back().column, 6);
    int answer = CPathWalker::kWalking;
    for (int i = 0; i < 200 && answer == CPathWalker::kWalking; ++i) answer = walker.Update(33);
    EXPECT_EQ(answer, CPathWalker::kArrived);
    EXPECT_EQ(walker.GetColumn(), 6);
    EXPECT_EQ(walker.GetRow(), 1);
    EXPECT_FALSE(walker.FindPathTo(-50, 0, false));
    EXPECT_TRUE(walker.GetRoute().empty());
}

}  // namespace
