// The hex grid: its geometry, the slots and bridges of friends' islands and
// their order by level, the cell lookups and the screen-to-cell conversion of
// touches, and the two cloud bands.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/Session.h"
#include "game/map/MapCamera.h"
#include "game/map/WorldManager.h"
#include "game/world/HexGrid.h"
#include "game/world/WorldCloud.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CHexDrawableTile;
using game::CHexGrid;
using game::HexCell;
using kesto::core::Vector2f;

// Each call makes a new entry, so two friends with the same key and level are still different
// objects to the grid.
std::shared_ptr<CFriendCacheDataEntity> Friend(const std::string& key, int level) {
    auto entry = std::make_shared<CFriendCacheDataEntity>();
    entry->SetFriendId(key);
    entry->SetDisplayName("friend " + key);
    entry->SetLevel(level);
    return entry;
}

// The defaulted comparison lets whole vectors of placements be compared in a single check.
struct Placed {
    int islandId, column, row;
    bool operator==(const Placed&) const = default;
};

// The common start of these tests: 45 x 45 cells of 194 x 160 on a 960 x 640 screen, with no world
// behind it.
std::unique_ptr<CHexGrid> WorldMapGrid() {
    return std::make_unique<CHexGrid>(game::NullSession(), 45, 45, 194.0f, 160.0f, 960.0f, 640.0f);
}

TEST(HexGrid, GeometryFollowsTheSizeAndTheWorldState) {
    auto grid = WorldMapGrid();
    // The pixel size counts one column and one row more than the grid has: 46 x 194 = 8924 and 46
    // x 160 = 7360.
    EXPECT_EQ(grid->GetPixelSize(), Vector2f(8924.0f, 7360.0f));
    EXPECT_FLOAT_EQ(grid->GetColumnOffset(), 38.8f);
    EXPECT_EQ(grid->GetHalfColumns(), 22);
    // The row span is the rows plus half the columns, 45 + 22, with the half rounded down.
    EXPECT_EQ(grid->GetRowSpan(), 67);
    // The offsets are minus half the pixel size, which centres the grid on the origin.
    EXPECT_FLOAT_EQ(grid->offsetX, -4462.0f);
    EXPECT_FLOAT_EQ(grid->offsetY, -3680.0f);
    EXPECT_FLOAT_EQ(grid->zoomFactor, 1.0f);

    // Without a world nothing changes.
    grid->ResizeFromWorld();
    EXPECT_EQ(grid->GetColumns(), 45);

    // The grid gets no reference to this manager; that it exists is enough for ResizeFromWorld to
    // find it, so it must stay alive for the calls below.
    game::CWorldManager world;
    world.Load();  // no files: the built-in world of 28 x 28
    // The value 0 is set so that the reset to 1 during the resize can be seen.
    world.GetWorldState()->SetCurrentIsland(0);
    grid->ResizeFromWorld();
    // With 28 cells each way the extra one gives 29 x 194 = 5626 and 29 x 160 = 4640.
    EXPECT_EQ(grid->GetPixelSize(), Vector2f(5626.0f, 4640.0f));
    EXPECT_EQ(world.GetWorldState()->GetCurrentIsland(), 1);

    grid->GrowColumns(31);
    // Storing the size resets the current island as well, here from 7 to 1, so a caller that still
    // needs the old value must read it beforehand.
    world.GetWorldState()->SetCurrentIsland(7);
    grid->StoreSizeInWorld();
    EXPECT_EQ(world.GetWorldState()->GetWidth(), 31);
    EXPECT_EQ(world.GetWorldState()->GetHeight(), 28);
    EXPECT_EQ(world.GetWorldState()->GetCurrentIsland(), 1);

    // Wide screens draw the grid half as large again.
    CHexGrid wide(game::NullSession(), 45, 45, 194.0f, 160.0f, 2048.0f, 1536.0f);
    EXPECT_FLOAT_EQ(wide.zoomFactor, 1.5f);
}

