#include <gtest/gtest.h>

#include <limits>

#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/pets/PetData.h"
#include "game/pets/testing/PetTestSupport.h"

namespace {

using game::CPetData;
using Stat = game::CPetData::Stat;
using pettest::PetTest;

// Building 900 with two upgrades (the second pays 1.5 times the coins);
// an egg takes 3 taps and incubates 50 s, a pet takes 2 taps, 10 play and
// 10 food points a cycle and sleeps 100 s.
std::string CareTables() {
    // The raw string leaves the "records" array open; the loop appends the level rows, each with
    // its leading comma, and the return closes the array and the object.
    std::string json = R"({"records": [
  {"tag": "PETB", "fields": {"Id": 900, "TextId": "STR_HOUSE", "DefaultPetNameKey": "STR_PUP", "TrackingItemId": 4900,
                             "PetIntList1": [81, 82, 83, 84], "PetIntList2": [71, 72, 73, 74], "PetIntList3": [901, 902]}},
  {"tag": "PETU", "fields": {"Id": 901}},
  {"tag": "PETU", "fields": {"Id": 902, "StatFactor1": 1.5}},
  {"tag": "PETF", "fields": {"Id": 71, "FoodInt1": -1, "FoodInt2": 5, "FoodInt4": 2, "FoodInt5": 10, "TrackingItemId": 171}},
  {"tag": "PETF", "fields": {"Id": 72, "FoodInt1": 3, "FoodInt2": 1, "FoodInt4": 2, "FoodInt5": 10}},
  {"tag": "PETF", "fields": {"Id": 73, "FoodInt1": -1, "FoodInt2": 3, "FoodInt4": 2, "FoodInt5": 10}},
  {"tag": "PETF", "fields": {"Id": 74, "FoodInt1": 2, "FoodInt2": 9, "FoodInt4": 2, "FoodInt5": 10}},
  {"tag": "PETT", "fields": {"Id": 81, "ToyInt1": 1, "ToyInt2": 4, "ToyInt3": 3, "TimeMinutes": 10, "TrackingItemId": 181}},
  {"tag": "PETT", "fields": {"Id": 82, "ToyInt1": -1, "ToyInt2": 2, "ToyInt3": 3, "TimeMinutes": 10}},
  {"tag": "PETT", "fields": {"Id": 83, "ToyInt1": 5, "ToyInt2": 6, "ToyInt3": 3, "TimeMinutes": 10}},
  {"tag": "PETT", "fields": {"Id": 84, "ToyInt1": 2, "ToyInt2": 1, "ToyInt3": 3, "TimeMinutes": 10}})";
    // One row per pet level 0 to 10, with ids 1 to 11. Each row names both upgrades, so the base
    // numbers are the same at either upgrade level and differences come from the upgrade's factor
    // alone.
    for (int level = 0; level <= 10; ++level) {
        const bool egg = level == 0;
        json +=
            ",\n  {\"tag\": \"PETW\", \"fields\": {\"Id\": " + std::to_string(level + 1) +
            ", \"Level\": " + std::to_string(level) + ", \"Int1\": " + (egg ? "3" : "2") +
            ", \"Int2\": 10, \"Int3\": 10, \"CareRewardA\": 7, \"CareExperience\": 5, \"CareRewardB\": 2" +
            ", \"NotificationDelay\": " + (egg ? "50" : "100") + ", \"UpgradeIds\": [901, 902]}}";
    }
    return json + "]}";
}

// Set as the building's creation time, and expected back as the key under which its reminders are
// registered.
constexpr std::uint64_t kKey = 777;

