// The pet building on a test town: a new egg and the tutorial pet, its
// reminder, the care rewards, the reward bubble and its collect, upgrades,
// and its whole record through a save and a load of its town.

#include <gtest/gtest.h>
#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/PetTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CPetBuildingUpgradeTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/entities/types/PetLevels.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/PetBuildingScreens.h"
#include "game/contracts/PetReminders.h"
#include "game/contracts/Purse.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/PetBuilding.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::CPetBuilding;

// The save and load test spells the same tag as "PETS" in its JSON, so the two have to change
// together.
const std::uint32_t kPets = MakeEntityTag("PETS");
// The kennel's template id. The town JSON of the last test repeats it as a literal TemplateId,
// because a raw string can't use the constant.
constexpr int kKennel = 4251;
// In level order: index 0 is the upgrade a new building starts with, index 2 the last one it can
// reach.
constexpr int kUpgrades[3] = {4201, 4202, 4203};
// Both price lists are indexed like kUpgrades. The upgrade test passes the same numbers as
// literals: 25 is the ruby price of index 2, 2000 the coin price of index 1.
constexpr int kRubyPrices[3] = {0, 10, 25};
constexpr int kCoinPrices[3] = {0, 2000, 8000};

// Keeps the reminders in a map, so a test can look one up by the pet's key. Only setting, removing
// and IsEggEntry work on that map; the other queries give fixed empty answers.
struct Reminders : game::IPetReminders {
    struct Entry {
        std::uint64_t fireTime;
        std::string text;
        bool isEgg;
    };
    // Setting a key again overwrites its entry, so the size of the map counts different pets, not
    // calls.
    void SetEntry(std::uint64_t key, std::uint64_t fireTime, const std::string& text, bool isEgg) override {
        entries[key] = {fireTime, text, isEgg};
    }
    void RemoveEntry(std::uint64_t key) override { entries.erase(key); }
    std::int64_t FindNextEntry(std::uint64_t&, std::string&, bool, std::int64_t) const override { return 0; }
    // The count comes first because at() throws on a key that isn't there; an unknown key is
    // simply no egg.
    bool IsEggEntry(std::uint64_t key) const override { return entries.count(key) && entries.at(key).isEgg; }
    bool HasPetEntries() const override { return false; }
    bool HasEggEntries() const override { return false; }
    void GetFirstPetText(std::string&) const override {}
    void GetFirstEggText(std::string&) const override {}
    std::map<std::uint64_t, Entry> entries;
};

// Stands in for the upgrade window. Each opening adds one pointer, so the size of the list tells
// whether a tap opened the window once more. The pointers aren't owned and hold only while the
// building is on its map.
struct Screens : game::IPetBuildingScreens {
    void OpenUpgradeWindow(CPetBuilding& building) override { opened.push_back(&building); }
    std::vector<CPetBuilding*> opened;
};

// Energy as the test sets it; every change is recorded.
struct Wallet : game::IPurse {
    // Type 1 stays at 40 whatever is applied. The upgrade test finds the same 40 as the first
    // value of the event for a price paid in that money.
    std::int32_t GetMoney(std::int32_t type) const override { return type == 1 ? 40 : 0; }
    bool HasEnoughEnergy(int amount) override {
        // Counts the questions too, so a test can prove that a tap with nothing to collect never
        // gets as far as the purse.
        ++energyAsks;
        return energy >= amount;
    }
    // Accepts every change, even one that takes the energy below zero. The refusal must therefore
    // come from the caller asking HasEnoughEnergy first.
    bool Apply(const game::PurseChange& change) override {
        changes.push_back(change);
        if (change.entry == game::PurseEntry::kEnergy) energy += change.amount;
        return true;
    }
    int energy = 5;
    int energyAsks = 0;
    std::vector<game::PurseChange> changes;
};

