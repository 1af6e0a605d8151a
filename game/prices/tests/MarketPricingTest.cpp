// The price arithmetic (skip cost, exchange ratio, currency names) and the
// lookups in the loaded price table: lowest record id first, seasons, the
// condition texts.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/prices/MarketPriceManager.h"
#include "game/prices/MarketPricing.h"

namespace {

// Rounds up to whole blocks of 600 seconds: 601 s costs 2 rubies and 86400 s costs 144. Zero and
// negative times cost nothing, and a result beyond int stops at INT_MAX, as for 2^50 s.
TEST(MarketPricingTest, SkipCostIsOneRubyPerStartedTenMinutes) {
    const struct {
        std::int64_t seconds;
        int rubies;
    } cases[] = {{-5, 0},
                 {0, 0},
                 {1, 1},
                 {599, 1},
                 {600, 1},
                 {601, 2},
                 {3600, 6},
                 {4200, 7},
                 {36000, 60},
                 {86400, 144},
                 {86401, 145},
                 {INT_MAX, 3579140},
                 {std::int64_t{1} << 50, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(CMarketPricing::GetSkipCost(c.seconds), c.rubies) << c.seconds << " s";
}

TEST(MarketPricingTest, CurrencyRatioAndNames) {
    const struct {
        int from;
        int to;
        float ratio;
    } ratios[] = {{0, 0, 1.0f}, {1, 1, 1.0f}, {0, 1, 100.0f}, {1, 0, 0.01f},
                  {0, 5, 1.0f}, {5, 1, 1.0f}, {-1, 0, 1.0f}};
    // Only the pairs 0 to 1 and 1 to 0 have a ratio of their own, 100 and 0.01; an equal pair or
    // an unknown kind, such as 5 or -1, gives 1.
    for (const auto& r : ratios) {
        EXPECT_FLOAT_EQ(CMarketPricing::GetCurrencyRatio(r.from, r.to), r.ratio) << r.from << " to " << r.to;
    }
    const struct {
        const char* name;
        int kind;
    } names[] = {{"rubies", 1},       {"game_coins", 0}, {"coin", 0}, {"Coins", -1}, {"RUBIES", -1},
                 {"coins_rubies", 1}, {"gems", -1},      {"", -1},    {nullptr, -1}};
    // Matching is case-sensitive, and -1 means no currency, also for null and empty names.
    // "coins_rubies" names both and gives 1, so rubies win over coins.
    for (const auto& n : names) {
        EXPECT_EQ(CMarketPricing::CurrencyFromName(n.name), n.kind)
            << (n.name != nullptr ? n.name : "(null)");
    }
}

TEST(MarketPricingTest, ConditionTextsCountOnlyWhenBothAreSet) {
    const struct {
        const char* first;
        const char* second;
        bool conditional;
    } cases[] = {{"a", "b", true},   {"a", "", false},    {"", "b", false},  {"a", "''", false},
                 {"\"", "b", false}, {"'", "\"\"", true}, {"'''", "x", true}};
    // The quote cases pin what counts as unset: an empty text, two single quotes or one double
    // quote. One single quote, two double quotes or three single quotes do count as text.
    for (const auto& c : cases) {
        CMarketPriceEntity r;
        r.SetString2(c.first);
        r.SetString3(c.second);
        EXPECT_EQ(CMarketPricing::IsConditional(r), c.conditional) << c.first << " / " << c.second;
    }
}

// Seasons 7 (active today) and 8 (over); ids that name no season pass.
class TestSeasons : public ISeasonTable {
public:
    // Months count from 0, so season 7 runs from 1 January to 31 December 2027 and season 8 from 1
    // January to 1 February 2026.
    bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const override {
        if (id == 7) {
            first = {2027, 0, 1};
            last = {2027, 11, 31};
            return true;
        }
        if (id == 8) {
            first = {2026, 0, 1};
            last = {2026, 1, 1};
            return true;
        }
        return false;
    }
};

SCalendarDate Today() {
    // 15 March 2027, inside season 7 and after season 8.
    return {2027, 2, 15};
}

class MarketPriceTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        TMarketPriceManager::CreateInstance();
        CSeasonCalendar::SetSeasonTable(&m_seasons);
        CSeasonCalendar::SetTodaySource(&Today);
        // id, template, subcategory, season
        Add(30, 500, 16, -1);
        // The ids go in out of order, so a lookup that followed insertion would find 30 before 10
        // for template 500. This record's season is over.
        Add(10, 500, 16, 8);
        Add(20, 600, 16, 7);
        Add(40, 700, 65, 7);
        Add(50, 500, 18, 0);
    }
    void TearDown() override {
        // The calendar was given the address of m_seasons, a member of this fixture, so both hooks
        // are taken back before the fixture goes.
        CSeasonCalendar::SetTodaySource(nullptr);
        CSeasonCalendar::SetSeasonTable(nullptr);
        TMarketPriceManager::DestroyInstance();
    }
    static void Add(int id, int templateId, int subcategory, int season) {
        auto r = std::make_shared<CMarketPriceEntity>();
        r->SetId(id);
        r->SetTemplateId(templateId);
        r->SetSubcategory(subcategory);
        r->SetSeasonId(season);
        TMarketPriceManager::GetInstance()->Insert(id, r);
    }
    TestSeasons m_seasons;
};

TEST_F(MarketPriceTableTest, FindsTheLowestRecordIdOfATemplate) {
    ASSERT_NE(CMarketPricing::FindPriceEntity(500), nullptr);
    EXPECT_EQ(CMarketPricing::FindPriceEntity(500)->GetId(), 10)
        << "season plays no part in the plain lookup";
    EXPECT_EQ(CMarketPricing::FindPriceEntity(999), nullptr);
    ASSERT_NE(CMarketPricing::FindPriceEntityById(40), nullptr);
    EXPECT_EQ(CMarketPricing::FindPriceEntityById(40)->GetTemplateId(), 700);
    EXPECT_EQ(CMarketPricing::FindPriceEntityById(500), nullptr) << "a template id is no record id";
    TMarketPriceManager::DestroyInstance();
    EXPECT_EQ(CMarketPricing::FindPriceEntity(500), nullptr) << "no table, no record";
    // TearDown destroys an instance, so the test puts one back.
    TMarketPriceManager::CreateInstance();
}

TEST_F(MarketPriceTableTest, CollectionsKeepRecordOrderAndActiveSeasons) {
    std::vector<std::shared_ptr<CMarketPriceEntity>> records;
    CMarketPricing::CollectPriceEntities(500, records);
    // Template 500 has records 10, 30 and 50; 10 drops out with its season, and the rest come in
    // id order.
    ASSERT_EQ(records.size(), 2u) << "season 8 is over";
    EXPECT_EQ(records[0]->GetId(), 30);
    EXPECT_EQ(records[1]->GetId(), 50);
    std::vector<int> ids;
    CMarketPricing::CollectTemplateIdsOfSubcategory(16, ids);
    // The order is that of record ids, not template ids: 20 gives 600, then 30 gives 500. Record
    // 10 is out of season.
    EXPECT_EQ(ids, (std::vector<int>{600, 500}));
}

}  // namespace
