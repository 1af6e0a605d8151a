// The island tiles: their kinds, the bobbing and plate clocks, the names of
// the special islands from their text keys, the pressed tint and the plate
// frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/world/HexDrawableTile.h"

namespace {

using game::CHexDrawableTile;

const game::HexTileGeometry kGeometry = {194.0f, 160.0f, 291.0f, 320.0f, 80.0f, 38.8f};

std::unique_ptr<CHexDrawableTile> Special(int islandId) {
    return CHexDrawableTile::MakeSpecialIsland(kGeometry, 409, islandId, 960.0f);
}

TEST(HexDrawableTile, TheBobbingSwingsEveryFiveSeconds) {
    const struct {
        int clock;
        float offset;
    } cases[] = {{0, 50.0f}, {1250, 25.0f}, {2500, 0.0f}, {3750, 25.0f}, {5000, 50.0f}, {7500, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CHexDrawableTile::BobOffsetAt(c.clock), c.offset, 1e-4f) << "clock " << c.clock;

    // A tile's clock starts with its cell and runs with the frames.
    auto tile = Special(2);
    tile->SetCell(5, 18, 1250);
    tile->Update(1250);
    EXPECT_EQ(tile->GetBobClock(), 2500);
    EXPECT_NEAR(tile->GetBobOffset(), 0.0f, 1e-4f);
}

TEST(HexDrawableTile, ThePlateScrollClockTurnsPastThreeSeconds) {
    auto tile = Special(3);
    EXPECT_EQ(tile->GetPlateClock(), 3000);
    EXPECT_EQ(tile->GetPlateDirection(), 1);
    tile->Update(16);
    EXPECT_EQ(tile->GetPlateClock(), 3016);
    EXPECT_EQ(tile->GetPlateDirection(), -1);
    int frames = 0;
    while (tile->GetPlateDirection() == -1 && frames < 1000) {
        tile->Update(16);
        ++frames;
    }
    EXPECT_LE(tile->GetPlateClock(), -3001);
    EXPECT_GE(tile->GetPlateClock(), -3001 - 16);
    tile->Update(16);
    EXPECT_EQ(tile->GetPlateDirection(), 1);
}

TEST(HexDrawableTile, SpecialIslandsTakeTheirNamesFromTheirKeysAtEachUpdate) {
    const struct {
        int islandId;
        const char* key;
    } cases[] = {{2, "STR_DREAMLAND_NAME"},
                 {3, "STR_ONLINE_ADD_FRIENDS_ISLAND"},
                 {4, "STR_ONLINE_RANDOM_FRIEND"},
                 {5, "STR_COPPA_FAKE_NEIGHBOUR_FAIRYTOWN"},
                 {6, "STR_COPPA_FAKE_NEIGHBOUR_DWARFTOWN"},
                 {7, "STR_COPPA_FAKE_NEIGHBOUR_MUSHROOMS"},
                 {8, "STR_COPPA_FAKE_NEIGHBOUR_FAIRYPARK"},
                 {9, "STR_COPPA_FAKE_NEIGHBOUR_CASTLES"}};
    std::string table;
    for (const auto& c : cases)
        table += std::string(c.key) + "#$#name " + std::to_string(c.islandId) + "\n#$#";
    StringMgr::CreateInstance()->LoadFromText(table);
    for (const auto& c : cases) {
        auto tile = Special(c.islandId);
        EXPECT_EQ(tile->GetName(), "");
        tile->Update(16);
        EXPECT_EQ(tile->GetName(), "name " + std::to_string(c.islandId)) << c.key;
        EXPECT_STREQ(CHexDrawableTile::GetNameKey(c.islandId), c.key);
    }
    // The texts change with the language: the next update shows the new one.
    StringMgr::DestroyInstance();
    StringMgr::CreateInstance()->LoadFromText("STR_DREAMLAND_NAME#$#Traumland\n#$#");
    auto dream = Special(2);
    dream->Update(16);
    EXPECT_EQ(dream->GetName(), "Traumland");
    StringMgr::DestroyInstance();

    for (int id : {-2, -1, 1, 10}) EXPECT_EQ(CHexDrawableTile::GetNameKey(id), nullptr) << id;
}

TEST(HexDrawableTile, KindsCarryTheirIdsClassesNamesAndLevels) {
    auto entry = std::make_shared<CFriendCacheDataEntity>();
    entry->SetFriendId("sns:77");
    entry->SetDisplayName("Mira");
    entry->SetLevel(23);
    auto friendIsland = CHexDrawableTile::MakeFriendIsland(kGeometry, entry, 960.0f);
    auto town = CHexDrawableTile::MakeOwnTown(kGeometry, 256, "Larkton", 9, 960.0f);
    auto addFriends = Special(3);
    auto bridge = CHexDrawableTile::MakeBridge(*town, 1);

    const struct {
        const CHexDrawableTile* tile;
        int islandId, tileClass;
        const char* name;
        int level, friendLevel, plateFrame;
        bool labelEnabled;
    } cases[] = {
        {friendIsland.get(), 1, 4, "Mira", 23, 23, 74, true},
        {town.get(), -2, 0, "Larkton", 9, 0, 74, true},
        {addFriends.get(), 3, 4, "", 0, 0, 155, true},
        {bridge.get(), -1, 0, "", 0, 0, 74, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.islandId);
        EXPECT_EQ(c.tile->GetIslandId(), c.islandId);
        EXPECT_EQ(c.tile->GetTileClass(), c.tileClass);
        EXPECT_EQ(c.tile->GetName(), c.name);
        EXPECT_EQ(c.tile->GetLevel(), c.level);
        EXPECT_EQ(c.tile->GetFriendLevel(), c.friendLevel);
        EXPECT_EQ(c.tile->GetPlateFrame(), c.plateFrame);
        EXPECT_EQ(c.tile->IsLabelEnabled(), c.labelEnabled);
        EXPECT_TRUE(c.tile->IsLabelShown());
    }
    // The bridge keeps its parent's geometry and has no template.
    EXPECT_FLOAT_EQ(bridge->GetGeometry().columnOffset, 38.8f);
    EXPECT_EQ(bridge->GetTemplate(), nullptr);
    // The friend's level is read live.
    entry->SetLevel(24);
    EXPECT_EQ(friendIsland->GetFriendLevel(), 24);
}

}  // namespace