class PetCareTest : public PetTest {
protected:
    // The order matters: the base class resets the readers and the clock, the tables are loaded
    // next, and m_tables can be built only from managers that already hold building 900.
    void SetUp() override {
        PetTest::SetUp();
        pettest::LoadTables(CareTables());
        StringMgr::CreateInstance()->LoadFromText("STR_HOUSE#$#Puppy House\n#$#STR_PUP#$#Buddy\n#$#");
        ASSERT_TRUE(m_tables.Load(900));
        m_entity.SetTemplateId(900);
        m_entity.SetCreationTime(static_cast<double>(kKey));
        m_entity.SetPetName("");
        m_entity.SetPetXp(CPetBuildingEntity::PET_XP_NEW_EGG);
    }
    // The visit goes first, while the entity, the strings and the managers it works with still
    // exist; then the setup is undone in reverse.
    void TearDown() override {
        m_pet.reset();
        StringMgr::DestroyInstance();
        PetTest::TearDown();
    }
    // Replaces the current visit by a new one over the same entity. A CPetData reference from an
    // earlier call dangles afterwards, which is why tests take a new reference or go through
    // m_pet. The old visit is destroyed only after the new one is built.
    CPetData& Visit() {
        m_pet = std::make_unique<CPetData>(
            m_entity, m_tables,
            CPetData::Services{m_keeper, Clock(), m_screen, m_quests, m_reminders, &m_tracking});
        return *m_pet;
    }
    // The building saved as a record and a new visit made from it read back.
    CPetData& SaveAndReload() {
        CRecordBufferOutput out;
        EXPECT_TRUE(CEntityRWRegistry::GetInstance().Write(out, m_entity, kHeadIdSave));
        // The old visit is dropped before the entity it was made from is overwritten.
        m_pet.reset();
        CRecordBufferInput in(out.Bytes());
        std::unique_ptr<CEntity> read = CEntityRWRegistry::GetInstance().ReadEntity(in);
        EXPECT_NE(read, nullptr);
        // Assigning into m_entity keeps the object's address and replaces its contents with what
        // the record held, so a value the writer did not save is not carried over from before.
        if (read != nullptr) m_entity = static_cast<CPetBuildingEntity&>(*read);
        return Visit();
    }
    // A hatched pet at `xp`, awake.
    CPetData& PetAt(int xp) {
        m_entity.SetPetXp(xp);
        // A start 1000 s ago is well past the 100 s a pet sleeps. Food, play and petting counters
        // are left as they are in the entity.
        m_entity.SetSleepStart(Now() - 1000);
        return Visit();
    }
    // Ids in the visit's current list order, so a test can compare the result of a sort.
    std::vector<int> FoodIds() const {
        std::vector<int> ids;
        for (int i = 0; i < m_pet->GetFoodCount(); ++i) ids.push_back(m_pet->GetFood(i)->GetId());
        return ids;
    }
    std::vector<int> ToyIds() const {
        std::vector<int> ids;
        for (int i = 0; i < m_pet->GetToyCount(); ++i) ids.push_back(m_pet->GetToy(i)->GetId());
        return ids;
    }

    game::CPetBuildingTables m_tables;
    CPetBuildingEntity m_entity;
    pettest::Keeper m_keeper;
    pettest::Screen m_screen;
    pettest::Quests m_quests;
    pettest::Tracking m_tracking;
    CPetLocalPNManager m_reminders;
    // Declared last and so destroyed first, before the members above that the visit was given.
    std::unique_ptr<CPetData> m_pet;
};

