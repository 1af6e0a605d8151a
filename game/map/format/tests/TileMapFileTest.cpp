/*
 * Checks the tile map and mask codecs with round trips and malformed bytes, then the choice of a
 * seasonal texture and the atlas corners. The failing reads reuse the object that an earlier
 * successful read filled, so finding it empty shows that a failure also clears old contents. The
 * texture tests pass in their own lookup function, so they touch no real files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/map/format/TileMapFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(TileMapFile, TileMapsRoundTripAndWrongSizesFail) {
    game::TileMapData map;
    map.width = 3;
    map.height = 2;
    // Cells such as 0x1B01, whose two bytes differ, make a swapped byte order visible; a grid of
    // equal bytes would pass either way.
    map.cells = {0x0000, 0x0100, 0x1B01, 0x0001, 0x0200, 0x0000};
    map.flips = {0, 1, 2, 3, 0, 1};
    Bytes bytes;
    ASSERT_TRUE(game::WriteTileMap(map, bytes));
    ASSERT_EQ(bytes.size(), 4u + 3u * 6u);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4 + 2 * 2], 0x01);  // cell 2: kind 1 low, tile 27 high
    EXPECT_EQ(bytes[4 + 2 * 2 + 1], 0x1B);

    game::TileMapData read;
    std::string error;
    ASSERT_TRUE(game::ReadTileMap(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.cells, map.cells);
    EXPECT_EQ(read.flips, map.flips);

    Bytes shorter(bytes.begin(), bytes.end() - 1);
    Bytes longer = bytes;
    longer.push_back(0);
    Bytes negative = bytes;
    // Byte 1 is the high byte of the width, so 0x0003 becomes 0x8003, which is negative as a
    // signed 16-bit number. The length stays right, so the sign check alone refuses it.
    negative[1] = 0x80;
    // The last input has three bytes: the width can be read but the height cannot.
    for (const Bytes& bad : {shorter, longer, negative, Bytes{3, 0, 2}}) {
        EXPECT_FALSE(game::ReadTileMap(bad.data(), bad.size(), read, error));
        EXPECT_TRUE(read.cells.empty());
    }
    // Arrays that do not fill the grid are refused.
    map.flips.pop_back();
    Bytes none;
    EXPECT_FALSE(game::WriteTileMap(map, none));
    EXPECT_TRUE(none.empty());
}

TEST(TileMapFile, MaskFilesHoldAtMost28MasksAndOneByteHoldsNone) {
    std::vector<game::TileMask> masks(2);
    // The two masks differ, and the single 3 at index 7 (column 2, row 1) is off centre, so
    // swapped masks or shifted bytes would fail the comparison.
    masks[1].fill(1);
    masks[0][7] = 3;
    Bytes bytes;
    ASSERT_TRUE(game::WriteTileMasks(masks, bytes));
    ASSERT_EQ(bytes.size(), 51u);
    std::vector<game::TileMask> read;
    std::string error;
    ASSERT_TRUE(game::ReadTileMasks(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read, masks);

    // The byte promises five masks, but the length is tested before the count is looked at, so the
    // read succeeds with none.
    const Bytes alone{5};
    ASSERT_TRUE(game::ReadTileMasks(alone.data(), alone.size(), read, error));
    EXPECT_TRUE(read.empty());
    Bytes shortOne(bytes.begin(), bytes.end() - 1);
    // All 29 masks are really present, so this input fails on the count limit and not on its
    // length.
    Bytes tooMany(1 + 29 * 25, 0);
    tooMany[0] = 29;
    for (const Bytes& bad : {shortOne, tooMany}) {
        EXPECT_FALSE(game::ReadTileMasks(bad.data(), bad.size(), read, error));
        EXPECT_TRUE(read.empty());
    }
    Bytes none;
    EXPECT_FALSE(game::WriteTileMasks(std::vector<game::TileMask>(29), none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(game::TerrainMaskFileName(0), "map_tiles_grass.bin");
    EXPECT_EQ(game::TerrainMaskFileName(1), "map_tiles_sea.bin");
}

TEST(TileMapFile, TheGroundTakesTheTextureOfTheFirstOfTodaysSeasonsThatHasOne) {
    // The spring2 texture exists for grass but not for sea, which lets the cases below show that
    // the search goes on to the next season for one kind and stops for the other.
    const std::set<std::string> files = {"map_tiles_grass_winter.tga", "map_tiles_sea_winter.tga",
                                         "map_tiles_grass_spring2.tga"};
    const auto exists = [&files](const std::string& name) { return files.count(name) != 0; };
    struct Case {
        int kind;
        std::vector<std::string> seasons;
        const char* texture;
    };
    const Case cases[] = {
        {0, {}, "map_tiles_grass.tga"},
        {1, {}, "map_tiles_sea.tga"},
        {0, {"winter"}, "map_tiles_grass_winter.tga"},
        {1, {"winter"}, "map_tiles_sea_winter.tga"},
        {0, {"autumn"}, "map_tiles_grass.tga"},  // a season without a ground of its own
        {0, {"autumn", "winter"}, "map_tiles_grass_winter.tga"},
        {0, {"spring2", "winter"}, "map_tiles_grass_spring2.tga"},
        {1, {"spring2", "winter"}, "map_tiles_sea_winter.tga"},
        {0, {"../winter"}, "map_tiles_grass.tga"},  // names no file outside the ground's own
        {0, {"Winter"}, "map_tiles_grass.tga"},
        {0, {""}, "map_tiles_grass.tga"},
        {2, {"winter"}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::SeasonalTerrainTextureName(c.kind, c.seasons, exists), c.texture)
            << c.kind << " " << (c.seasons.empty() ? std::string("no season") : c.seasons[0]);
    }
    // The lookup notes each name and refuses it, so the search runs through the whole list and the
    // notes show which seasons got as far as a lookup.
    std::vector<std::string> asked;
    game::SeasonalTerrainTextureName(0, {"../x", "winter"}, [&asked](const std::string& name) {
        asked.push_back(name);
        return false;
    });
    EXPECT_EQ(asked, std::vector<std::string>{"map_tiles_grass_winter.tga"})
        << "a bad name is never looked up";
}

TEST(TileMapFile, AtlasDiamondsSitInPairsOfColumns) {
    struct Case {
        int tile;
        float u, v;
    };
    // The tiles sit at the turns of the layout: 5 ends the first even column, 6 and 10 start and
    // end the odd column beside it, 11 starts the next pair, and 27 is the last tile.
    const Case cases[] = {{0, 159, 2.5f},  {1, 159, 162.5f},  {2, 159, 322.5f}, {5, 159, 802.5f},
                          {6, 319, 82.5f}, {10, 319, 722.5f}, {11, 479, 2.5f},  {27, 799, 802.5f}};
    for (const Case& c : cases) {
        const auto p = game::TerrainAtlasCorners(c.tile);
        EXPECT_FLOAT_EQ(p[0], c.u) << c.tile;
        EXPECT_FLOAT_EQ(p[1], c.v) << c.tile;
        EXPECT_FLOAT_EQ(p[2], c.u + 154.5f) << c.tile;
        EXPECT_FLOAT_EQ(p[3], c.v + 77.5f) << c.tile;
        EXPECT_FLOAT_EQ(p[4], c.u) << c.tile;
        EXPECT_FLOAT_EQ(p[5], c.v + 155.0f) << c.tile;
        EXPECT_FLOAT_EQ(p[6], c.u - 154.5f) << c.tile;
        EXPECT_FLOAT_EQ(p[7], c.v + 77.5f) << c.tile;
    }
    // Every diamond stays inside the atlas.
    for (int t = 0; t < game::kTerrainTilesPerKind; ++t) {
        const auto p = game::TerrainAtlasCorners(t);
        // Left, right and bottom are the corners that could leave the atlas. The smallest left is
        // 159 - 154.5 = 4.5, and tile 27 has the largest right, 953.5, and the largest bottom,
        // 957.5.
        EXPECT_GE(p[6], 0.0f) << t;
        EXPECT_LE(p[2], 1024.0f) << t;
        EXPECT_LE(p[5], 1024.0f) << t;
    }
}

}  // namespace
