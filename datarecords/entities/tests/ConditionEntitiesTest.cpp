// Rules the catalogue's tables carry: conditions by kind, seasons by date,
// task targets and skip prices, plant growth and growth spells, and the
// content pack of shop entries.

#include <gtest/gtest.h>

#include <map>

#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CConditionTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"

namespace {

// Answers condition queries from plain members, so a test sets just the facts it needs. Untouched,
// it describes a level 1 player with no counters and no camera.
class FakeConditionState : public IConditionState {
public:
    int GetPlayerLevel() const override { return Level; }
    int GetQuestCounter(int id) const override {
        // A lookup with find leaves the map unchanged, as a const method must, and gives 0 for a
        // counter that was never set.
        auto it = Counters.find(id);
        return it != Counters.end() ? it->second : 0;
    }
    bool HasUsablePack(int packId) const override { return packId == UsablePack; }
    bool HasVideoCamera() const override { return Camera; }

    int Level = 1;
    std::map<int, int> Counters;
    int UsablePack = -1;
    bool Camera = false;
};

// Season 5 runs from 24 Dec 2012 to 6 Jan 2013 (months count from 0).
class FakeSeasons : public ISeasonTable {
public:
    bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const override {
        if (id != 5) return false;
        // The span crosses a year's end: its first month (11) is greater than its last (0), so a
        // comparison that ignored the year would fail.
        first = {2012, 11, 24};
        last = {2013, 0, 6};
        return true;
    }
};

// The calendar takes a plain function, which can't carry state, so the date it returns lives here
// and tests move the day by assigning to it.
SCalendarDate g_today;
SCalendarDate FixedToday() {
    return g_today;
}

// Starts each test with an empty pack table, the fake seasons and a day inside season 5.
class ConditionEntitiesTest : public EntityRecordTest {
protected:
    void SetUp() override {
        EntityRecordTest::SetUp();
        TDLCTemplateManager::CreateInstance()->Clear();
        CSeasonCalendar::SetSeasonTable(&m_seasons);
        CSeasonCalendar::SetTodaySource(&FixedToday);
        g_today = {2012, 11, 30};
    }
    void TearDown() override {
        // The calendar holds a pointer to a member of this fixture, which is destroyed after the
        // test, so it must be taken back here.
        CSeasonCalendar::SetSeasonTable(nullptr);
        CSeasonCalendar::SetTodaySource(nullptr);
        TDLCTemplateManager::CreateInstance()->Clear();
        EntityRecordTest::TearDown();
    }

    // Builds a fresh condition per call, so no case in a table can affect the next.
    static bool Holds(int kind, int value, int param, const IConditionState& state) {
        CConditionTemplateEntity condition;
        condition.SetKind(static_cast<int8_t>(kind));
        condition.SetValue(value);
        condition.SetParam(param);
        return condition.Holds(state);
    }