// Experience doubles as the egg's state: -2 is a new egg, -1 an incubating one and 0 a hatched
// pet. Three taps fill the egg's counter, which moves it one state on and restarts the counter, so
// six taps lead from -2 to 0.
TEST_F(PetCareTest, ANewEggIncubatesAfterAFullPettingAndHatchesAfterASecond) {
    CPetData& pet = Visit();
    ASSERT_EQ(pet.GetStatMax(Stat::kPetting), 3);
    const struct {
        int petXp;
        int counter;
        bool egg;  // an egg reminder is registered
    } taps[] = {{-2, 1, false}, {-2, 2, false}, {-1, 0, true}, {-1, 1, true}, {-1, 2, true}, {0, 0, true}};
    // The loop moves the clock 1 s after each tap, so the taps fall at +0, +1 and +2 s.
    const std::int64_t incubationStart = Now() + 2;  // the third tap
    for (const auto& tap : taps) {
        pet.OnPetTouched();
        EXPECT_EQ(pet.GetPetXp(), tap.petXp);
        EXPECT_EQ(pet.GetStatValue(Stat::kPetting), tap.counter);
        EXPECT_EQ(m_reminders.IsEggEntry(kKey), tap.egg);
        SetNow(Now() + 1);  // well inside the incubation: taps hatch all the same
    }
    EXPECT_EQ(m_entity.GetSleepStart(), incubationStart);
    std::uint64_t key = 0;
    std::string text;
    // The loop has left the clock at +6 s; going back to the start of the incubation makes the
    // reminder's delay the full 50 s of the egg's row.
    SetNow(incubationStart);
    EXPECT_EQ(m_reminders.FindNextEntry(key, text, true, Now()), 50);
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(text, "Puppy House") << "an egg's reminder carries the building's name";

    EXPECT_EQ(pet.GetLevel(), 0) << "until the screen checks";
    pet.CheckLevelUp();
    EXPECT_EQ(pet.GetLevel(), 1);
    EXPECT_EQ(m_screen.calls, (std::vector<std::string>{"naming", "model", "town sprite"}));
    // The recorded events begin with the event id, so index 0 is the id and index 2 the second
    // value sent.
    EXPECT_EQ(m_tracking.events.back(), (std::vector<std::int64_t>{CPetData::kEventLevelUp, 4900, -1}));
    EXPECT_EQ(m_tracking.events.front()[0], CPetData::kEventCare);
    EXPECT_EQ(m_tracking.events.front()[2], 36201);
}

// AddXp stops one point below the next level's threshold and leaves the level-up pending;
// ConfirmLevelUp adds the missing point and CheckLevelUp then moves the level. Level 4 starts at
// 2233, so 2000 + 233 is held at 2232 and pending, while 2000 + 100 gives 2100 and is not.
TEST_F(PetCareTest, ExperienceStopsBelowTheNextLevelUntilTheLevelUpIsConfirmed) {
    // Two rows differ from the rest: an incubating egg at -1 goes to 0 however much is added, with
    // nothing pending, and a pet at 47179 has reached the last level and gains no more.
    const struct {
        int xp;
        int add;
        int after;
        bool pending;
    } cases[] = {
        {2232, 1, 2232, true}, {2232, 500, 2232, true},   {2000, 100, 2100, false}, {2000, 233, 2232, true},
        {-1, 5, 0, false},     {47179, 50, 47179, false}, {47178, 1, 47178, true},  {0, 206, 206, true},
    };
    for (const auto& c : cases) {
        CPetData& pet = PetAt(c.xp);
        pet.AddXp(c.add);
        EXPECT_EQ(pet.GetPetXp(), c.after) << c.xp << " + " << c.add;
        EXPECT_EQ(pet.IsLevelUpPending(), c.pending) << c.xp << " + " << c.add;
    }
    CPetData& pet = PetAt(2232);
    ASSERT_EQ(pet.GetLevel(), 3);
    int levelUps = 0;
    pet.SetLevelUpListener([&levelUps] { ++levelUps; });
    // Without a confirmation the check changes nothing; the listener count of 1 further down
    // covers both checks.
    pet.CheckLevelUp();
    EXPECT_EQ(pet.GetLevel(), 3);
    pet.ConfirmLevelUp();
    EXPECT_EQ(pet.GetPetXp(), 2233);
    pet.CheckLevelUp();
    EXPECT_EQ(pet.GetLevel(), 4);
    EXPECT_EQ(levelUps, 1);
    EXPECT_EQ(pet.GetXpIntoLevel(), 0);
    // Level 4 runs from 2233 up to the start of level 5 at 5454, a span of 3221 points.
    EXPECT_EQ(pet.GetXpSpanOfLevel(), 5454 - 2233);

    // An egg has a span of 1, and its progress is its raw experience, so it can be negative.
    CPetData& egg = PetAt(-2);
    EXPECT_EQ(egg.GetXpSpanOfLevel(), 1);
    EXPECT_EQ(egg.GetXpIntoLevel(), -2);
}

