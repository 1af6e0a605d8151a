#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CTerrainConditionEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/tamsa/Record.h"
#include "game/contracts/PlayerQueries.h"
#include "game/map/GroundMapOwner.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapZones.h"
#include "game/map/TerrainGrid.h"
#include "game/map/format/TileMapFile.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/map/tests/TownTestSupport.h"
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

TEST(TerrainGrid, IslandNumbersGoOnPastTwoHundredAndFiftyFive) {
    Masks masks;
    // 40 x 80 cells of sea: 255 one-cell islands on every other cell of
    // every other row, then the 256th, of three cells over two rows (a byte's
    // number would wrap to "not numbered" there and fill it for ever).
    constexpr int kWidth = 40;
    constexpr int kSingles = 255;
    std::vector<std::pair<int, std::uint16_t>> land;
    for (int i = 0; i < kSingles; ++i) land.emplace_back(2 * (i % 20) + kWidth * 2 * (i / 20), 0x0100);
    const int corner = kWidth * 70;
    for (int cell : {corner, corner + 1, corner + kWidth}) land.emplace_back(cell, 0x0100);
    CGroundMap ground;
    ASSERT_TRUE(ground.Load(TileMap(kWidth, 80, 0x0001, land), masks.files, 0, 0));
    for (int i : {0, 1, 254}) EXPECT_EQ(ground.GetIslandNumber(land[i].first), i + 1) << i;
    for (int cell : {corner, corner + 1, corner + kWidth})
        EXPECT_EQ(ground.GetIslandNumber(cell), kSingles + 1) << cell;
    EXPECT_EQ(ground.GetIslandNumber(1), 0) << "sea";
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

namespace {

using kesto::core::TVector2D;

// The land grows: counted.
struct Owner : game::IGroundMapOwner {
    void OnLandChanged() override { ++landChanges; }
    void OnZoneRevealed() override { ++zoneReveals; }
    const game::IPlayerQueries& GetPlayer() const override {
        return player != nullptr ? *player : game::NullPlayerQueries();
    }
    const game::IPlayerQueries* player = nullptr;
    int landChanges = 0;
    int zoneReveals = 0;
};

// A player with chosen explored zones.
struct Explorer : game::IPlayerQueries {
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return 10; }
    bool HasExploredZone(int zoneId) const override { return zoneId == explored; }
    int GetExploredZoneCount() const override { return count; }
    int explored = 0;
    int count = 0;
};

int ZoneId(int column, int row) {
    return static_cast<int>(((static_cast<unsigned>(column + 512) << 12) | static_cast<unsigned>(row + 512))
                            << 8);
}

// The shipped grid's size, all grass, the 40 x 40 town owned.
struct Ground : ::testing::Test {
    Ground() {
        ground.SetOwner(&owner);
        EXPECT_TRUE(ground.Load(TileMap(40, 80, 0x0000), masks.files, 40, 40));
    }
    int Level(int column, int row) const { return ground.GetLandLevelAt(column, row); }
    Masks masks;
    Owner owner;
    CGroundMap ground;
};

TEST_F(Ground, RevealedLevelsRiseTowardsTheSideThatTouchesLand) {
    // Land above the area (at its middle column) and nowhere else: rows
    // count down from 21 at the first row to 2 at the last (the rows'
    // cells start at 20, 25, ..., 40: first visited at 21, 25, ..., 40).
    ground.SetLandLevel(ground.CellIndex(CGroundMap::TileToCell(50, 80).x, CGroundMap::TileToCell(50, 80).y),
                        255);
    ground.RevealArea(40, 81, 20, 20);
    EXPECT_EQ(Level(40, 81), 21);
    EXPECT_EQ(Level(59, 81), 21);
    EXPECT_EQ(Level(40, 85), 17);
    EXPECT_EQ(Level(44, 100), 2);
    EXPECT_EQ(owner.landChanges, 1);
    ASSERT_EQ(ground.GetExpansions().size(), 1u);
    EXPECT_EQ(ground.GetExpansions()[0]->GetStartX(), 40);
    EXPECT_EQ(ground.GetExpansions()[0]->GetStartY(), 81);
    EXPECT_EQ(ground.GetExpansions()[0]->GetSizeX(), 20);
    EXPECT_EQ(ground.GetExpansions()[0]->GetSizeY(), 20);

    // The town on the left only: columns count down from 21 at the area's
    // first column, which lies on the town and stays owned (land is never
    // lowered); the next cells start at columns 40, 45, ...
    ground.RevealArea(39, 0, 20, 20);
    EXPECT_EQ(Level(39, 0), 255);
    EXPECT_EQ(Level(40, 0), 20);
    EXPECT_EQ(Level(45, 19), 15);
    EXPECT_EQ(Level(55, 10), 5);

    // Land on both sides of an axis, or on neither, gives no gradient.
    ground.RevealArea(-20, 0, 20, 20);  // the town on the right only: up from 1
    EXPECT_EQ(Level(-20, 0), 1);
    EXPECT_EQ(Level(-1, 19), 16);       // its cell's first column is -5
    ground.RevealArea(0, -40, 20, 20);  // no land beside it
    EXPECT_EQ(Level(0, -40), 1);
    EXPECT_EQ(Level(19, -21), 1);
}

TEST_F(Ground, TheRevealStepRaisesTheHighestPendingLevelOneLevelPerMillisecond) {
    EXPECT_EQ(ground.GetRevealLevel(), 0);
    ground.RevealStep(300);  // nothing pending: nothing happens
    EXPECT_EQ(Level(0, -40), 0);

    ground.RevealArea(0, 40, 20, 20);  // the town above it: 21, 16, 11, 6 by rows
    ASSERT_EQ(ground.GetRevealLevel(), 21);
    const int cell21 = ground.CellIndex(CGroundMap::TileToCell(0, 40).x, CGroundMap::TileToCell(0, 40).y);
    const int cell16 = ground.CellIndex(CGroundMap::TileToCell(0, 45).x, CGroundMap::TileToCell(0, 45).y);
    EXPECT_EQ(ground.GetCornerMask(cell21), 0x0F);  // the reveal level: all corners in its colour
    EXPECT_EQ(ground.GetCornerMask(cell16), 0xFF);
    ground.RevealStep(100);
    EXPECT_EQ(Level(0, 40), 121);
    EXPECT_EQ(ground.GetRevealLevel(), 121);
    ground.RevealStep(133);
    EXPECT_EQ(Level(0, 40), 254);
    ground.RevealStep(1);
    EXPECT_EQ(Level(0, 40), 255);
    EXPECT_EQ(ground.GetCornerMask(cell21), 0xF0);  // owned: white, shading recomputed
    EXPECT_EQ(ground.GetCornerMask(cell16), 0x0F);  // the next level is the reveal level now
    EXPECT_EQ(ground.GetRevealLevel(), 16);
    // A long frame finishes a level at once.
    ground.RevealStep(300);
    EXPECT_EQ(Level(0, 45), 255);
    EXPECT_EQ(ground.GetRevealLevel(), 11);

    // An area beside no land reveals whole in 254 ms.
    ground.RevealArea(0, -40, 20, 20);
    ground.RevealStep(400);
    ground.RevealStep(400);
    ground.RevealStep(400);  // 11, 6 and 1 wait for each other in turn
    EXPECT_EQ(ground.GetRevealLevel(), 0);
    EXPECT_EQ(Level(19, -21), 255);

    EXPECT_EQ(CGroundMap::LevelColour(0), 0xFFD6D6D6u);
    EXPECT_EQ(CGroundMap::LevelColour(127), 0xFFEAEAEAu);
    EXPECT_EQ(CGroundMap::LevelColour(255), 0xFFFFFFFFu);
}

TEST_F(Ground, ExpansionsOwnAtOnceAndAreClampedToTheGrid) {
    ground.ApplyExpansion(40, 0, 20, 20);
    EXPECT_EQ(Level(40, 0), 255);
    EXPECT_EQ(Level(59, 19), 255);
    EXPECT_EQ(Level(60, 0), 0);
    EXPECT_EQ(owner.landChanges, 1);
    // A rectangle as large as the integers: visited only where the grid is,
    // and kept whole.
    ground.ApplyExpansion(-1000000000, -1000000000, 2000000000, 2000000000);
    for (int i = 0; i < ground.GetWidth() * ground.GetHeight(); ++i)
        ASSERT_EQ(ground.GetLandLevel(i), 255) << i;
    EXPECT_EQ(ground.GetExpansions().back()->GetSizeX(), 2000000000);
    EXPECT_EQ(ground.GetRevealLevel(), 255);
    ground.RevealArea(INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_EQ(ground.GetExpansions().size(), 3u);
}

TEST_F(Ground, ExpansionRecordsRoundTripAndAShortRecordKeepsWhatRead) {
    RegisterGameEntityReaders();
    tamsa::Record record;
    record.SetBlob("keep", 4);
    ASSERT_TRUE(ground.SaveExpansions(record));  // nothing to save: left as it is
    EXPECT_EQ(record.GetBlob().size(), 4u);

    ground.ApplyExpansion(40, 0, 20, 20);
    ground.RevealArea(0, 40, 20, 20);
    ASSERT_TRUE(ground.SaveExpansions(record));
    ASSERT_GT(record.GetBlob().size(), 4u);

    CGroundMap loaded;
    ASSERT_TRUE(loaded.Load(TileMap(40, 80, 0x0000), masks.files, 40, 40));
    loaded.LoadExpansions(record);
    ASSERT_EQ(loaded.GetExpansions().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const CLandExpansionEntity& a = *ground.GetExpansions()[i];
        const CLandExpansionEntity& b = *loaded.GetExpansions()[i];
        EXPECT_EQ(std::vector<int>({a.GetStartX(), a.GetStartY(), a.GetSizeX(), a.GetSizeY()}),
                  std::vector<int>({b.GetStartX(), b.GetStartY(), b.GetSizeX(), b.GetSizeY()}));
    }
    // Loaded expansions apply at once: the revealed one is owned.
    EXPECT_EQ(loaded.GetLandLevelAt(0, 55), 255);
    EXPECT_EQ(loaded.GetLandLevelAt(59, 19), 255);

    // Bytes ending inside the second record: the first stays applied.
    tamsa::Record cut;
    cut.SetBlob(record.GetBlob().data(), record.GetBlob().size() - 3);
    CGroundMap partial;
    ASSERT_TRUE(partial.Load(TileMap(40, 80, 0x0000), masks.files, 40, 40));
    partial.LoadExpansions(cut);
    EXPECT_EQ(partial.GetExpansions().size(), 1u);
    EXPECT_EQ(partial.GetLandLevelAt(59, 19), 255);
    EXPECT_EQ(partial.GetLandLevelAt(0, 55), 0);
    // An empty record applies nothing.
    partial.LoadExpansions(tamsa::Record());
    EXPECT_EQ(partial.GetExpansions().size(), 1u);
}

TEST_F(Ground, ZonesRevealOnlyOnceExploredAndTheNextTargetLiesBesideTheLand) {
    const game::ZoneRect rect = game::GetZoneRect(ZoneId(-20, 40));
    EXPECT_EQ(std::vector<int>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<int>({-20, 40, 0, 60}));
    int oc = 0;
    int orow = 0;
    game::GetZoneOrigin(-1, 19, oc, orow);
    EXPECT_EQ(std::pair(oc, orow), std::pair(-20, 0));

    Explorer player;
    owner.player = &player;
    ground.RevealZone(ZoneId(-20, 40));  // not explored
    EXPECT_EQ(Level(-20, 40), 0);
    EXPECT_EQ(owner.zoneReveals, 0);
    player.explored = ZoneId(-20, 40);
    ground.RevealZone(ZoneId(-20, 40));
    EXPECT_EQ(Level(-20, 40), 1);  // no land beside it
    EXPECT_EQ(owner.zoneReveals, 1);

    player.count = 174;
    EXPECT_FALSE(ground.IsExplorationCountReached());
    player.count = 175;
    EXPECT_TRUE(ground.IsExplorationCountReached());

    CGroundMap fresh;
    TVector2D<int> target;
    ASSERT_TRUE(fresh.FindExplorationTarget(target));
    EXPECT_EQ(std::pair(target.x, target.y), std::pair(-10, 10));
    // Left of the first expansion lies land already; right of it does not.
    game::CIsoRenderer layer(40, 40, 52, 26);
    layer.SetScreenSize(960, 640);
    ASSERT_TRUE(fresh.Load(TileMap(40, 80, 0x0000), masks.files, 40, 40));
    fresh.SetDrawLayer(layer);
    fresh.ApplyExpansion(40, 0, 20, 20);
    fresh.ApplyExpansion(20, 0, 20, 20);
    ASSERT_TRUE(fresh.FindExplorationTarget(target));
    EXPECT_EQ(std::pair(target.x, target.y), std::pair(70, 10));
    // Nothing left: everything is land.
    fresh.ApplyExpansion(-1000, -1000, 3000, 3000);
    EXPECT_FALSE(fresh.FindExplorationTarget(target));
}

TEST(TerrainGrid, TerrainConditionsCountTilesForTheFirstConditionThatStillNeedsThem) {
    Masks masks;
    CGroundMap ground;
    // Cell 0 is grass tile 0 (type 0 but its byte 1, type 3); the rest tile 1 (type 2).
    ASSERT_TRUE(ground.Load(TileMap(4, 4, 0x0100, {{0, 0x0000}}), masks.files, 0, 0));
    std::map<int, std::unique_ptr<CTerrainConditionEntity>> table;
    const auto condition = [&](int id, int mask, int count) {
        table[id] = std::make_unique<CTerrainConditionEntity>();
        table[id]->SetTerrainMask(static_cast<std::int8_t>(mask));
        table[id]->SetRequiredCells(static_cast<std::int8_t>(count));
    };
    condition(1, 1 << 3, 1);               // one type-3 tile
    condition(2, (1 << 3) | (1 << 0), 2);  // two of type 3 or 0
    condition(3, 1 << 2, 1);               // one type-2 tile
    const CGroundMap::ConditionLookup lookup = [&](int id) -> const CTerrainConditionEntity* {
        const auto found = table.find(id);
        return found != table.end() ? found->second.get() : nullptr;
    };
    struct Case {
        int column, row, columns, rows;
        std::uint8_t forbidden;
        std::vector<int> ids;
        bool expected;
    };
    const Case cases[] = {
        {-150, 50, 3, 1, 0, {1}, true},      // the type-3 tile at (-149, 50)
        {-150, 50, 1, 1, 0, {1}, false},     // type 0 only
        {-150, 50, 3, 1, 0, {1, 2}, true},   // type 3 lowers only the first; two type 0 meet the second
        {-150, 50, 2, 1, 0, {1, 2}, false},  // one type 0 left for the second
        {-150, 50, 2, 1, 0, {2, 1}, false},  // the second listed first takes the type 3
        {-150, 50, 3, 1, 0, {1, 0}, true},   // an id of 0 cancels every condition
        {-150, 50, 1, 1, 0, {0, 1}, true},
        {-150, 50, 1, 1, 0, {99}, true},      // an unknown id is no condition
        {-150, 50, 3, 1, 1 << 3, {}, false},  // type 3 forbidden
        {-151, 50, 1, 1, 1 << 1, {}, false},  // outside the grid is type 1
        {-151, 50, 1, 1, 1 << 0, {}, true},   //
        {-150, 50, 5, 5, 0, {1, 3}, false},   // no type 2 in cell 0
        {-145, 50, 1, 1, 0, {3}, true},       // cell 1 is tile 1, type 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ground.CanPlaceOnTerrain(c.column, c.row, c.columns, c.rows, c.forbidden, c.ids, lookup),
                  c.expected)
            << c.column << "," << c.row << " " << c.columns << "x" << c.rows << " forbidden "
            << int(c.forbidden);
    }
}

TEST(TerrainGrid, CameraBoundsMatchTheCamerasOwn) {
    Masks masks;
    CGroundMap ground;
    ASSERT_TRUE(ground.Load(TileMap(40, 80, 0x0000), masks.files, 40, 40));
    // Without a draw layer the bounds take no screen off.
    const CGroundMap::Bounds plain = ground.GetCameraBounds(1.0f);
    EXPECT_FLOAT_EQ(plain.minX, 260.0f * (19.75f - 20.0f) - 0.5f * 260.0f * 39.5f * 0.95f);
    game::CMapCamera camera(960, 640);
    camera.SetGroundMap(&ground);
    for (float zoom : {0.5f, 1.0f, 2.0f}) {
        camera.SetBoundsFromGroundMap(zoom);
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        camera.GetBounds(minX, minY, maxX, maxY);
        const CGroundMap::Bounds none = ground.GetCameraBounds(zoom);
        // The camera takes its screen off the spans: half of it on each side.
        EXPECT_NEAR(minX, none.minX + 480.0f / zoom, 0.01f) << zoom;
        EXPECT_NEAR(maxY, none.maxY - 320.0f / zoom, 0.01f) << zoom;
    }
}

// One batch per kind, grass first, culled at the screen's margins; owned
// cells white, unowned grey, the reveal level in its colour; each cell with
// its tile's atlas points and flips; then the reveal step.
TEST(TerrainGrid, DrawBatchesEachKindWithItsLandShading) {
    Masks masks;
    CGroundMap ground;
    // 8 x 8 cells, grass tile 1 but for sea cells 9 and 10, flips 2.
    ASSERT_TRUE(ground.Load(TileMap(8, 8, 0x0100, {{9, 0x0001}, {10, 0x0001}}, 2), masks.files, 0, 0));
    game::CIsoRenderer layer(40, 40, 52, 26);
    layer.SetScreenSize(960, 640);
    maptest::RecordingBackend backend;
    layer.SetDrawBackend(&backend);
    ground.SetDrawLayer(layer);
    game::CMapCamera camera(960, 640);
    camera.AddDrawable(&ground);
    // The screen centre on cell (2, 4)'s top corner.
    const TVector2D<int> top = CGroundMap::CellTopTile(2, 4);
    camera.SetPosition(layer.TileToIso(top.x, top.y));
    const int owned = ground.CellIndex(2, 4);
    const int revealing = ground.CellIndex(3, 4);
    ground.SetLandLevel(owned, 255);
    ground.SetLandLevel(revealing, 40);
    ground.RecomputeShading();

    ground.Draw(25);
    ASSERT_EQ(backend.batches.size(), 3u);  // grass, sea, and the empty one after
    const auto& grass = backend.batches[0];
    const auto& sea = backend.batches[1];
    ASSERT_EQ(sea.size(), 2u);
    EXPECT_NE(sea[0].quad, grass[0].quad);
    EXPECT_GT(grass.size(), 4u);
    EXPECT_LT(grass.size(), 62u);  // some are off screen
    const auto corners = game::TerrainAtlasCorners(1);
    int seen = 0;
    for (const maptest::DrawnQuad& q : grass) {
        EXPECT_EQ(q.quad, grass[0].quad);
        EXPECT_GE(q.x + 154.5f, 0.0f);
        EXPECT_LE(q.x, 960.0f + 154.5f);
        EXPECT_GE(q.y + 155.0f, 0.0f);
        EXPECT_LE(q.y, 640.0f);
        EXPECT_EQ(q.flags, 2);
        EXPECT_FLOAT_EQ(q.texCoords[1].x, corners[2] / 1024.0f);
        EXPECT_FLOAT_EQ(q.texCoords[3].y, corners[7] / 1024.0f);
        EXPECT_FALSE(q.swapDiagonal);
        std::uint32_t expected = CGroundMap::kUnownedColour;
        if (q.x == 480.0f && q.y == 320.0f) {
            expected = 0xFFFFFFFFu;
            ++seen;
        } else if (q.x == 480.0f + 260.0f && q.y == 320.0f) {
            expected = CGroundMap::LevelColour(40);
            ++seen;
        }
        for (std::uint32_t c : q.colors) EXPECT_EQ(c, expected) << q.x << "," << q.y;
    }
    EXPECT_EQ(seen, 2);
    // The reveal step ran with the frame's time.
    EXPECT_EQ(ground.GetLandLevel(revealing), 65);
}

constexpr std::uint32_t kWildCode = MakeEntityTag("WILD");

// The element form reads the footprint, the forbidden mask and the condition
// ids of the element's map template, and the conditions from the table.
TEST(TerrainGrid, AnElementIsTestedWithItsTemplatesTerrainRule) {
    towntest::TownFixture town;
    Masks masks;
    CGroundMap ground;
    // Cell 0: grass tile 0 (type 0, a type 3 at byte 1); the others tile 1 (type 2).
    ASSERT_TRUE(ground.Load(TileMap(4, 4, 0x0100, {{0, 0x0000}}), masks.files, 0, 0));
    auto* log =
        dynamic_cast<CMapTemplateEntity*>(CTemplateManager::GetInstance()->GetItemById(towntest::kLog).get());
    ASSERT_NE(log, nullptr);  // 3 x 1, its forbidden mask the default: sea
    const auto at = [&](int column, int row) {
        const auto record = towntest::TownFixture::Record(kWildCode, towntest::kLog, column, row);
        const std::unique_ptr<game::CMapElement> element = game::CMapElement::Create(*record, &town.Map());
        if (element == nullptr) return false;
        element->SetRotation(0);  // sizes the footprint from the template
        return ground.CanPlaceOnTerrain(*element);
    };
    EXPECT_TRUE(at(-150, 50));
    EXPECT_FALSE(at(-152, 50));  // two tiles off the grid: sea
    EXPECT_TRUE(at(-148, 50));

    CTerrainConditionEntity twoOfType2;
    twoOfType2.SetTerrainMask(1 << 2);
    twoOfType2.SetRequiredCells(2);
    CGroundMap::SetTerrainConditions(
        [&](int id) -> const CTerrainConditionEntity* { return id == 7 ? &twoOfType2 : nullptr; });
    log->SetTerrainConditionIds({7});
    EXPECT_FALSE(at(-150, 50));  // types 0, 3, 0
    EXPECT_FALSE(at(-147, 50));  // 0, 0, 2: -146 is cell 0's last column
    EXPECT_TRUE(at(-146, 50));   // 0, 2, 2
    CGroundMap::SetTerrainConditions({});
    EXPECT_TRUE(at(-150, 50));  // no table: no conditions
}

}  // namespace
