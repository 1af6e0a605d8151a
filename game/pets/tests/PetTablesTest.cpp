/*
 * Checks the tables derived from pet building records: pictures per level, stats and rewards per
 * upgrade, models, scales, and the test for the last level. Most tests load a record set first,
 * then call Load on a CPetBuildingTables or one of the free Build functions, which read what was
 * loaded. Lists per level have 11 entries, indexed 0 to 10, with the egg at 0. The small record
 * set contains gaps, overlaps and levels out of range to reach the fallbacks.
 */
#include <gtest/gtest.h>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/entities/types/CPetLevelStatsEntity.h"
#include "game/pets/PetTables.h"
#include "game/pets/testing/PetTestSupport.h"
#include "game/prices/MarketPricing.h"

namespace {

using game::CPetBuildingTables;
using pettest::PetTest;

// Building 900: two upgrades, two scales and one model (short lists);
// building 910: no models and no scales.
constexpr const char* kSmallTables = R"({"records": [
  {"tag": "PETB", "fields": {"Id": 900, "PetIntList3": [901, 902, 999], "PetIntList4": [50, 100], "PetIntList5": [950]}},
  {"tag": "PETB", "fields": {"Id": 910, "PetIntList3": [901]}},
  {"tag": "PETU", "fields": {"Id": 901, "StatFactor1": 1.0, "StatFactor2": 1.0, "StatFactor3": 1.0}},
  {"tag": "PETU", "fields": {"Id": 902, "StatFactor1": 1.5, "StatFactor2": 2.0, "StatFactor3": 0.5}},
  {"tag": "PETM", "fields": {"Id": 950, "ModelFolder": "pets", "ModelFile": "pets/pup.btamsa", "ModelTemplate": "Pup"}},
  {"tag": "PETW", "fields": {"Id": 1, "Level": 0, "Int1": 4, "UpgradeIds": [901]}},
  {"tag": "PETW", "fields": {"Id": 2, "Level": 1, "Int1": 5, "Int2": 6, "Int3": 7, "CareRewardA": 7, "CareExperience": 10,
                             "CareRewardB": 3, "NotificationDelay": 30, "UpgradeIds": [901, 902]}},
  {"tag": "PETW", "fields": {"Id": 3, "Level": 1, "Int1": 8, "UpgradeIds": [902]}},
  {"tag": "PETW", "fields": {"Id": 4, "Level": 12, "UpgradeIds": [901]}},
  {"tag": "PETW", "fields": {"Id": 5, "Level": 2, "Int1": 99}},
  {"tag": "PETZ", "fields": {"Id": 1, "PetKind": 900, "MinLevel": 0, "MaxLevel": 10, "AvatarSprite": "sprites/a.sprite"}},
  {"tag": "PETZ", "fields": {"Id": 2, "PetKind": 900, "MinLevel": 3, "MaxLevel": 5, "AvatarSprite": "sprites/b.sprite",
                             "AvatarAnimation": "2", "AvatarSpriteFolder": "pets"}},
  {"tag": "PETZ", "fields": {"Id": 3, "PetKind": 900, "MinLevel": 8, "MaxLevel": 12, "AvatarSprite": "sprites/c.sprite"}},
  {"tag": "PETZ", "fields": {"Id": 4, "PetKind": 901, "MinLevel": 0, "MaxLevel": 10, "AvatarSprite": "sprites/d.sprite"}},
  {"tag": "PETI", "fields": {"Id": 1, "PetKind": 900, "MinLevel": 1, "MaxLevel": 2, "PhotoFile": "p1.png"}},
  {"tag": "PETI", "fields": {"Id": 2, "PetKind": 900, "MinLevel": 2, "MaxLevel": 3, "PhotoFile": "p2.png", "PhotoFolder": "photos"}},
  {"tag": "PETX", "fields": {"Id": 1, "PetKind": 900, "MinLevel": 10, "MaxLevel": 10, "PortraitSprite": "sprites/x.sprite"}}
]})";

class PetTablesTest : public PetTest {
protected:
    // The id must be among the loaded records, as the result is dereferenced; a record of another
    // class makes the cast throw.
    const CPetBuildingTemplateEntity& Template(int id) const {
        return dynamic_cast<const CPetBuildingTemplateEntity&>(
            *CTemplateManager::GetInstance()->GetItemById(id));
    }
};