// Confirming at 47178 gives 47179, the start of level 10, and the check then sends one quest event
// with the building's template id. For the tutorial pet at step 33, 1019 becomes 1020, enough for
// level 3, yet the check sets step 37 and leaves the level at 2.
TEST_F(PetCareTest, TheLastLevelTellsTheQuestsAndTheTutorialPetWaitsForItsStep) {
    CPetData& pet = PetAt(47178);
    pet.ConfirmLevelUp();
    pet.CheckLevelUp();
    EXPECT_EQ(pet.GetLevel(), 10);
    EXPECT_EQ(m_quests.events, (std::vector<std::vector<int>>{{CPetData::kQuestPetAtMaxLevel, 900, 1}}));

    m_entity.SetTutorialPet(true);
    m_keeper.step = 33;
    CPetData& tutorial = PetAt(1019);
    tutorial.ConfirmLevelUp();
    // The screen is shared by both visits, so the calls of the first pet are cleared before the
    // check that is compared.
    m_screen.calls.clear();
    tutorial.CheckLevelUp();
    EXPECT_EQ(tutorial.GetLevel(), 2) << "the level waits for a later check";
    EXPECT_EQ(m_screen.calls, (std::vector<std::string>{"step 37"}));
}

// A cycle ends when petting, food and play are all full. The last action here is the second tap,
// which restarts the three counters, adds the cycle's experience, leaves coins and player
// experience pending in the entity and starts the sleep.
TEST_F(PetCareTest, ACareCycleRestartsTheCountersPutsThePetToSleepAndLeavesItsRewards) {
    m_entity.SetUpgradeLevel(1);
    m_entity.SetPetName("Rex");
    m_entity.SetPendingCoins(4);
    CPetData& pet = PetAt(300);
    pet.AddPlay(10);
    pet.AddFood(8);
    pet.AddFood(5);
    EXPECT_EQ(pet.GetStatValue(Stat::kFood), 10) << "8 of 10 fed 5 fills up";
    // Points past the maximum earn nothing: play gives 10, the first feeding 8, and the second
    // only the 2 that still fit, so 320.
    EXPECT_EQ(pet.GetPetXp(), 300 + 10 + 8 + 2);
    EXPECT_FALSE(pet.IsHappy()) << "the petting counter is empty";
    pet.OnPetTouched();
    EXPECT_TRUE(pet.IsHappy()) << "1 of 2 taps is at least 0.49";
    pet.OnPetTouched();
    // Each tap gives 1 experience, then the cycle its 5.
    EXPECT_EQ(pet.GetPetXp(), 320 + 2 + 5);
    for (Stat stat : {Stat::kPetting, Stat::kFood, Stat::kPlay}) EXPECT_EQ(pet.GetStatValue(stat), 0);
    // 7 times 1.5 is 10.5, which rounds to 11, and it is added to the 4 coins already waiting
    // rather than replacing them.
    EXPECT_EQ(m_entity.GetPendingCoins(), 4 + 11) << "7 coins times 1.5";
    EXPECT_EQ(m_entity.GetPendingPlayerXp(), 2);
    EXPECT_EQ(pet.GetSleepLeft(), 100);
    EXPECT_EQ(pet.GetSleepSkipPrice(), 1);
    std::uint64_t key = 0;
    std::string text;
    EXPECT_EQ(m_reminders.FindNextEntry(key, text, false, Now()), 100);
    EXPECT_EQ(text, "Rex");
    // PetAt set the sleep start 1000 s back before the visit was made, and the visit keeps that
    // value until CacheSleepStart, so the cached figure is -900 while GetSleepLeft already says
    // 100.
    EXPECT_EQ(pet.GetSleepLeftCached(), 100 - 1000) << "the cached start is the visit's";
    pet.CacheSleepStart();
    EXPECT_EQ(pet.GetSleepLeftCached(), 100);
    EXPECT_FALSE(pet.CanFeed(0)) << "asleep";
    SetNow(Now() + 100);
    EXPECT_TRUE(pet.CanFeed(0));
}