TEST(HexGrid, FriendsTakeTheirSlotsWithTheirBridges) {
    auto grid = WorldMapGrid();
    // Levels falling in arrival order keep the arrival order.
    for (int i = 0; i < 6; ++i) grid->AddFriendIsland(Friend("sns:" + std::to_string(i), 60 - i));
    std::vector<Placed> islands;
    // Islands and their bridges share this list, so they are separated by id before the islands
    // are compared.
    for (const auto& tile : grid->GetFriendTiles()) {
        const Placed at{tile->GetIslandId(), tile->GetColumn(), tile->GetRow()};
        if (tile->GetIslandId() == CHexDrawableTile::kFriendIsland) {
            islands.push_back(at);
        } else {
            ASSERT_EQ(tile->GetIslandId(), CHexDrawableTile::kBridge);
            EXPECT_FALSE(tile->IsLabelEnabled());
        }
    }
    // Rows ascending for drawing.
    for (std::size_t i = 1; i < grid->GetFriendTiles().size(); ++i)
        EXPECT_LE(grid->GetFriendTiles()[i - 1]->GetRow(), grid->GetFriendTiles()[i]->GetRow());

    // The list is in row order and not in slot order: the sixth friend took slot (11, 12) and so
    // comes second, after the island of column 7 in the same row.
    const std::vector<Placed> expectedIslands = {{1, 7, 12}, {1, 11, 12}, {1, 9, 14},
                                                 {1, 7, 16}, {1, 9, 18},  {1, 7, 20}};
    EXPECT_EQ(islands, expectedIslands);
    // (7, 12) only a kind-1 bridge below; (7, 16) both; (7, 20) only the
    // kind-0 bridge above; both islands of column 9 both.
    struct Bridge {
        int column, row;
        bool present;
    };
    // A bridge lies one column left of its island, a row above or below it: the island at (7, 16)
    // has (6, 15) and (6, 17), while (7, 12) has only (6, 13).
    const Bridge table[] = {{6, 11, false}, {6, 13, true},  {6, 15, true},   {6, 17, true},
                            {6, 19, true},  {6, 21, false}, {8, 13, true},   {8, 15, true},
                            {8, 17, true},  {8, 19, true},  {10, 11, false}, {10, 13, true}};
    for (const Bridge& b : table) {
        const CHexDrawableTile* tile = grid->FindTile(b.column, b.row);
        EXPECT_EQ(tile != nullptr && tile->GetIslandId() == CHexDrawableTile::kBridge, b.present)
            << "bridge at (" << b.column << ", " << b.row << ")";
    }
    // Each tile's bob clock starts with its column.
    for (const auto& tile : grid->GetFriendTiles()) EXPECT_EQ(tile->GetBobClock(), tile->GetColumn() * 250);
}

TEST(HexGrid, TheSlotOrderRunsThreeThenTwoIslandsAColumn) {
    // Columns advance by two. Those with three islands use rows 12, 16 and 20, those with two use
    // rows 14 and 18, which staggers neighbours by half the spacing.
    const HexCell expected[] = {{7, 12},  {7, 16},  {7, 20},  {9, 14},  {9, 18}, {11, 12},
                                {11, 16}, {11, 20}, {13, 14}, {13, 18}, {15, 12}};
    HexCell slot = CHexGrid::kFirstFriendSlot;
    for (const HexCell& cell : expected) {
        EXPECT_EQ(slot, cell) << "slot (" << slot.column << ", " << slot.row << ")";
        // The next slot follows from the current one alone, so the whole order can be walked
        // without a grid.
        slot = CHexGrid::NextFriendSlot(slot);
    }

    auto grid = WorldMapGrid();
    // Three friends fill column 7, which moves the next slot to the first of the two in column 9.
    for (int i = 0; i < 3; ++i) grid->AddFriendIsland(Friend("k" + std::to_string(i), 3));
    EXPECT_EQ(grid->GetNextFriendSlot(), (HexCell{9, 14}));
    grid->AddFriendIsland(Friend("k3", 3));
    EXPECT_EQ(grid->GetNextFriendSlot(), (HexCell{9, 18}));
}

