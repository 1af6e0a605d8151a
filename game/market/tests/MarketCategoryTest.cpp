// The shop tabs: the fixed list, which records each predicate accepts
// (seasons, groups of sixteen, the new-items and top-10 lists), counts equal
// to the filtered view, and rebuilding the list.

#include <string>
#include <vector>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/market/MarketCategory.h"
#include "game/market/tests/MarketTestSupport.h"
#include "game/player/MarketCategories.h"

namespace {

using markettest::kActiveSeason;
using markettest::kFinishedSeason;
using markettest::MarketTest;

TEST_F(MarketTest, TheThirteenTabs) {
    // A second build replaces the list rather than adding to it.
    BuildMarketCategories();
    BuildMarketCategories();
    const std::vector<const CMarketCategory*>& tabs = GetMarketCategories();
    // Two builds still give 13 tabs, not 26.
    ASSERT_EQ(tabs.size(), 13u);
    const struct {
        const char* key;
        int value;
        int icon;
        int highlighted;
    } expected[] = {{"STR_UI_SHOP_TOP10", 8192, 345, 346}, {"STR_UI_SHOP_NEW_ITEMS", 4096, 26, 27},
                    {"STR_UI_SHOP_HOUSES", 16, 28, 29},    {"STR_UI_SHOP_SHOPS", 18, 34, 35},
                    {"STR_SHOP_WONDERS_TAB", 16384, 5, 6}, {"STR_UI_SHOP_PETS", 300, 43, 42},
                    {"STR_UI_SHOP_SHIRE", 2048, 30, 31},   {"STR_UI_SHOP_SHIRE", 17, 30, 31},
                    {"STR_UI_SHOP_RESOURCES", 21, 36, 37}, {"STR_UI_SHOP_DECORATIONS_SMALL", 65, 32, 33},
                    {"STR_UI_SHOP_ENERGY", 128, 38, 39},   {"STR_UI_SHOP_COINS", 1025, 41, 40},
                    {"STR_UI_QUEST_COINS", 1024, 360, 361}};
    // Two tabs share the key STR_UI_SHOP_SHIRE, so it is their filter values, 2048 and 17, that
    // tell them apart.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i]->GetTextKey(), expected[i].key) << i;
        EXPECT_EQ(tabs[i]->GetFilterValue(), expected[i].value) << i;
        EXPECT_EQ(tabs[i]->GetIconFrame(), expected[i].icon) << i;
        EXPECT_EQ(tabs[i]->GetHighlightIconFrame(), expected[i].highlighted) << i;
    }
    // Compared by pointer: the accessor must return the tab of the rebuilt list, not one from the
    // first build.
    EXPECT_EQ(GetNewItemsCategory(), tabs[1]);
}

TEST_F(MarketTest, TabMembershipAndCounts) {
    // A finished season keeps 101 out of the house tab but not 107 and 108 out of the coin tabs.
    // 2055 / 16 and 2048 / 16 are both 128, so 104 falls in tab 7. Being new brings 102 and 103
    // into tab 2, while 106, 109, 110 and 117 are new as well and stay out of it, with
    // subcategories 1026, 128, 301 and 0.
    const struct Record {
        int templateId;
        int subcategory;
        int season;
        bool isNew;
        bool top10;
        std::vector<int> tabs;  // 1-based tab numbers that hold it
    } records[] = {
        {100, 16, kActiveSeason, false, false, {3}},
        {101, 16, kFinishedSeason, false, false, {}},
        {102, 16, kFinishedSeason, true, false, {2}},
        {103, 16, -1, true, true, {1, 2, 3}},
        {104, 2055, kActiveSeason, false, false, {7}},
        {105, 2055, kFinishedSeason, false, false, {}},
        {106, 1026, -1, true, true, {1}},
        {107, 1025, kFinishedSeason, false, false, {12}},
        {108, 1024, kFinishedSeason, false, false, {13}},
        {109, 128, -1, true, false, {11}},
        {110, 301, -1, true, false, {}},
        {111, 18, -1, false, false, {4}},
        {112, 17, -1, false, false, {8}},
        {113, 16384, -1, false, false, {5}},
        {114, 300, -1, false, false, {6}},
        {115, 21, -1, false, false, {9}},
        {116, 65, -1, false, false, {10}},
        {117, 0, -1, true, false, {}},
    };
    int recordId = 1;
    for (const Record& r : records) {
        AddTemplate<CTemplateEntity>(r.templateId);
        AddPrice(recordId++, r.templateId, r.subcategory).SetSeasonId(r.season);
        if (r.isNew) CMarketNewCategory::GetInstance()->Add(r.templateId);
        // The top-10 list holds ids raised by 10000, so template 103 is entered as 10103.
        if (r.top10) CMarketTop10Category::GetInstance()->Add(r.templateId + 10000);
    }
    CMarket& market = LoadMarket();
    const std::vector<const CMarketCategory*>& tabs = GetMarketCategories();
    for (std::size_t t = 0; t < tabs.size(); ++t) {
        // Filled in table order and compared element by element, so the filtered view must keep
        // that order as well.
        std::vector<int> expected;
        for (const Record& r : records) {
            for (int tab : r.tabs) {
                if (tab == static_cast<int>(t) + 1) expected.push_back(r.templateId);
            }
        }
        // Taken before the filter is applied, while the market still shows the previous tab's
        // view, so the count cannot come from this tab's filtered result.
        const unsigned count = tabs[t]->CountElements();
        tabs[t]->ApplyFilter();
        EXPECT_EQ(Ids(market.GetFilteredElements()), expected) << "tab " << t + 1;
        EXPECT_EQ(count, market.GetFilteredCount()) << "tab " << t + 1;
    }
    // Ranks start at 0: 103 was added to the list first and 106 second.
    EXPECT_EQ(market.FindElementByTemplateId(106)->GetPriceEntity()->GetTop10Rank(), 1)
        << "its place in the list";
    EXPECT_TRUE(HasNewItems());
    // Stands in for the tab's own predicate, which would accept 100 and 103.
    tabs[2]->ApplyFilterWith(&MatchNothing);
    EXPECT_EQ(market.GetFilteredCount(), 0u);
    // No reload follows, so HasNewItems() has to notice the emptied list by itself.
    CMarketNewCategory::GetInstance()->Clear();
    EXPECT_FALSE(HasNewItems()) << "an empty list accepts nothing";
    EXPECT_FALSE(IsNewEntry(kSubcategoryNewItems, nullptr));
}

TEST_F(MarketTest, RecordsOfMissingTemplatesAreNeitherNewNorTop10) {
    CMarketPriceEntity record;
    record.SetTemplateId(555);
    record.SetSubcategory(16);
    CMarketNewCategory::GetInstance()->Add(555);
    CMarketTop10Category::GetInstance()->Add(10555);
    EXPECT_FALSE(IsNewEntry(kSubcategoryNewItems, &record));
    EXPECT_FALSE(IsTop10Entry(kSubcategoryTop10, &record));
    // Registering the template is the sole change, and both answers flip, so the predicates look
    // the template up at each call instead of relying on the record or the lists.
    AddTemplate<CTemplateEntity>(555);
    EXPECT_TRUE(IsNewEntry(kSubcategoryNewItems, &record));
    EXPECT_TRUE(IsTop10Entry(kSubcategoryTop10, &record));
}

}  // namespace