// At the shipped time ratio game time is past 32 bits: a sleep and an
// incubation begun then still run after the building is saved and read back.
TEST_F(PetCareTest, SleepAndIncubationBegunPastThirtyTwoBitsSurviveASaveAndLoad) {
    // Larger than 2^32 (4294967296), so a start squeezed into 32 bits anywhere on the way would
    // give a wrong time left.
    SetNow(21600000000);
    const struct {
        int petXp;
        std::int64_t left;
    } cases[] = {{CPetBuildingEntity::PET_XP_NEW_EGG, 50}, {300, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.petXp);
        m_entity.SetPetXp(c.petXp);
        // Clears the start left by the previous case, so the time left can come only from the
        // incubation or sleep begun below.
        m_entity.SetSleepStart(0);
        CPetData& pet = Visit();
        if (c.petXp < 0) {
            // The clock stands still during the taps, so the incubation starts at the current
            // time.
            for (int tap = 0; tap < 3; ++tap) pet.OnPetTouched();
            ASSERT_EQ(pet.GetPetXp(), CPetBuildingEntity::PET_XP_EGG_INCUBATING);
        } else {
            pet.StartSleep(Now());
        }
        SetNow(Now() + 10);
        CPetData& loaded = SaveAndReload();
        EXPECT_EQ(loaded.GetSleepLeft(), c.left - 10);
        // The reloaded visit takes its cached start from the saved one, so both figures agree: 40
        // s for the egg and 90 s for the pet.
        EXPECT_EQ(loaded.GetSleepLeftCached(), c.left - 10);
        EXPECT_EQ(loaded.GetSleepSkipPrice(), 1);
    }
}

// Toys and foods used up past 32 bits of game time keep cooling down after
// the building is saved and read back, and are ready once the cooldown ends.
TEST_F(PetCareTest, ItemsUsedUpPastThirtyTwoBitsStillCoolDownAfterASaveAndLoad) {
    SetNow(21600000000);
    CPetData& pet = PetAt(300);
    const int toyId = pet.GetToy(0)->GetId();
    const int foodId = pet.GetFood(0)->GetId();
    // Toy 81 allows 3 uses and food 71 allows 2; the last one starts the cooldown. No tap is
    // given, so the care cycle cannot complete and the pet stays awake.
    for (int use = 0; use < 3; ++use) pet.UseToy(0);
    SetNow(Now() + 5);
    for (int use = 0; use < 2; ++use) pet.UseFood(0);
    const std::int64_t toyStamp = Now() - 5;
    ASSERT_EQ(pet.GetToy(0)->GetUseStamp(), toyStamp);
    ASSERT_TRUE(pet.GetToy(0)->IsCoolingDown());
    ASSERT_TRUE(pet.GetFood(0)->IsCoolingDown());
    // Older readers find the stamps held within 32 bits.
    EXPECT_EQ(m_entity.ToyUseStamps()[0], std::numeric_limits<int32_t>::max());
    EXPECT_EQ(m_entity.FoodUseStamps()[0], std::numeric_limits<int32_t>::max());
    SetNow(Now() + 100);

    CPetData& loaded = SaveAndReload();
    ASSERT_EQ(loaded.GetToy(0)->GetId(), toyId);
    ASSERT_EQ(loaded.GetFood(0)->GetId(), foodId);
    auto* toy = loaded.GetToy(0);
    auto* food = loaded.GetFood(0);
    EXPECT_EQ(toy->GetUseStamp(), toyStamp);
    EXPECT_EQ(food->GetUseStamp(), toyStamp + 5);
    EXPECT_TRUE(toy->IsCoolingDown());
    EXPECT_TRUE(food->IsCoolingDown());
    EXPECT_EQ(toy->GetUseCount(), 3);
    EXPECT_EQ(food->GetUseCount(), 2);
    // Both cool down for 10 minutes from their last use.
    SetNow(toyStamp + 599);
    EXPECT_TRUE(toy->IsCoolingDown());
    SetNow(toyStamp + 600);
    EXPECT_FALSE(toy->IsCoolingDown());
    EXPECT_TRUE(food->IsCoolingDown());
    SetNow(toyStamp + 605);
    EXPECT_FALSE(food->IsCoolingDown());
}