TEST(HexGrid, TheGridWidensWhenTheNextSlotNearsItsEdge) {
    // The camera goes first: it unlinks the grid when it goes.
    auto grid = WorldMapGrid();
    game::CMapCamera camera(960.0f, 640.0f);
    camera.AddDrawable(grid.get());
    // The size is set after the camera is linked, so the later growth must reach the camera by
    // itself.
    grid->SetSize(28, 28);
    // 24 islands fill the slots of columns 7 to 23 and (25, 14); the 25th,
    // at (25, 18), moves the next slot to (27, 12).
    for (int i = 0; i < 24; ++i) grid->AddFriendIsland(Friend("a" + std::to_string(100 + i), 1));
    EXPECT_EQ(grid->GetNextFriendSlot(), (HexCell{25, 18}));
    EXPECT_EQ(grid->GetColumns(), 28);
    grid->AddFriendIsland(Friend("b", 1));
    EXPECT_EQ(grid->GetNextFriendSlot(), (HexCell{27, 12}));
    EXPECT_EQ(grid->GetColumns(), 30);
    EXPECT_FLOAT_EQ(grid->GetPixelSize().x, 31.0f * 194.0f);
    // The camera may now scroll over the wider map: its bounds follow the
    // map size of 1.2 x the pixel size.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    camera.GetBounds(minX, minY, maxX, maxY);
    // A second camera is given the expected map size directly, so the test need not repeat how
    // bounds are worked out. The width is 6014 x 1.2 = 7216.8.
    game::CMapCamera reference(960.0f, 640.0f);
    reference.SetMapSize(grid->GetPixelSize() * 1.2f);
    float rMinX = 0, rMinY = 0, rMaxX = 0, rMaxY = 0;
    reference.GetBounds(rMinX, rMinY, rMaxX, rMaxY);
    EXPECT_FLOAT_EQ(maxX, rMaxX);
    EXPECT_FLOAT_EQ(minX, rMinX);
}

TEST(HexGrid, FriendsAreOrderedByLevelWhateverTheirArrival) {
    const int orders[][3] = {{5, 20, 12}, {12, 5, 20}, {20, 12, 5}};
    for (const auto& order : orders) {
        auto grid = WorldMapGrid();
        // In the first order, level 5 takes row 12, moves to 16 when 20 arrives and to 20 when 12
        // arrives. A tile's cell can therefore change with each friend added.
        for (int level : order) grid->AddFriendIsland(Friend("key" + std::to_string(level), level));
        std::vector<std::pair<int, int>> levelAtRow;
        for (const auto& tile : grid->GetFriendTiles()) {
            // Bridges have no friend entry and are skipped.
            if (tile->GetFriend() == nullptr) continue;
            EXPECT_EQ(tile->GetColumn(), 7);
            // The clock still matches the column after islands have changed places.
            EXPECT_EQ(tile->GetBobClock(), 7 * 250);
            levelAtRow.push_back({tile->GetRow(), tile->GetFriendLevel()});
        }
        const std::vector<std::pair<int, int>> expected = {{12, 20}, {16, 12}, {20, 5}};
        EXPECT_EQ(levelAtRow, expected) << "arrival " << order[0] << ", " << order[1] << ", " << order[2];
    }
}

TEST(HexGrid, AnIslandCoversItsCellAndTheOneBelow) {
    auto grid = WorldMapGrid();
    CHexDrawableTile* island = grid->AddSpecialIsland(413, 5, 18, 2);
    EXPECT_EQ(grid->FindTile(5, 18), island);
    EXPECT_EQ(grid->FindTile(5, 19), nullptr);
    // The lookup tries the cell itself first and then the one above, and goes no further: (5, 20)
    // finds nothing.
    EXPECT_EQ(grid->FindTileOrAbove(5, 19), island);
    EXPECT_EQ(grid->FindTileOrAbove(5, 20), nullptr);
    // A bridge in the cell below answers there instead.
    CHexDrawableTile* bridge = grid->AddBridge(*island, 1, 5, 19, 0);
    EXPECT_EQ(grid->FindTileOrAbove(5, 19), bridge);
    // Friends are searched first.
    auto entry = Friend("f", 4);
    grid->AddFriendIsland(entry);
    EXPECT_TRUE(grid->HasFriendIsland(entry.get()));
    // The entry is matched by its address, so an equal copy does not count as present.
    EXPECT_FALSE(grid->HasFriendIsland(Friend("f", 4).get()));
    // This island is placed on the first friend slot on purpose, to give the lookup two tiles in
    // one cell.
    grid->AddSpecialIsland(409, 7, 12, 7);
    EXPECT_EQ(grid->FindTile(7, 12)->GetIslandId(), CHexDrawableTile::kFriendIsland);

    grid->SelectTile(island);
    EXPECT_EQ(grid->GetSelectedTile(), island);
    // Selecting null leaves the selection as it is; in this test only ClearTiles removes it.
    grid->SelectTile(nullptr);
    EXPECT_EQ(grid->GetSelectedTile(), island);
    // After this call, tile pointers handed out earlier must not be relied on. The slot order
    // starts again from the first slot too.
    grid->ClearTiles();
    EXPECT_TRUE(grid->GetFriendTiles().empty());
    EXPECT_TRUE(grid->GetFixedTiles().empty());
    EXPECT_EQ(grid->GetSelectedTile(), nullptr);
    EXPECT_EQ(grid->GetNextFriendSlot(), CHexGrid::kFirstFriendSlot);
}