TEST_F(PetTablesTest, RangeRowsFillTheirLevelsInIdOrderAndPhotosAppend) {
    pettest::LoadTables(kSmallTables);
    CPetBuildingTables tables;
    ASSERT_TRUE(tables.Load(900));
    std::vector<std::string> avatars;
    // Each level is written as file:animation to compare both at once. Ranges include both ends:
    // row 1 fills 0 to 10, then row 2 replaces 3 to 5 with b and animation 2. Row 4 belongs to
    // kind 901 and fills nothing here.
    for (const auto& avatar : tables.GetAvatars())
        avatars.push_back(avatar.file + ":" + std::to_string(avatar.animation));
    // The second row wins for 3 to 5; the third names level 12 and is ignored.
    EXPECT_EQ(avatars, (std::vector<std::string>{"a.bsprite:0", "a.bsprite:0", "a.bsprite:0", "b.bsprite:2",
                                                 "b.bsprite:2", "b.bsprite:2", "a.bsprite:0", "a.bsprite:0",
                                                 "a.bsprite:0", "a.bsprite:0", "a.bsprite:0"}));
    EXPECT_EQ(tables.GetAvatars()[4].group, "pets");
    for (const auto& town : tables.GetInTown()) EXPECT_EQ(town.file, "") << "no in-town rows";

    const auto photos = game::BuildPetPhotoFrames(900);
    // Photo rows add to a level and do not replace: the ranges 1 to 2 and 2 to 3 overlap at 2,
    // which gets both files in row order.
    const std::vector<size_t> counts{0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int level = 0; level <= kMaxPetLevel; ++level)
        EXPECT_EQ(photos[level].size(), counts[level]) << level;
    EXPECT_EQ(photos[2][0].file, "p1.png");
    EXPECT_EQ(photos[2][1].file, "p2.png");
    EXPECT_EQ(photos[2][1].group, "photos");
    const auto portraits = game::BuildPetLevelUpPortraits(900);
    EXPECT_EQ(portraits[9].file, "");
    EXPECT_EQ(portraits[10].file, "x.bsprite");
}