// At this step the full cycle still restarts the counters, but the sleep start stays untouched and
// no reminder is registered.
TEST_F(PetCareTest, TheTutorialPetAtStep33FinishesItsCycleWithoutSleeping) {
    m_entity.SetTutorialPet(true);
    m_keeper.step = 33;
    CPetData& pet = PetAt(300);
    const std::int64_t sleepStart = m_entity.GetSleepStart();
    pet.AddPlay(10);
    pet.AddFood(10);
    pet.OnPetTouched();
    pet.OnPetTouched();
    EXPECT_EQ(pet.GetStatValue(Stat::kPlay), 0) << "the cycle ended";
    EXPECT_EQ(m_entity.GetSleepStart(), sleepStart);
    EXPECT_FALSE(m_reminders.HasPetEntries());
}

// Usable items come first, by rising points, and locked ones follow. Locks are looked up again at
// each sort, so changing the keeper between two sorts is enough to change the order.
TEST_F(PetCareTest, FoodsAndToysSortByLockThenLevelOrPoints) {
    m_keeper.level = 4;           // below 5: the special toy is locked
    CPetData& pet = PetAt(1020);  // level 3
    ASSERT_EQ(pet.GetLevel(), 3);
    pet.SortFoods();
    // Unlocked by points (73: 3, 71: 5, 74: 9; 72: 1 is also unlocked at 3).
    EXPECT_EQ(FoodIds(), (std::vector<int>{72, 73, 71, 74}));
    // This replaces the visit, so `pet` is no longer valid and the lines below use m_pet.
    PetAt(207);  // level 2: 72 (level 3) is locked
    m_pet->SortFoods();
    EXPECT_EQ(FoodIds(), (std::vector<int>{73, 71, 74, 72}));

    m_pet->SortToys();
    // Usable: 81 (4 points), 84 (1); then locked by level: 83 (5); the special last.
    EXPECT_EQ(ToyIds(), (std::vector<int>{84, 81, 83, 82}));
    m_keeper.unlocked.insert(83);
    m_keeper.level = 5;
    m_pet->SortToys();
    // 83 is owned; the special toy is not locked now, but is never usable by
    // level alone.
    EXPECT_EQ(ToyIds(), (std::vector<int>{84, 81, 83, 82}));
    m_keeper.unlocked.insert(82);
    m_pet->SortToys();
    // Owning 82 makes it usable, so all four now sort by points alone: 1, 2, 4 and 6.
    EXPECT_EQ(ToyIds(), (std::vector<int>{84, 82, 81, 83}));
}