// The kennel: three upgrade levels (coin factors 1, 1.5, 2), stats rows of
// upgrade level 0 for pet levels 0 to 10 (coins 7, sleep 30 s).
void AddKennelTables() {
    CTemplateManager& templates = *CTemplateManager::GetInstance();
    auto kennel = std::make_shared<CPetBuildingTemplateEntity>();
    kennel->SetId(kKennel);
    kennel->SetSizeX(2);
    kennel->SetSizeY(2);
    kennel->SetTextId("STR_PET_HOUSE_PUPPY");
    kennel->SetDefaultPetNameKey("STR_PET_DEFAULT_NAME_PUPPY");
    kennel->SetTrackingItemId(4251);
    kennel->SetTrackingItemType(6);
    // The position in this list is the upgrade level, so GetCoinReward(1) takes its factor from
    // kUpgrades[1].
    kennel->m_petIntList3.assign(std::begin(kUpgrades), std::end(kUpgrades));
    templates.Insert(kKennel, kennel);
    const float factors[3] = {1.0f, 1.5f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        auto upgrade = std::make_shared<CPetBuildingUpgradeTemplateEntity>();
        upgrade->SetId(kUpgrades[i]);
        upgrade->SetStatFactor1(factors[i]);
        upgrade->SetInt2(kRubyPrices[i]);
        upgrade->SetInt3(kCoinPrices[i]);
        templates.Insert(kUpgrades[i], upgrade);
    }
    CPetLevelStatsManager& stats = *CPetLevelStatsManager::CreateInstance();
    // The bound is inclusive: the highest level needs a row of its own.
    for (int level = 0; level <= kMaxPetLevel; ++level) {
        auto row = std::make_shared<CPetLevelStatsEntity>();
        // Ids start at 1 while levels start at 0, so the row of level 0 has id 1. The care reward
        // test finds its row with the same + 1.
        row->SetId(level + 1);
        row->SetLevel(level);
        row->SetCareRewardA(7);
        // Together with a sleep start of 0 this gives the fire time of 30 that the egg reminders
        // are checked for.
        row->SetNotificationDelay(30);
        // Only the first upgrade is named here. Rewards of higher upgrade levels come from these
        // same rows, multiplied by the level's factor.
        row->m_upgradeIds = {kUpgrades[0]};
        stats.Insert(level + 1, row);
    }
}

// Holds the fakes, the town that uses them and the kennel's tables. The members, the town among
// them, are built before the constructor body runs, so the tables and the factory are registered
// in a town that is still without pets; tests place their buildings afterwards.
class PetBuildingTest : public ::testing::Test {
protected:
    PetBuildingTest() {
        AddKennelTables();
        CPetBuilding::Register();
    }
    // This body runs before the members are destroyed, so the stats manager is gone by the time
    // the town is taken down. DestroyInstance pairs with the CreateInstance in AddKennelTables and
    // gives each test fresh rows.
    ~PetBuildingTest() override { CPetLevelStatsManager::DestroyInstance(); }

    // Row 10 is fixed and only the column varies. A kennel covers 2 x 2 tiles, so columns 10 and
    // 14 don't overlap. The cast gives null if the factory made some other element, which is why
    // callers assert on the result.
    CPetBuilding* Place(int column, bool first = true) {
        return dynamic_cast<CPetBuilding*>(town.Place(kPets, kKennel, column, 10, 0, first));
    }

    Reminders reminders;
    Screens screens;
    Wallet wallet;
    // Declared last because its session refers to the three fakes above: they are built before the
    // town and destroyed after it.
    towntest::TownFixture town{
        game::Session{.petBuildingScreens = screens, .petReminders = reminders, .purse = wallet}};
};