TEST_F(PetTablesTest, LevelStatsArePerUpgradeLevelAndAMissingRowReadsTheDefaults) {
    pettest::LoadTables(kSmallTables);
    CPetBuildingTables tables;
    ASSERT_TRUE(tables.Load(900));
    ASSERT_EQ(tables.GetUpgradeCount(), 3) << "an unknown upgrade id keeps its level";
    EXPECT_EQ(tables.GetUpgrade(2), nullptr);
    // Writes each level's row as its id, with 0 for no row; the ids in this set start at 1, so 0
    // is free for that.
    auto ids = [&tables](int upgrade) {
        std::vector<int> out;
        for (const auto& row : tables.GetStatsRow(upgrade)) out.push_back(row != nullptr ? row->GetId() : 0);
        return out;
    };
    // Row 5 names no upgrade; row 4's level is no pet level.
    EXPECT_EQ(ids(0), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Row 2 names both upgrades at level 1 and so reaches indexes 0 and 1. Row 3 names 902 alone
    // and takes that place afterwards, while index 0 keeps row 2.
    EXPECT_EQ(ids(1), (std::vector<int>{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0})) << "the later row wins";
    EXPECT_EQ(ids(2), std::vector<int>(11, 0));
    EXPECT_EQ(tables.GetPettingMax(1, 1), 8);
    EXPECT_EQ(tables.GetPlayMax(0, 1), 6);
    EXPECT_EQ(tables.GetFoodMax(0, 1), 7);
    EXPECT_EQ(tables.GetSleepSeconds(0, 1), 30);
    // Defaults answer both for a level without a row and for an upgrade index past the list, so
    // callers of these getters need no null check.
    EXPECT_EQ(tables.GetPettingMax(0, 2), 1) << "no row: the record's default";
    EXPECT_EQ(tables.GetSleepSeconds(1, 0), 21600);
    EXPECT_EQ(tables.GetPettingMax(5, 1), 1) << "no such upgrade level";

    // Rewards: upgrade level 0's base values times the current upgrade's factors.
    const struct {
        int upgrade;
        int coins, petXp, playerXp;
    } rewards[] = {{0, 7, 10, 3}, {1, 11, 20, 2}, {2, 7, 10, 3}};
    // Row 2 gives the base for level 1: 7, 10 and 3. Upgrade 1 has the factors 1.5, 2 and 0.5,
    // which give 10.5, 20 and 1.5, and the halves round up to 11 and 2. Its own stats row, row 3,
    // plays no part. Upgrade 2 has no record, so the base stays unchanged.
    for (const auto& r : rewards) {
        EXPECT_EQ(tables.GetCoinReward(r.upgrade, 1), r.coins) << r.upgrade;
        EXPECT_EQ(tables.GetPetXpReward(r.upgrade, 1), r.petXp) << r.upgrade;
        EXPECT_EQ(tables.GetPlayerXpReward(r.upgrade, 1), r.playerXp) << r.upgrade;
    }
    // A failed load also clears what the earlier load of 900 had filled, so nothing of the old
    // building can still be read.
    EXPECT_FALSE(tables.Load(901)) << "an upgrade is no pet building";
    EXPECT_EQ(tables.GetTemplate(), nullptr);
    EXPECT_EQ(tables.GetUpgradeCount(), 0);
}

TEST_F(PetTablesTest, ModelsStartWithTheEggAndShortListsRepeatTheirLastEntry) {
    pettest::LoadTables(kSmallTables);
    const auto models = game::BuildPetModels(Template(900));
    ASSERT_EQ(models.size(), 11u);
    EXPECT_EQ(models[0].group, "main");
    EXPECT_EQ(models[0].file, "egg.btamsa");
    EXPECT_EQ(models[0].templateName, "PetActor");
    for (int level = 1; level <= kMaxPetLevel; ++level) {
        EXPECT_EQ(models[level].file, "pets/pup.btamsa") << level;
        EXPECT_EQ(models[level].templateName, "Pup") << level;
    }
    const auto scales = game::BuildPetModelScales(Template(900));
    // The list values are percentages: 50 and 100 give 0.5 and 1 for levels 1 and 2, and the last
    // one repeats up to 10. These fractions are exact in binary, so plain equality works on the
    // floats.
    const std::vector<float> expected{0.25f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(scales, expected);

    // With both lists empty there is no last entry to repeat, so every level falls back to the
    // egg's model and its scale of 0.25.
    const auto eggs = game::BuildPetModels(Template(910));
    ASSERT_EQ(eggs.size(), 11u);
    for (const auto& model : eggs) EXPECT_EQ(model.file, "egg.btamsa");
    EXPECT_EQ(game::BuildPetModelScales(Template(910)), std::vector<float>(11, 0.25f));
}

TEST_F(PetTablesTest, TheDemoPetHouseHasEveryLevelOfEveryUpgradeAndPricedItems) {
    pettest::LoadDemoTables();
    CPetBuildingTables tables;
    ASSERT_TRUE(tables.Load(4251));
    ASSERT_EQ(tables.GetUpgradeCount(), 3);
    for (int upgrade = 0; upgrade < 3; ++upgrade) {
        for (int level = 0; level <= kMaxPetLevel; ++level) {
            const auto& row = tables.GetStatsRow(upgrade)[level];
            ASSERT_NE(row, nullptr) << "upgrade " << upgrade << " level " << level;
            EXPECT_LE(row->GetSleepSeconds(), 60) << "a headless run sleeps a few seconds";
        }
    }
    // This compares the rows' pointers, so it asks for separate records, not for different
    // numbers.
    EXPECT_NE(tables.GetStatsRow(0)[5], tables.GetStatsRow(2)[5]) << "the last upgrade has rows of its own";
    const auto& building = *tables.GetTemplate();
    // Ten entries cover levels 1 to 10, since the egg at 0 does not come from the lists, so no
    // level here relies on the repeated last entry.
    ASSERT_EQ(building.m_petIntList4.size(), 10u);
    ASSERT_EQ(building.m_petIntList5.size(), 10u);
    const auto models = game::BuildPetModels(building);
    EXPECT_EQ(models[0].file, "egg.btamsa");
    EXPECT_EQ(models[1].file, "pet.btamsa");
    EXPECT_EQ(models[10].templateName, "PetActor");
    const auto scales = game::BuildPetModelScales(building);
    EXPECT_FLOAT_EQ(scales[0], 0.25f);
    EXPECT_FLOAT_EQ(scales[10], 1.0f);
    for (const auto& avatar : tables.GetAvatars()) EXPECT_NE(avatar.file, "");
    for (const auto& town : tables.GetInTown()) EXPECT_NE(town.file, "");
    EXPECT_TRUE(game::BuildPetPhotoFrames(4251)[0].empty()) << "an egg has no photo frame";
    EXPECT_EQ(game::BuildPetPhotoFrames(4251)[1].size(), 2u);
    // An id in either list without a market row would be an item that is not for sale.
    for (int id : building.m_petIntList1) EXPECT_NE(CMarketPricing::FindPriceEntity(id), nullptr) << id;
    for (int id : building.m_petIntList2) EXPECT_NE(CMarketPricing::FindPriceEntity(id), nullptr) << id;
}

TEST_F(PetTablesTest, APetAtTheLastLevelIsAPetsBuildingOfTheTemplateWithItsExperience) {
    const struct {
        int templateId;
        int petXp;
        bool atMax;
    } cases[] = {{900, 47179, true}, {900, 99999, true}, {900, 47178, false}, {901, 47179, false}};
    // 47179 is the lowest experience that counts as the last level: one less fails, more still
    // passes. The last case has enough experience but the wrong template.
    for (const auto& c : cases) {
        CPetBuildingEntity pet;
        pet.SetTemplateId(c.templateId);
        pet.SetPetXp(c.petXp);
        EXPECT_EQ(game::IsPetAtMaxLevel(pet, 900), c.atMax) << c.templateId << " at " << c.petXp;
    }
    CHouseEntity house;
    // The house carries the matching template id, so only its class can make the answer false.
    house.SetTemplateId(900);
    EXPECT_FALSE(game::IsPetAtMaxLevel(house, 900)) << "no pet building";
}

}  // namespace
