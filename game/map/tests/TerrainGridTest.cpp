#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/map/IsoRenderer.h"
#include "game/map/TerrainGrid.h"
#include "game/map/tests/MapTestSupport.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace {

using game::CGroundMap;
using Bytes = std::vector<std::uint8_t>;

// A tile map of `width` x `height` cells, every cell `word` unless listed.
Bytes TileMap(int width, int height, std::uint16_t word,
              const std::vector<std::pair<int, std::uint16_t>>& cells = {}, std::uint8_t flips = 0) {
    std::vector<std::uint16_t> words(static_cast<std::size_t>(width * height), word);
    for (const auto& [index, w] : cells) words[static_cast<std::size_t>(index)] = w;
    Bytes out;
    kesto::stream::ByteWriter writer(out);
    writer.I16(static_cast<std::int16_t>(width));
    writer.I16(static_cast<std::int16_t>(height));
    for (std::uint16_t w : words) writer.U16(w);
    for (std::size_t i = 0; i < words.size(); ++i) writer.U8(flips);
    return out;
}

// Grass tile 0 is all type 0 except byte u + 5 v = 1 + 5 * 0 (type 3); tile 1 is
// type 2. Sea tile 0 is all type 1.
struct Masks {
    Masks() {
        grass.push_back(2);
        for (int i = 0; i < 25; ++i) grass.push_back(i == 1 ? 3 : 0);
        for (int i = 0; i < 25; ++i) grass.push_back(2);
        sea.push_back(1);
        for (int i = 0; i < 25; ++i) sea.push_back(1);
        files[0] = grass;
        files[1] = sea;
    }
    Bytes grass;
    Bytes sea;
    Bytes files[2];
};

TEST(TerrainGrid, TileToCellFollowsTheStaggeredRows) {
    struct Case {
        int column, row, x, y;
    };
    const Case cases[] = {{-150, 50, 0, 0}, {-145, 50, 0, 1}, {-151, 50, -1, -1},
                          {-146, 54, 0, 0}, {-145, 45, 1, 0}, {-140, 50, 1, 2}};
    for (const Case& c : cases) {
        const auto cell = CGroundMap::TileToCell(c.column, c.row);
        EXPECT_EQ(cell.x, c.x) << c.column << "," << c.row;
        EXPECT_EQ(cell.y, c.y) << c.column << "," << c.row;
    }
}

TEST(TerrainGrid, BadFilesFailTheirLoad) {
    Masks masks;
    CGroundMap ground;
    Bytes good = TileMap(2, 2, 0x0100);
    ASSERT_TRUE(ground.Load(good, masks.files, 0, 0));

    Bytes shorter = good;
    shorter.pop_back();
    Bytes longer = good;
    longer.push_back(0);
    const Bytes bad[] = {
        shorter,
        longer,
        TileMap(0, 2, 0),
        Bytes{1, 0},
        TileMap(2, 2, 0x0002),  // kind 2
        TileMap(2, 2, 0x0200),  // grass tile 2: its mask file holds 2 tiles
        TileMap(2, 2, 0x0101),  // sea tile 1: its mask file holds 1
    };
    for (const Bytes& file : bad) {
        EXPECT_FALSE(ground.Load(file, masks.files, 0, 0));
        EXPECT_FALSE(ground.IsLoaded());
    }
    Bytes tooManyTiles[2] = {Bytes{29}, masks.sea};
    tooManyTiles[0].resize(1 + 29 * 25);
    EXPECT_FALSE(ground.Load(good, tooManyTiles, 0, 0));
    // A mask file of N alone is ignored: zero masks, any tile index below 28.
    Bytes lone[2] = {Bytes{5}, Bytes{}};
    ASSERT_TRUE(ground.Load(TileMap(2, 2, 0x1B00), lone, 0, 0));
    EXPECT_EQ(ground.GetTileType({-150, 50}), 0);
}