TEST_F(PetBuildingTest, APlacedBuildingHoldsANewEggAndOnlyTheFirstIsTheTutorialPet) {
    // 40 is the last step at which a building can still become the tutorial pet; the next test
    // takes 41. Becoming it sets the step back to 0, as checked below.
    town.player.petTutorialStep = 40;
    CPetBuilding* first = Place(10);
    ASSERT_NE(first, nullptr) << "the factory makes pet buildings";
    EXPECT_EQ(first->GetPetXp(), CPetBuildingEntity::PET_XP_NEW_EGG);
    EXPECT_EQ(first->GetPetEntity().GetPetName(), "");
    EXPECT_TRUE(first->GetPetEntity().IsTutorialPet());
    EXPECT_EQ(town.player.petTutorialStep, 0);

    // Step 7 is well under the limit, so only the tutorial pet already in the town can keep the
    // second building from becoming one.
    town.player.petTutorialStep = 7;
    CPetBuilding* second = Place(14);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->GetPetEntity().IsTutorialPet());
    EXPECT_EQ(town.player.petTutorialStep, 7);

    // Each has its own egg reminder, due at once (a new egg slept from 0).
    ASSERT_EQ(reminders.entries.size(), 2u);
    for (const CPetBuilding* pet : {first, second}) {
        const std::uint64_t key = pet->GetPetEntity().GetReminderKey();
        ASSERT_EQ(reminders.entries.count(key), 1u);
        EXPECT_TRUE(reminders.entries[key].isEgg);
        EXPECT_EQ(reminders.entries[key].fireTime, 30u);
    }

    // Deleted for good, its reminder goes; the other stays.
    const std::uint64_t firstKey = first->GetPetEntity().GetReminderKey();
    town.Map().RemoveElement(first, true);
    EXPECT_EQ(reminders.entries.count(firstKey), 0u);
    EXPECT_EQ(reminders.entries.size(), 1u);
}

TEST_F(PetBuildingTest, PastTutorialStepFortyNoBuildingBecomesTheTutorialPet) {
    town.player.petTutorialStep = 41;
    CPetBuilding* pet = Place(10);
    ASSERT_NE(pet, nullptr);
    EXPECT_FALSE(pet->GetPetEntity().IsTutorialPet());
    EXPECT_EQ(town.player.petTutorialStep, 41);
}

TEST_F(PetBuildingTest, CareRewardsAreTheBaseTimesTheUpgradeFactorRoundedAtHalf) {
    CPetBuilding* pet = Place(10);
    ASSERT_NE(pet, nullptr);
    // The reward is read from the row of the pet's level, so the experience is fixed before that
    // level picks the row to edit.
    pet->GetPetEntityForEdit().SetPetXp(0);
    // The template and the row are the shared objects the managers hold, not copies. Editing them
    // in the loop changes what the placed building reads at its next call.
    auto upgrade = std::dynamic_pointer_cast<CPetBuildingUpgradeTemplateEntity>(
        CTemplateManager::GetInstance()->GetItemById(kUpgrades[1]));
    auto row = CPetLevelStatsManager::GetInstance()->GetItemById(pet->GetPetLevel() + 1);
    // The halves are the telling cases: 7 x 1.5 = 10.5 gives 11 and 9 x 0.5 = 4.5 gives 5, where
    // rounding to even would give 10 and 4. 3 x 1.25 = 3.75 gives 4, so nothing is cut off either.
    const struct {
        int base;
        float factor;
        int coins;
    } cases[] = {{7, 1.5f, 11}, {10, 1.0f, 10}, {3, 1.25f, 4}, {5, 1.1f, 6},
                 {1, 1.0f, 1},  {0, 2.0f, 0},   {9, 0.5f, 5}};
    for (const auto& c : cases) {
        row->SetCareRewardA(c.base);
        upgrade->SetStatFactor1(c.factor);
        EXPECT_EQ(pet->GetCoinReward(1), c.coins) << c.base << " x " << c.factor;
        EXPECT_EQ(ScalePetStat(c.factor, c.base), c.coins);
        // Only kUpgrades[1] is edited in the loop, so level 0 keeps its factor 1 and returns the
        // base unchanged.
        EXPECT_EQ(pet->GetCoinReward(0), c.base) << "upgrade level 0 has factor 1";
    }
}