TEST(HexGrid, SortingTheFixedTilesOrdersThemByRow) {
    auto grid = WorldMapGrid();
    for (const auto& [column, row] :
         std::vector<std::pair<int, int>>{{3, 16}, {4, 17}, {4, 15}, {5, 18}, {1, 14}})
        grid->AddSpecialIsland(409, column, row, 7);
    // The rows were added as 16, 17, 15, 18, 14. The tests read the order only after this explicit
    // sort.
    grid->SortFixedTiles();
    std::vector<int> rows;
    for (const auto& tile : grid->GetFixedTiles()) rows.push_back(tile->GetRow());
    EXPECT_EQ(rows, (std::vector<int>{14, 15, 16, 17, 18}));
}

struct CellCase {
    // x and y are the touch in screen pixels; the origin is where the grid's corner lies on the
    // screen at the given zoom.
    float x, y, originX, originY, zoom;
    int column, row;
    bool valid;
};

TEST(HexGrid, ScreenPointsTurnIntoCells) {
    // In the sixth case, (110, 60) less the origin, divided by 0.5, is (620, 720). Taking off the
    // offset of 38.8 leaves 581.2, still column 2, where 620 alone would give 3. Column 2 is even,
    // so half a row of 80 comes off as well: 640 / 160 is row 4.
    const CellCase cases[] = {
        {10, 10, 0, 0, 1.0f, 0, 0, true},
        {250, 100, 0, 0, 1.0f, 1, 0, true},
        {250, 170, 0, 0, 1.0f, 1, 1, true},
        // Even columns sit half a row lower than odd ones.
        {450, 170, 0, 0, 1.0f, 2, 0, true},
        {450, 250, 0, 0, 1.0f, 2, 1, true},
        // The origin and the zoom move the grid under the finger.
        {110, 60, -200, -300, 0.5f, 2, 4, true},
        // Left of and above the grid: no cell.
        {-300, 100, 0, 0, 1.0f, -1, 0, false},
        {250, -200, 0, 0, 1.0f, 1, -1, false},
    };
    auto grid = WorldMapGrid();
    game::CMapCamera camera(0.0f, 0.0f);
    // The constructor had centred the grid; with zero offsets the origin depends on the camera
    // alone.
    grid->offsetX = grid->offsetY = 0.0f;
    camera.AddDrawable(grid.get());
    for (const CellCase& c : cases) {
        // Origin = zoom x (offset - position) at a zero-sized screen.
        camera.SetZoom(c.zoom);
        // The factor is held at 1 so that the grid's zoom equals the camera's.
        grid->zoomFactor = 1.0f;
        // For an origin of -200 at zoom 0.5 the position is 400, and 0.5 x (0 - 400) gives -200
        // again.
        camera.SetPosition(Vector2f(-c.originX / c.zoom, -c.originY / c.zoom));
        // This passes the camera's position and zoom on to the grid; without it, the conversion
        // would use the values of the previous case.
        camera.UpdateDrawables();
        ASSERT_FLOAT_EQ(grid->GetOriginX(), c.originX);
        ASSERT_FLOAT_EQ(grid->GetZoom(), c.zoom);
        HexCell cell;
        EXPECT_EQ(grid->ScreenToCell(Vector2f(c.x, c.y), cell), c.valid) << c.x << ", " << c.y;
        // The cell is written even when the result is false, so callers must test the result
        // before using it.
        EXPECT_EQ(cell, (HexCell{c.column, c.row}))
            << c.x << ", " << c.y << " gave " << cell.column << ", " << cell.row;
    }
}