    FakeSeasons m_seasons;
};

TEST_F(ConditionEntitiesTest, ConditionsHoldByKind) {
    auto pack = std::make_shared<CDLCTemplateEntity>();
    // Two different numbers are in play: 40 is the entry's key, which a condition of kind 3
    // carries as its param, and 3 is the pack the state is then asked about.
    pack->SetId(40);
    pack->SetPackId(3);
    TDLCTemplateManager::CreateInstance()->Insert(40, pack);

    FakeConditionState state;
    state.Level = 7;
    state.Counters = {{900, 1}, {901, 4}};
    state.UsablePack = 3;
    state.Camera = true;
    // Kind 0 wants the level to reach Value: 7 passes at level 7, 8 does not. Kind 1 wants the
    // counter named by the param to reach Value: 901 stands at 4, so 4 passes and 5 fails, while
    // 902 is absent and reads as 0. Kinds 5 and -1 have no rule and fail.
    const struct {
        int kind;
        int value;
        int param;
        bool holds;
    } cases[] = {
        {0, 7, 0, true},   {0, 8, 0, false},    // the player's level
        {1, 0, 900, true}, {1, 0, 902, false},  // a counter of at least 1 when Value is below 1
        {1, 4, 901, true}, {1, 5, 901, false}, {2, 0, 5, true},
        {2, 0, 77, true},                      // a season id without a season always applies
        {3, 0, 40, true},  {3, 0, 41, false},  // the pack entry 40 names pack 3; 41 is unknown
        {4, 0, 0, true},   {5, 0, 0, false},   {-1, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Holds(c.kind, c.value, c.param, state), c.holds)
            << c.kind << " " << c.value << " " << c.param;
    }
    // Each change breaks one condition that held above: entry 40 still names pack 3, the camera is
    // gone, and 7 January is one day past the season.
    state.UsablePack = 4;
    state.Camera = false;
    EXPECT_FALSE(Holds(3, 0, 40, state));
    EXPECT_FALSE(Holds(4, 0, 0, state));
    g_today = {2013, 0, 7};
    EXPECT_FALSE(Holds(2, 0, 5, state));
}

TEST_F(ConditionEntitiesTest, ASeasonIncludesBothOfItsEnds) {
    // 25 December 2011 has a day and month inside the span but the wrong year, and {2012, 10, 30}
    // is 30 November, so neither year nor month may be ignored.
    const struct {
        SCalendarDate day;
        bool active;
    } cases[] = {
        {{2012, 11, 23}, false}, {{2012, 11, 24}, true},  {{2012, 11, 31}, true},
        {{2013, 0, 1}, true},    {{2013, 0, 6}, true},    {{2013, 0, 7}, false},
        {{2011, 11, 25}, false}, {{2012, 10, 30}, false}, {{2013, 1, 1}, false},
    };
    for (const auto& c : cases) {
        g_today = c.day;
        EXPECT_EQ(IsSeasonActive(5), c.active) << c.day.Year << "-" << c.day.Month << "-" << c.day.Day;
        EXPECT_TRUE(IsSeasonActive(6));
    }
    CSeasonCalendar::SetSeasonTable(nullptr);
    // This day lies far outside season 5, so a true result can come only from the absent table.
    g_today = {2000, 0, 1};
    EXPECT_TRUE(IsSeasonActive(5));  // no season table: every id applies

    // The local date of the wall clock is a real date.
    CSeasonCalendar::SetTodaySource(nullptr);
    const SCalendarDate today = CSeasonCalendar::Today();
    EXPECT_GE(today.Year, 1970);
    EXPECT_TRUE(today.Month >= 0 && today.Month <= 11);
    EXPECT_TRUE(today.Day >= 1 && today.Day <= 31);
}

TEST_F(ConditionEntitiesTest, TasksNeedAtLeastOneEventAndPriceTheirSkip) {
    CTaskTemplateEntity task;
    EXPECT_EQ(task.GetRequiredCount(), 1);
    // Counts of 0 and below are raised to 1, which also keeps the division in the skip price away
    // from zero.
    task.SetTargetCount(0);
    EXPECT_EQ(task.GetRequiredCount(), 1);
    EXPECT_EQ(task.GetSkipPrice(0), 0);
    task.SetTargetCount(-4);
    EXPECT_EQ(task.GetRequiredCount(), 1);
    task.SetTargetCount(10);
    task.SetSkipPricePerUnit(3);
    EXPECT_EQ(task.GetRequiredCount(), 10);
    // The price is the remaining events times the unit price, divided by the target count and
    // rounded up: with 4 of 10 done, 6 * 3 = 18, and 1.8 becomes 2.
    EXPECT_EQ(task.GetSkipPrice(0), 3);   // (10 + 30 - 1) / 10
    EXPECT_EQ(task.GetSkipPrice(4), 2);   // (10 + 18 - 1) / 10
    EXPECT_EQ(task.GetSkipPrice(10), 0);  // (10 + 0 - 1) / 10
    // The product is 4e18, far beyond 32 bits but within 64, so the arithmetic has to be done in
    // the wider type.
    task.SetSkipPricePerUnit(2000000000);
    task.SetTargetCount(2000000000);
    EXPECT_EQ(task.GetSkipPrice(0), 2000000000);  // no overflow on the way
}

TEST_F(ConditionEntitiesTest, PlantsGrowRipenStayReadyAndWilt) {
    CPlantTemplateEntity plant;
    plant.SetGrowMinutes(10);
    plant.SetWiltMinutes(1440);
    // Ages are in seconds: 10 minutes to grow is 600, with a change of state halfway at 300.
    // Wilting adds 1440 * 60 = 86400, so 87000 is the last ready second and 87001 is wilted.
    const std::pair<double, int> cases[] = {
        {0, 2}, {299, 2}, {300, 3}, {599, 3}, {600, 4}, {86999, 4}, {87000, 4}, {87001, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(plant.GetGrowthState(c.first), c.second) << c.first;
    plant.SetGrowMinutes(0);
    EXPECT_EQ(plant.GetGrowthState(1000), CPlantTemplateEntity::kNothingPlanted);

    // A full growth spell makes a crop ready at once; half of it moves the start back by half.
    plant.SetGrowMinutes(60);
    // 60 minutes are 3600 seconds, so the planting time moves to 6400 and the age becomes exactly
    // the 3600 at which the crop is ready.
    EXPECT_EQ(plant.GetPlantTimeAfterGrowthSpell(10000.0), 10000.0 - 3600.0);
    EXPECT_EQ(plant.GetGrowthState(10000.0 - plant.GetPlantTimeAfterGrowthSpell(10000.0)),
              CPlantTemplateEntity::kReady);
    plant.SetGrowthSpellPercent(50);
    EXPECT_EQ(plant.GetPlantTimeAfterGrowthSpell(10000.0), 10000.0 - 1800.0);
}

TEST_F(ConditionEntitiesTest, ShopEntriesOfAPackTakeThePacksValue) {
    // Both ends of the run, 50324 and 50331, take the pack, their outer neighbours don't, and
    // 50327 is an exception inside the run.
    const std::pair<int, int> cases[] = {
        {50324, 9}, {50331, 9}, {50327, -3}, {50323, -3}, {50332, -3}, {60000, -3},
    };
    for (const auto& c : cases) {
        CMarketPriceEntity price;
        price.SetId(c.first);
        price.ResolvePackId(9);
        EXPECT_EQ(price.GetPackId(), c.second) << c.first;
    }
    // An entry that already has its pack keeps it.
    CMarketPriceEntity assigned;
    // This id would take 9 if it had no pack, so the 2 shows that the assigned value wins.
    assigned.SetId(50324);
    assigned.SetPackId(2);
    assigned.ResolvePackId(9);
    EXPECT_EQ(assigned.GetPackId(), 2);
}

}  // namespace
