/*
 * Exercises a grid that keeps a word of flag bits for each tile of a fixed 1024 x 1024 range, from
 * -512 to 511 both ways. Bits are set and cleared on one tile, a rectangle or its border, and
 * queries read them back; tiles out of range answer with the constructor's last argument. Its
 * third argument fills the range, and only blocks with a tile that differs from the fill take up
 * storage. Placement checks also ask the ground map, which SetGroundMap must supply first.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/map/GroundMap.h"
#include "game/map/OccupancyGrid.h"

namespace {

using game::COccupancyGrid;

// Owned land: columns and rows from 0 to 9.
class Land : public game::IGroundMap {
public:
    int GetWidthInCells() const override { return 2; }
    int GetHeightInCells() const override { return 2; }
    int GetTileWidth() const override { return 52; }
    int GetTileHeight() const override { return 26; }
    bool IsAreaOnGround(const game::CVisualMapObject*, int column, int row, int columns,
                        int rows) const override {
        // The end is exclusive: a footprint two tiles wide fits at column 8 (8 + 2 = 10) but not
        // at 9.
        return column >= 0 && row >= 0 && column + columns <= 10 && row + rows <= 10;
    }
};

TEST(OccupancyGridTest, IndexCoversTheFixedRangeWhateverTheTownSize) {
    COccupancyGrid grid(20, 30, 0, 1);
    const struct {
        int column, row, index;
    } cases[] = {{-512, -512, 0}, {511, 511, 1048575}, {512, 0, -1},   {0, -513, -1},
                 {-513, 0, -1},   {0, 512, -1},        {0, 0, 524800}, {-512, -511, 1024}};
    // The index runs row by row, (row + 512) x 1024 + column + 512: tile (0, 0) gives 512 x 1024 +
    // 512 = 524800. One step past either end gives -1.
    for (const auto& c : cases) {
        EXPECT_EQ(grid.GetIndex(c.column, c.row), c.index) << c.column << "," << c.row;
    }
    EXPECT_EQ(grid.SetFlags(600, 0, 2), -1);
    // The index is returned even when the bits to clear were not set; only a tile out of range
    // gives -1.
    EXPECT_EQ(grid.ClearFlags(3, 4, 2), grid.GetIndex(3, 4));
}

TEST(OccupancyGridTest, FlagsInsideAndOutside) {
    COccupancyGrid grid(0, 0, 0, COccupancyGrid::kOutside);
    // Outside tiles read the outside value and are never written.
    EXPECT_TRUE(grid.HasFlag(-600, 0, 0x01));
    EXPECT_FALSE(grid.HasFlag(-600, 0, 0x40));
    grid.SetFlags(-600, 0, 0x40);
    EXPECT_FALSE(grid.HasFlag(-600, 0, 0x40));

    grid.MarkArea(2, 3, 2, 2, 0x42);
    // Marks are bits, not counts: marked twice and unmarked once, 0x40 is gone, and 0x02 stays
    // from 0x42.
    grid.MarkArea(2, 3, 2, 2, 0x42);
    grid.UnmarkArea(2, 3, 2, 2, 0x40);
    for (int c = 2; c < 4; ++c) {
        for (int r = 3; r < 5; ++r) EXPECT_EQ(grid.GetFlags(c, r), 0x02u);
    }
    EXPECT_EQ(grid.GetFlags(4, 3), 0u);
    EXPECT_EQ(grid.GetFlags(2, 5), 0u);

    // A filled grid starts with the fill value everywhere.
    COccupancyGrid filled(0, 0, 0x100, 1);
    EXPECT_TRUE(filled.HasFlag(-512, 511, 0x100));
}

TEST(OccupancyGridTest, OnlyTheBlocksOfChangedTilesAreStored) {
    constexpr std::size_t kBlock = 32 * 32;
    COccupancyGrid grid(40, 40, 0x100, COccupancyGrid::kOutside);
    EXPECT_EQ(grid.GetStoredCellCount(), 0u);
    // What leaves a word as the fill made it stores nothing.
    grid.SetFlags(5, 5, 0x100);
    grid.ClearFlags(5, 5, 0x02);
    grid.SetFlags(-600, 0, 0x02);
    EXPECT_EQ(grid.GetStoredCellCount(), 0u);

    const struct {
        const char* what;
        int column, row, columns, rows;
        std::size_t storedAfter;
    } cases[] = {
        {"one tile", 0, 0, 1, 1, kBlock},
        {"the same block", 1, 30, 30, 2, kBlock},
        {"across a block's edge", 30, 0, 4, 1, 2 * kBlock},
        {"the far corners", -512, -512, 1, 1, 3 * kBlock},
        {"", 511, 511, 1, 1, 4 * kBlock},
    };
    // The marks add up in one grid. Columns 1 to 30 in rows 30 and 31 stay in the first 32 x 32
    // block, while columns 30 to 33 cross the edge at 32 and add a second. Each far corner then
    // adds its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid.MarkArea(c.column, c.row, c.columns, c.rows, 0x02);
        EXPECT_EQ(grid.GetStoredCellCount(), c.storedAfter);
        // 0x102 is the mark together with the fill's 0x100: storing a block must carry the fill
        // value over.
        EXPECT_TRUE(grid.AreAllInArea(c.column, c.row, c.columns, c.rows, 0x102));
    }
    // Tiles beside the marks, in stored blocks and not, keep the fill value.
    for (const auto& [column, row] : {std::pair{1, 1}, {31, 31}, {34, 0}, {-511, -512}, {200, 200}}) {
        EXPECT_EQ(grid.GetFlags(column, row), 0x100u) << column << "," << row;
    }
    // The fill is only a starting value. Once cleared on a tile, its bit does not come back.
    grid.UnmarkArea(0, 0, 1, 1, 0x100);
    EXPECT_EQ(grid.GetFlags(0, 0), 0x02u);
    EXPECT_EQ(grid.GetFlags(-600, 0), COccupancyGrid::kOutside);
}

TEST(OccupancyGridTest, OutlineClearsOnlyTheBorder) {
    COccupancyGrid grid(0, 0, 0, 1);
    grid.MarkArea(0, 0, 1, 1, 0x06);
    // A single tile is its own border, so it loses 0x04 and keeps the 0x02 of 0x06.
    grid.ClearOutline(0, 0, 1, 1, 0x04);
    EXPECT_EQ(grid.GetFlags(0, 0), 0x02u);

    grid.MarkArea(10, 10, 3, 3, 0x04);
    grid.ClearOutline(10, 10, 3, 3, 0x04);
    for (int c = 10; c < 13; ++c) {
        for (int r = 10; r < 13; ++r) {
            EXPECT_EQ(grid.HasFlag(c, r, 0x04), c == 11 && r == 11) << c << "," << r;
        }
    }
    // A 4 x 2 rectangle is all border.
    grid.MarkArea(20, 20, 4, 2, 0x04);
    grid.ClearOutline(20, 20, 4, 2, 0x04);
    EXPECT_FALSE(grid.IsAnyInArea(20, 20, 4, 2, 0x04));
}

TEST(OccupancyGridTest, AreaQueries) {
    COccupancyGrid grid(0, 0, 0, 1);
    grid.MarkArea(0, 0, 2, 2, 0x02);
    grid.ClearFlags(1, 1, 0x02);
    EXPECT_FALSE(grid.AreAllInArea(0, 0, 2, 2, 0x02));
    EXPECT_TRUE(grid.AreAllInArea(0, 0, 2, 1, 0x02));
    // An empty area holds no tile that could fail, so the answer is true.
    EXPECT_TRUE(grid.AreAllInArea(0, 0, 0, 0, 0x02));
    // The area overlaps the marked square only at (1, 1), the tile just cleared. The next one,
    // from (-1, -1), reaches (0, 0), which is still marked.
    EXPECT_TRUE(grid.IsAnyInArea(1, 1, 2, 2, 0x02) == false);
    EXPECT_TRUE(grid.IsAnyInArea(-1, -1, 2, 2, 0x02));
    // Outside tiles read the outside value.
    EXPECT_TRUE(grid.IsAnyInArea(510, 0, 3, 1, 0x01));
    EXPECT_FALSE(grid.IsAnyInArea(500, 0, 3, 1, 0x01));
}

TEST(OccupancyGridTest, BlockedFootprintsAndFreeSpots) {
    COccupancyGrid grid(0, 0, 0, 1);
    Land land;
    grid.SetGroundMap(&land);
    EXPECT_FALSE(grid.IsAreaBlocked(nullptr, 0, 0, 2, 2, 0x04));
    // Free tiles, but one corner on unowned land.
    EXPECT_TRUE(grid.IsAreaBlocked(nullptr, 9, 0, 2, 2, 0x04));
    // An empty footprint is not blocked, even at the column where a 2 x 2 one leaves the land.
    EXPECT_FALSE(grid.IsAreaBlocked(nullptr, 9, 0, 0, 0, 0x04));
    grid.MarkArea(1, 1, 1, 1, 0x46);
    EXPECT_TRUE(grid.IsAreaBlocked(nullptr, 0, 0, 2, 2, 0x04));
    // Only the footprint's own bits count.
    EXPECT_FALSE(grid.IsAreaBlocked(nullptr, 0, 0, 2, 2, 0x100));

    // Scanned column by column from the box's corner: (0, 0) is blocked by
    // (1, 1), (0, 2) is the first free 2 x 2 footprint.
    std::pair<int, int> spot{-1, -1};
    // The box of 4 x 4 around (2, 2) starts at (0, 0), and rows advance first. (0, 1) fails as
    // well, since its rows 1 and 2 take in the marked (1, 1).
    ASSERT_TRUE(grid.FindFreeSpot(nullptr, spot, 2, 2, 4, 4, 2, 2, 0x04));
    EXPECT_EQ(spot, std::make_pair(0, 2));
    // Nothing free on the land.
    EXPECT_FALSE(grid.FindFreeSpot(nullptr, spot, 20, 20, 4, 4, 2, 2, 0x04));

    std::vector<std::pair<int, int>> preset{{5, 6}, {7, 8}};
    grid.SetPresetSpots(&preset);
    // The search that just failed succeeds through the preset list. Both entries are free and on
    // the land, and the last one is returned.
    ASSERT_TRUE(grid.FindFreeSpot(nullptr, spot, 20, 20, 4, 4, 2, 2, 0x04));
    EXPECT_EQ(spot, std::make_pair(7, 8));
}

}  // namespace