TEST(HexGrid, EveryLoadMakesTheSameTwoCloudBands) {
    auto grid = WorldMapGrid();
    for (int load = 0; load < 2; ++load) {
        // Each load gets another seed, so the counts and depths checked below cannot hang on the
        // random numbers.
        kesto::core::RandomSeedWith(1234 + load);
        grid->Load();
        const auto& clouds = grid->GetClouds();
        // Far clouds come first in the list, so the length of that run is also the index of the
        // first near cloud.
        std::size_t far = 0;
        while (far < clouds.size() && clouds[far]->IsFar()) ++far;
        ASSERT_EQ(far, 42u) << "load " << load;
        ASSERT_EQ(clouds.size() - far, 22u) << "load " << load;
        EXPECT_NEAR(clouds[far - 1]->GetDepth(), 114810.0f, 10.0f);
        EXPECT_NEAR(clouds.back()->GetDepth(), 42.0f, 1.0f);
        for (std::size_t i = 0; i < clouds.size(); ++i) {
            const game::CWorldCloud& cloud = *clouds[i];
            // Depth falls within each band, deepest first. The first near cloud is left out, as it
            // starts a new sequence.
            if (i > 0 && i != far) {
                EXPECT_LT(cloud.GetDepth(), clouds[i - 1]->GetDepth());
            }
            EXPECT_GT(std::fabs(cloud.GetVelocity().x), game::CWorldCloud::kMinSpeed);
            const bool isFar = i < far;
            EXPECT_LE(std::fabs(cloud.GetVelocity().x), isFar ? 0.1f : 0.07f);
            if (isFar) {
                EXPECT_GE(cloud.GetFrame(), 1);
                EXPECT_LE(cloud.GetFrame(), 10);
            } else {
                EXPECT_TRUE(cloud.GetFrame() == 14 || cloud.GetFrame() == 15) << cloud.GetFrame();
            }
            // Each starts on the side it moves away from.
            EXPECT_EQ(cloud.GetVelocity().x > 0.0f, cloud.GetStart().x < cloud.GetWrap().x);
        }
        grid->Unload();
        EXPECT_TRUE(grid->GetClouds().empty());
        EXPECT_FALSE(grid->IsLoaded());
    }
}

TEST(HexGrid, ACloudWrapsBackAndShrinksWithDepth) {
    // Moving right from x = -500 with the wrap at 1500: every 2000 pixels it
    // starts again.
    game::CWorldCloud right(nullptr, 1, 2000.0f, Vector2f(-500.0f, 10.0f), Vector2f(0.1f, 0.0f),
                            Vector2f(1500.0f, 1000.0f));
    // 19990 x 0.1 = 1999 pixels, one short of the wrap.
    right.Update(19990);
    EXPECT_FLOAT_EQ(right.GetPosition().x, 1499.0f);
    right.Update(10);
    EXPECT_FLOAT_EQ(right.GetPosition().x, -500.0f);
    // 65000 more at 0.1 is 6500 pixels: three full runs of 2000 and 500 over, so -500 becomes 0. A
    // single long frame must wrap as often as needed.
    right.Update(20000 * 3 + 5000);
    EXPECT_NEAR(right.GetPosition().x, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(right.GetPosition().y, 10.0f);
    game::CWorldCloud left(nullptr, 1, 2000.0f, Vector2f(1500.0f, 0.0f), Vector2f(-0.1f, 0.0f),
                           Vector2f(-500.0f, 1000.0f));
    // The cloud travels 2000.1 pixels to the left; the 0.1 past the wrap is kept and counted from
    // the start, which gives 1499.9.
    left.Update(20001);
    EXPECT_NEAR(left.GetPosition().x, 1499.9f, 0.01f);
    // Too slow to move.
    game::CWorldCloud still(nullptr, 1, 2000.0f, Vector2f(3.0f, 4.0f), Vector2f(0.0004f, 0.0f),
                            Vector2f(5.0f, 5.0f));
    // At this speed the time would make 40 pixels, so staying put shows that the speed is treated
    // as none.
    still.Update(100000);
    EXPECT_EQ(still.GetPosition(), Vector2f(3.0f, 4.0f));

    // At zoom 1 a near cloud of depth 400 is too near to draw; at 0.5 it is
    // drawn at 200000 / 100400. Far clouds are four times larger.
    const game::CWorldCloud near400(nullptr, 14, 400.0f, Vector2f(), Vector2f(0.01f, 0.0f), Vector2f());
    // A scale of exactly 0 stands for not drawn.
    EXPECT_EQ(near400.GetScale(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(near400.GetScale(0.5f), 200000.0f / 100400.0f);
    const game::CWorldCloud far(nullptr, 1, 200000.0f, Vector2f(), Vector2f(0.01f, 0.0f), Vector2f());
    // This comes to exactly 1; without the factor of four it would be 0.25.
    EXPECT_FLOAT_EQ(far.GetScale(1.0f), 4.0f * 50000.0f / 200000.0f);
}

}  // namespace