TEST(TerrainGrid, MaskLookUpReadsThroughTheFlipFlags) {
    Masks masks;
    struct Case {
        std::uint8_t flips;
        int u, v;  // local tile holding the type-3 byte (mask byte 1)
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 4, 3}, {3, 3, 4}};
    for (const Case& c : cases) {
        CGroundMap ground;
        ASSERT_TRUE(ground.Load(TileMap(1, 1, 0x0000, {}, c.flips), masks.files, 0, 0));
        for (int u = 0; u < 5; ++u) {
            for (int v = 0; v < 5; ++v) {
                const int expected = (u == c.u && v == c.v) ? 3 : 0;
                EXPECT_EQ(ground.GetTileType({-150 + u, 50 + v}), expected) << int(c.flips) << " " << u << v;
            }
        }
        // Outside the grid: the sea type.
        EXPECT_EQ(ground.GetTileType({-151, 50}), 1);
    }
}

TEST(TerrainGrid, IslandsAreConnectedNonSeaCellsAndSeaHasNone) {
    Masks masks;
    // 4 x 3 cells; column 1 is sea in every row: two islands.
    CGroundMap ground;
    ASSERT_TRUE(
        ground.Load(TileMap(4, 3, 0x0100, {{1, 0x0001}, {5, 0x0001}, {9, 0x0001}}), masks.files, 0, 0));
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(ground.GetIslandNumber(0 + 4 * y), 1) << y;
        EXPECT_EQ(ground.GetIslandNumber(1 + 4 * y), 0) << y;
        EXPECT_EQ(ground.GetIslandNumber(2 + 4 * y), 2) << y;
        EXPECT_EQ(ground.GetIslandNumber(3 + 4 * y), 2) << y;
    }
    EXPECT_TRUE(ground.IsSeaCell(5));
    EXPECT_FALSE(ground.IsSeaCell(6));
    EXPECT_EQ(ground.GetIslandAt(-150, 50), 1);
    EXPECT_EQ(ground.GetIslandAt(-151, 50), -1);

    // A U shape joins through the row below: one island.
    CGroundMap u;
    ASSERT_TRUE(u.Load(TileMap(3, 2, 0x0100, {{1, 0x0001}}), masks.files, 0, 0));
    EXPECT_EQ(u.GetIslandNumber(0), 1);
    EXPECT_EQ(u.GetIslandNumber(2), 1);
    EXPECT_EQ(u.GetIslandNumber(4), 1);
}

TEST(TerrainGrid, FootprintsCheckTheirCornerCellsOnTheLand) {
    Masks masks;
    CGroundMap ground;
    ASSERT_TRUE(ground.Load(TileMap(60, 60, 0x0100), masks.files, 10, 10));
    int x = -1;
    int y = -1;
    ASSERT_TRUE(ground.FindFirstLandCell(x, y));
    EXPECT_EQ(ground.GetLandLevel(ground.CellIndex(x, y)), CGroundMap::kOwned);
    EXPECT_EQ(ground.GetLandLevelAt(0, 0), 255);
    EXPECT_TRUE(ground.IsAreaOnGround(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(ground.IsAreaOnGround(nullptr, -40, 0, 1, 1));
    // Only the corners count: a footprint reaching 20 tiles away is off the land.
    game::CIsoRenderer renderer(40, 40, 52, 26);
    maptest::TestObject object(&renderer);
    const game::CVisualMapObject* any = &object;
    EXPECT_TRUE(ground.IsAreaOnGround(any, 0, 0, 3, 2));
    EXPECT_FALSE(ground.IsAreaOnGround(any, 0, 0, 30, 2));
    // A cell being revealed counts as ground.
    const int far = ground.CellIndex(CGroundMap::TileToCell(-40, 0).x, CGroundMap::TileToCell(-40, 0).y);
    ASSERT_GE(far, 0);
    ground.SetLandLevel(far, 7);
    EXPECT_TRUE(ground.IsAreaOnGround(nullptr, -40, 0, 1, 1));
    // Off the grid is never ground.
    EXPECT_FALSE(ground.IsAreaOnGround(nullptr, -1000, 0, 1, 1));
}

}  // namespace