// States are saved by list position after a sort, and the next visit has to match them to items by
// id, because it lists them in template order again.
TEST_F(PetCareTest, ItemStatesWrittenIntoTheSavedListsRestoreTheSameItems) {
    CPetData& pet = PetAt(300);
    pet.GetToy(1)->SetOwnedFlag(true);
    pet.UseToy(0);
    pet.UseToy(0);
    SetNow(Now() + 7);
    pet.UseFood(2);
    pet.GetFood(2)->SetSavedValue(42);
    pet.SaveFoodStates();
    pet.SortFoods();
    pet.SortToys();
    // A second save must replace the lists of the first, not append to them; the size check below
    // still expects 4.
    pet.SaveFoodStates();
    pet.SaveToyStates();
    EXPECT_EQ(m_entity.FoodIds().size(), 4u);
    EXPECT_EQ(m_tracking.events.back(), (std::vector<std::int64_t>{CPetData::kEventCare, 0, 36200, 4900, 0}));

    // Shared by toys and foods for comparison. For foods, `id` packs the id and the saved value
    // (73 with 42 gives 73042) and `flag` is whether the food is known.
    struct ItemState {
        int id, count;
        std::int64_t stamp;
        bool flag;
        bool operator==(const ItemState&) const = default;
    };
    auto toys = [](CPetData& p) {
        std::vector<ItemState> out;
        for (int i = 0; i < p.GetToyCount(); ++i) {
            auto* t = p.GetToy(i);
            out.push_back({t->GetId(), t->GetUseCount(), t->GetUseStamp(), t->GetOwnedFlag()});
        }
        // Sorting by id makes the comparison independent of the order the lists happen to be in.
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.id < b.id; });
        return out;
    };
    auto foods = [](CPetData& p) {
        std::vector<ItemState> out;
        for (int i = 0; i < p.GetFoodCount(); ++i) {
            auto* f = p.GetFood(i);
            out.push_back(
                {f->GetId() * 1000 + f->GetSavedValue(), f->GetUseCount(), f->GetUseStamp(), f->IsKnown()});
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.id < b.id; });
        return out;
    };
    // Copied out now, because the next Visit destroys the object behind `pet`.
    const std::vector<ItemState> savedToys = toys(pet);
    const std::vector<ItemState> savedFoods = foods(pet);
    EXPECT_EQ(savedToys[0], (ItemState{81, 2, Now() - 7, false}));
    EXPECT_EQ(savedToys[1].flag, true);
    EXPECT_EQ(savedFoods[2], (ItemState{73 * 1000 + 42, 1, Now(), false}));

    // The building saved and a new visit made from its record.
    CPetData& next = Visit();
    EXPECT_EQ(toys(next), savedToys);
    std::vector<ItemState> known = savedFoods;
    for (auto& f : known) f.flag = true;
    EXPECT_EQ(foods(next), known) << "every food in the saved lists is known";

    // Lists of different lengths restore only the positions all four have:
    // the saved order is 84, 82, 81, 83.
    ASSERT_EQ(m_entity.ToyIds(), (std::vector<int32_t>{84, 82, 81, 83}));
    // Only positions 0 and 1, toys 84 and 82, still have a stamp. Toys 81 and 83 therefore start
    // afresh, even though their ids and counts are still in the other lists.
    m_entity.ToyUseStamps().resize(2);
    CPetData& cut = Visit();
    ASSERT_EQ(cut.GetToyCount(), 4);
    EXPECT_TRUE(cut.GetToy(1)->GetOwnedFlag()) << "82, at position 1";
    EXPECT_EQ(cut.GetToy(0)->GetUseCount(), 0) << "81, at position 2";
    EXPECT_EQ(cut.GetToy(0)->GetUseStamp(), 0);
}