TEST_F(PetBuildingTest, TheBubbleShowsWhileRewardsWaitAndATapCollectsThemForOneEnergy) {
    CPetBuilding* pet = Place(10);
    ASSERT_NE(pet, nullptr);
    maptest::RecordingBackend backend;
    town.Map().GetIsoRenderer()->SetDrawBackend(&backend);
    // Draws this one pet into an emptied list and looks for the bubble by pointer, so other
    // sprites of the building don't count.
    const auto bubbleDrawn = [&] {
        backend.sprites.clear();
        pet->Draw(0.0f, 0.0f, 1.0f, 3);
        for (const auto& s : backend.sprites) {
            if (s.sprite == pet->GetBubble()) return true;
        }
        return false;
    };
    // Must hold before the first bubbleDrawn call: with a null bubble the comparison could match a
    // sprite that is null as well.
    ASSERT_NE(pet->GetBubble(), nullptr);
    EXPECT_FALSE(bubbleDrawn());

    // Nothing to collect: the window opens, no energy is asked.
    pet->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
    EXPECT_EQ(screens.opened, std::vector<CPetBuilding*>{pet});
    EXPECT_EQ(wallet.energyAsks, 0);

    CPetBuildingEntity& record = pet->GetPetEntityForEdit();
    // Two different amounts, so the icons below show which reward each one carries.
    record.SetPendingCoins(12);
    record.SetPendingPlayerXp(3);
    EXPECT_TRUE(bubbleDrawn());

    // No energy: the window again, the rewards wait.
    wallet.energy = 0;
    pet->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
    EXPECT_EQ(screens.opened.size(), 2u);
    EXPECT_EQ(record.GetPendingCoins(), 12);
    EXPECT_TRUE(town.icons.icons.empty());
    EXPECT_TRUE(wallet.changes.empty());

    // Exactly the price of one collect, so the balance must end at 0.
    wallet.energy = 1;
    pet->OnDefaultClick(game::CVisualMapObject::kClickActionPoint);
    EXPECT_EQ(screens.opened.size(), 2u);
    EXPECT_EQ(wallet.energy, 0);
    // The order matters to the checks: experience flies first, coins second.
    ASSERT_EQ(town.icons.icons.size(), 2u);
    EXPECT_EQ(town.icons.icons[0].amount, 3);
    EXPECT_EQ(town.icons.icons[0].kind, CPetBuilding::kExperienceIcon);
    EXPECT_EQ(town.icons.icons[1].amount, 12);
    EXPECT_EQ(town.icons.icons[1].kind, CPetBuilding::kCoinIcon);
    // Both amounts are cleared by the collect, so another tap can't pay them again and the bubble
    // goes away.
    EXPECT_EQ(record.GetPendingCoins(), 0);
    EXPECT_EQ(record.GetPendingPlayerXp(), 0);
    ASSERT_EQ(town.effects.shown.size(), 1u);
    EXPECT_EQ(town.effects.shown[0].kind, CPetBuilding::kCollectFx);
    EXPECT_EQ(town.host.tracked, (std::vector<std::pair<int, int>>{{13055, 44410}}));
    EXPECT_FALSE(bubbleDrawn());
}

TEST_F(PetBuildingTest, UpgradesStepToTheLastLevelAndTrackPaidOnes) {
    CPetBuilding* pet = Place(10);
    ASSERT_NE(pet, nullptr);
    // The rows build on each other, from level 0 to 1 to 2. The free step tracks nothing, the step
    // paid with money 1 tracks one event, and the third is refused because level 2 is the last of
    // three; a refusal leaves level and events alone.
    const struct {
        int price;
        int money;
        bool upgraded;
        int level;
        std::vector<std::pair<int, int>> tracked;  // event, first value
    } steps[] = {
        {0, 0, true, 1, {}},
        {25, 1, true, 2, {{13063, 40}}},
        {8000, 0, false, 2, {}},
    };
    for (const auto& s : steps) {
        // Cleared at each step, so a row lists only the events of its own upgrade.
        town.host.tracked.clear();
        EXPECT_EQ(pet->Upgrade(s.price, s.money), s.upgraded);
        EXPECT_EQ(pet->GetUpgradeLevel(), s.level);
        EXPECT_EQ(town.host.tracked, s.tracked);
    }
    // Coins: the price leads the event.
    pet->GetPetEntityForEdit().SetUpgradeLevel(0);
    town.host.tracked.clear();
    EXPECT_TRUE(pet->Upgrade(2000, 0));
    EXPECT_EQ(town.host.tracked, (std::vector<std::pair<int, int>>{{13062, 2000}}));
}

// A town of the user folder with a pet building whose every field is set:
// it loads as a pet building, not as a placeholder, and a save and a load
// give back the same record.
TEST_F(PetBuildingTest, ASaveAndALoadOfTheTownKeepEveryFieldOfThePetBuilding) {
    const kesto_test::TempDir user;
    kesto_test::UserFolderShell shell(user.Path() + "/");
    // The system keeps a pointer to this local object, so it has to be unset before the test
    // returns.
    kesto::System::SetShell(&shell);
    Json::Value json;
    std::string error;
    // Three values return below: ElementId 9 finds the building, CreationTime 77 is its reminder
    // key, and Int6 14 is read as the pending coins.
    ASSERT_TRUE(larktool::ParseJson(R"({
      "town": {"TownName": "Nook", "MapWidth": 40, "MapHeight": 40},
      "elements": [{"tag": "PETS", "fields": {
        "ElementId": 9, "TemplateId": 4251, "TileX": 6, "TileY": 7, "CreationTime": 77.0, "Mirrored": 1,
        "UpgradeLevel": 1, "Experience": 420, "Int1": 3, "Int2": 4, "Int3": 5, "Int4": 123456,
        "Name": "Rex", "Int5": 9, "Int6": 14, "Flag1": 1,
        "IntList1": [4301, 4302], "IntList2": [4351], "IntList3": [2], "IntList4": [1],
        "IntList5": [99], "IntList6": [3, 0], "IntList7": [50, 60], "IntList8": [1, 0]}}],
      "expansions": []})",
                                    json, error))
        << error;
    {
        // The folder name must match the one given to SetTownFile. The block closes the database
        // before a map opens the same town.
        tamsa::RecordDB db(kesto::System::GetUserFolder("gamemap2"));
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        ASSERT_TRUE(db.Save());
    }
    // Comparing the written record covers fields that have no check of their own here. EXPECT is
    // used because ASSERT can't stand in a function that returns a value.
    const auto bytes = [](const CPetBuilding& element) {
        CRecordBufferOutput out;
        EXPECT_TRUE(element.WriteRecord(out));
        return out.Bytes();
    };
    const auto load = [&](std::unique_ptr<game::CGameMap>& map) -> CPetBuilding* {
        // The old map goes before the new one is made, so the town comes from the saved files.
        // Every building pointer taken from the old map is dead from here on.
        map.reset();
        map = std::make_unique<game::CGameMap>(town.session, 800.0f, 600.0f);
        map->SetTownState(&town.visit);
        // State, file and island are set before LoadTown, which needs to know what to read.
        map->SetTownFile("gamemap2", false);
        map->SetIsland(2, 3);
        map->LoadTown();
        EXPECT_TRUE(map->GetKeptRecords().empty());
        EXPECT_FALSE(map->ArePlaceholdersBuilt());
        return dynamic_cast<CPetBuilding*>(map->GetElementById(9));
    };
    std::unique_ptr<game::CGameMap> map;
    CPetBuilding* pet = load(map);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->GetPetName(), "Rex");
    EXPECT_EQ(pet->GetUpgradeLevel(), 1);
    EXPECT_EQ(pet->GetPetEntity().GetPendingCoins(), 14);
    EXPECT_EQ(reminders.entries.count(77u), 1u) << "filed under the record's unique id";
    const std::vector<std::uint8_t> loaded = bytes(*pet);

    // Changed on the map, saved, loaded again.
    pet->GetPetEntityForEdit().SetPendingCoins(15);
    const std::vector<std::uint8_t> changed = bytes(*pet);
    // Proves that the change shows up in the bytes; otherwise the comparison after the reload
    // could pass without it being saved.
    ASSERT_NE(changed, loaded);
    ASSERT_TRUE(map->SaveMap());
    pet = load(map);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(bytes(*pet), changed);
    EXPECT_EQ(pet->GetPetEntity().GetPendingCoins(), 15);
    EXPECT_EQ(map->GetElements().size(), 1u) << "saved once";
    // The map and the cached sprites go while the shell and its folder still exist; only then is
    // the shell unset.
    map.reset();
    game::SpriteCache::ResetForTests();
    kesto::System::SetShell(nullptr);
}

}  // namespace