TEST_F(PetCareTest, CareNeedsAHatchedAwakePetAnIndexInRangeAndUsesLeft) {
    CPetData& egg = Visit();
    EXPECT_FALSE(egg.CanFeed(0)) << "an egg eats nothing";
    CPetData& pet = PetAt(300);
    EXPECT_TRUE(pet.CanFeed(0));
    EXPECT_FALSE(pet.CanFeed(-1));
    EXPECT_FALSE(pet.CanFeed(4));
    EXPECT_FALSE(pet.CanPlay(99));
    pet.UseFood(99);
    pet.UseToy(-3);
    EXPECT_EQ(pet.GetPetXp(), 300) << "out of range: nothing happens";
    // Food 71 gives 5 points, so two uses fill the counter of 10 and spend the food's uses at the
    // same time.
    pet.UseFood(0);
    pet.UseFood(0);
    EXPECT_EQ(pet.GetStatValue(Stat::kFood), 10);
    EXPECT_FALSE(pet.CanFeed(1)) << "the food counter is full";
    // Emptying the counter separates the two reasons for a refusal: what still stops food 0 is its
    // spent uses.
    pet.SetStatValue(Stat::kFood, 0);
    EXPECT_FALSE(pet.CanFeed(0)) << "both uses spent";
    SetNow(Now() + 601);
    EXPECT_TRUE(pet.CanFeed(0)) << "the cooldown is over";
    EXPECT_EQ(pet.GetPetName(), "Buddy") << "unnamed: the kind's default name";
    EXPECT_FALSE(pet.HasPhotoFrames()) << "the house has no photo rows";
}

// A partial amount moves the tutorial on from step 17 for food and 27 for play; filling the
// counter does so from 19 or 22 and from 29 or 32. At other steps in the table, such as 20 or 30,
// even a full counter makes no call.
TEST_F(PetCareTest, TheTutorialPetsCareMovesTheTutorialOnByItsSteps) {
    m_entity.SetTutorialPet(true);
    const struct {
        const char* action;
        int step;
        int amount;
        std::vector<std::string> calls;
    } cases[] = {
        {"food", 17, 4, {"step 20"}},  {"food", 19, 10, {"step 23"}}, {"food", 22, 4, {}},
        {"food", 22, 10, {"step 23"}}, {"food", 20, 10, {}},          {"play", 27, 4, {"step 30"}},
        {"play", 29, 10, {"step 33"}}, {"play", 32, 10, {"step 33"}}, {"play", 32, 4, {}},
        {"play", 30, 10, {}},
    };
    for (const auto& c : cases) {
        m_keeper.step = c.step;
        // The counters live in the entity and would carry over from the case before, turning a
        // partial amount of 4 into a full counter.
        m_entity.SetFoodCounter(0);
        m_entity.SetPlayCounter(0);
        CPetData& pet = PetAt(300);
        // Cleared after the visit is made, so just the calls of the action itself are compared.
        m_screen.calls.clear();
        if (std::string(c.action) == "food")
            pet.AddFood(c.amount);
        else
            pet.AddPlay(c.amount);
        EXPECT_EQ(m_screen.calls, c.calls) << c.action << " " << c.amount << " at step " << c.step;
    }

    // Taps: the egg's first full petting at step 2 advances; at step 11 the
    // first tap of a new pet (experience 1 then) advances, and the tap that
    // fills the counter to its experience sets step 13.
    m_keeper.step = 2;
    m_entity.SetFoodCounter(0);
    m_entity.SetPlayCounter(0);
    CPetData& egg = PetAt(CPetBuildingEntity::PET_XP_NEW_EGG);
    m_screen.calls.clear();
    for (int tap = 0; tap < 3; ++tap) egg.OnPetTouched();
    EXPECT_EQ(m_screen.calls, (std::vector<std::string>{"advance"}));

    // The screen only records its calls and the keeper's step stays at 11, so both taps below are
    // judged at the same step. The first brings experience to 1 and advances; the second fills the
    // counter of 2 and sets step 13.
    m_keeper.step = 11;
    CPetData& pet = PetAt(0);
    m_screen.calls.clear();
    pet.OnPetTouched();
    EXPECT_EQ(pet.GetPetXp(), 1);
    EXPECT_EQ(m_screen.calls, (std::vector<std::string>{"advance"}));
    pet.OnPetTouched();
    EXPECT_EQ(pet.GetPetXp(), 2);
    EXPECT_EQ(m_screen.calls, (std::vector<std::string>{"advance", "step 13"}));
}

}  // namespace
