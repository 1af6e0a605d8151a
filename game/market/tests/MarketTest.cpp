// The market: entries from the tables, the store catalogue overlay (prices,
// discounts, money items, tags, order), purchase entries, the finders and the
// conditional entries.

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/contracts/MarketPrices.h"
#include "game/market/MarketCategory.h"
#include "game/market/tests/MarketTestSupport.h"
#include "game/player/MarketCategories.h"

namespace {

using markettest::MarketTest;

// The sale takes a template when it has a price record, and a decoration also needs its listing
// field set: 103 is priced yet left out. The entries come in the order of template ids, not of
// price records, as 99 has the last record and stands first.
TEST_F(MarketTest, EntriesComeFromPricedTemplatesAndListedDecorations) {
    AddTemplate<CTemplateEntity>(100);
    AddTemplate<CTemplateEntity>(101);  // no price record
    AddTemplate<CDecorationTemplateEntity>(102)->SetDecorationInt1(1);
    AddTemplate<CDecorationTemplateEntity>(103);  // shop-listing field 0
    AddTemplate<CTemplateEntity>(99);
    AddPrice(5, 100, 16);
    AddPrice(6, 102, 65);
    AddPrice(7, 103, 65);
    AddPrice(8, 99, 16);
    auto* market = new CMarket(m_session);
    // The second build must replace the entries of the first; adding to them would list each
    // template twice.
    for (int build = 0; build < 2; ++build) {
        market->LoadTemplate();
        EXPECT_EQ(Ids(market->GetActiveElements()), (std::vector<int>{99, 100, 102})) << "build " << build;
    }
    EXPECT_EQ(market->FindItemIdByName("item102"), 102);
    EXPECT_EQ(market->FindItemIdByName("Item102"), -1) << "byte for byte";
    EXPECT_EQ(market->FindItemIdByName("item103"), -1) << "not on sale";
    EXPECT_EQ(market->FindElementByTemplateId(101), nullptr);
    int kind = -1;
    int amount = 0;
    // The price is asked through CurrentMarketPrices, which the living market answers. The kind is
    // not checked; 10 is the price AddPrice gives when the call names none.
    ASSERT_TRUE(game::CurrentMarketPrices().FindPrice(100, kind, amount)) << "the market answers the town";
    EXPECT_EQ(amount, 10);
    EXPECT_FALSE(game::CurrentMarketPrices().FindPrice(103, kind, amount));
    // From here on the pointer market is dangling; the price lookup no longer reaches it and
    // reports no price.
    CMarket::DestroyInstance();
    EXPECT_FALSE(game::CurrentMarketPrices().FindPrice(100, kind, amount)) << "the null form again";
}

// Overlays one entry, priced 40 coins in the table, with a single catalogue item per case. The
// amount drops its fraction and is held to the int range: 70.9 becomes 70 and 1e12 becomes
// 2147483647. If the amount comes to 0 or the currency is unknown, the table price stands.
// Currency names are matched with case, so Coins is unknown.
TEST_F(MarketTest, CatalogueOverlaySetsPricesAndTheDiscountFlag) {
    AddTemplate<CTemplateEntity>(100);
    AddPrice(5, 100, 16, CMarketPricing::kCoins, 40);
    // Prices in two currencies are compared in coins, at 100 coins a ruby: 2 rubies are 200 coins,
    // no discount against 150 but one against 250. The regular price still shows what was
    // replaced, in its own currency. A replaced price that is below one or in an unknown currency
    // is passed over, and the regular price then equals the price.
    const struct Case {
        const char* name;
        double amount;
        const char* currency;
        double replaced;  // 0: no replaced price
        const char* replacedCurrency;
        int price;
        int currencyKind;
        int regular;
        int regularKind;
        bool discount;
    } cases[] = {
        {"cheaper coins", 100, "game_coins", 150, "game_coins", 100, 0, 150, 0, true},
        {"same coins", 100, "game_coins", 100, "game_coins", 100, 0, 100, 0, false},
        {"rubies worth 200 coins", 2, "rubies", 150, "coins", 2, 1, 150, 0, false},
        {"rubies under 250 coins", 2, "rubies", 250, "coins", 2, 1, 250, 0, true},
        {"no replaced price", 70.9, "coins", 0, "", 70, 0, 70, 0, false},
        {"replaced amount below one", 70, "coins", 0.4, "coins", 70, 0, 70, 0, false},
        {"replaced currency unknown", 70, "coins", 500, "gems", 70, 0, 70, 0, false},
        {"half a coin keeps the table price", 0.5, "coins", 0, "", 40, 0, 40, 0, false},
        {"unknown currency keeps the table price", 30, "Coins", 90, "coins", 40, 0, 40, 0, false},
        {"huge amount", 1e12, "rubies", 0, "", 2147483647, 1, 2147483647, 1, false},
    };
    CMarket& market = LoadMarket();
    market.UseSession(m_storeSession);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.items.clear();
        game::OfflineStoreItem& item = m_store.Add("item100", c.amount, c.currency);
        if (c.replaced != 0) item.replacedPrices.push_back({c.replaced, c.replacedCurrency});
        // Each overlay starts from the table again: the half coin case expects 40 although the
        // case before it set 70.
        market.ApplyOfflineStore();
        const CMarketPriceEntity* price = market.FindElementByTemplateId(100)->GetPriceEntity();
        EXPECT_EQ(price->GetPrice(), c.price);
        EXPECT_EQ(price->GetCurrency(), c.currencyKind);
        // The float price is filled by a catalogue price alone; 40 stands for the cases that kept
        // the table price, where it stays 0.
        EXPECT_FLOAT_EQ(price->GetPriceFloat(), c.price == 40 ? 0.0f : static_cast<float>(c.price));
        EXPECT_EQ(price->GetRegularPrice(), c.regular);
        EXPECT_EQ(price->GetRegularCurrency(), c.regularKind);
        EXPECT_EQ(market.HasDiscount(), c.discount);
        EXPECT_EQ(TableRecord(100).GetPrice(), 40) << "the loaded table stays as loaded";
    }
}

TEST_F(MarketTest, MoneyItemsTakeTheCatalogueQuantities) {
    auto pack = AddTemplate<CMoneyItemEntity>(300);
    pack->SetAmount(500);
    pack->SetMoneyType(CMoneyItemEntity::kCoins);
    AddPrice(5, 300, 1024, CMarketPricing::kRubies, 5);
    // The discount here comes from the quantity: 1200 in place of 1000 is a better offer, while
    // 1200 in place of 1500 is not, and the regular amount then follows the new one. A quantity of
    // zero or below gives 0, not the template's 500.
    const struct Case {
        int quantity;
        int replaced;
        int amount;
        int regular;
        bool discount;
    } cases[] = {{1200, 1000, 1200, 1000, true},
                 {1200, 1500, 1200, 1200, false},
                 {1200, 0, 1200, 1200, false},
                 {0, 1000, 0, 0, false},
                 {-5, 0, 0, 0, false}};
    CMarket& market = LoadMarket();
    EXPECT_EQ(market.FindElementByTemplateId(300)->GetAmount(), 500)
        << "the template's amount before any overlay";
    market.UseSession(m_storeSession);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quantity << " replacing " << c.replaced);
        m_store.items.clear();
        // Five rubies is also the table price, so the price itself brings no discount and the flag
        // depends on the quantities alone.
        game::OfflineStoreItem& item = m_store.Add("item300", 5, "rubies");
        item.quantity = c.quantity;
        item.replacedQuantity = c.replaced;
        market.ApplyOfflineStore();
        const CMarketElement* entry = market.FindElementByTemplateId(300);
        EXPECT_EQ(entry->GetAmount(), c.amount);
        EXPECT_EQ(entry->GetRegularAmount(), c.regular);
        EXPECT_EQ(market.HasDiscount(), c.discount);
        EXPECT_EQ(pack->GetAmount(), 500) << "the template stays as loaded";
    }
}

TEST_F(MarketTest, OverlayKeepsTableOrderDropsUnlistedAndPutsPurchasesLast) {
    for (int id : {100, 101, 102, 103, 104, 105}) AddTemplate<CTemplateEntity>(id);
    AddPrice(1, 100, 16);
    AddPrice(2, 101, 16);
    AddPrice(3, 102, 16);
    AddPrice(4, 103, 1025, CMarketPricing::kRealMoney);
    CMarket& market = LoadMarket();
    EXPECT_EQ(Ids(market.GetPurchaseEntries()), (std::vector<int>{103})) << "the table's ruby packs";
    // The plain session has no catalogue, so the overlay leaves the sale alone; an empty catalogue
    // does the same. Were the empty one applied like a full one, every entry would drop out as
    // unlisted.
    market.ApplyOfflineStore();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 101, 102, 103})) << "no catalogue";
    market.UseSession(m_storeSession);
    market.ApplyOfflineStore();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 101, 102, 103})) << "empty catalogue";
    // The catalogue lists 102 before 100, but the sale keeps the table's order. 101 is not listed
    // and drops out, and a name that no entry has adds nothing.
    m_store.Add("item102", 10, "coins");
    m_store.Add("item100", 10, "coins");
    m_store.Add("item103", 10, "coins");
    m_store.Add("nothing", 10, "coins");
    market.ApplyOfflineStore();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 102, 103})) << "each ruby pack once";
    market.Unload();
    market.ApplyOfflineStore();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 102, 103})) << "not loaded: unchanged";

    market.UseSession(m_productsSession);
    // Products are added before Load, since Load refreshes the list and takes its entries in place
    // of 103. 101 stays away: Load does not rebuild the sale from the tables.
    m_products.Add(104, "pack_small");
    m_products.Add(105, "pack_big");
    market.Load();
    EXPECT_EQ(m_products.refreshes, 1);
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 102, 104, 105}))
        << "the products replace the ruby packs on sale";
    EXPECT_TRUE(m_products.entries[0]->IsLoaded());
    market.ApplyOfflineStore();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 102, 103, 104, 105}))
        << "the catalogue names the table's pack; the products come last";
    EXPECT_EQ(market.FindItemIdByName("pack_big"), 105);
}

TEST_F(MarketTest, TagsApplyOnlyToEntriesInATab) {
    for (int id : {100, 101, 102}) AddTemplate<CTemplateEntity>(id);
    AddPrice(1, 100, 16);
    AddPrice(2, 101, 16).SetSeasonId(markettest::kFinishedSeason);  // in no tab
    AddPrice(3, 102, 65);
    CMarket& market = LoadMarket();
    market.UseSession(m_storeSession);
    for (const char* name : {"item100", "item101", "item102"}) {
        m_store.Add(name, 10, "coins").tags = {"new", "top10", "limited", "lottery", "sale"};
    }
    market.ApplyOfflineStore();
    EXPECT_EQ(CMarketNewCategory::GetInstance()->GetItems(), (std::vector<int32_t>{100, 102}));
    // The new list holds template ids, the top ten holds tracking ids, which AddTemplate sets to
    // the id plus 10000. 101 carries the same tags but its season is over, so it enters neither
    // list.
    EXPECT_EQ(CMarketTop10Category::GetInstance()->GetItems(), (std::vector<int32_t>{10100, 10102}));
    EXPECT_FALSE(CMarketNewCategory::GetInstance()->IsRebuilding());
    EXPECT_TRUE(market.FindElementByTemplateId(100)->IsLimited());
    EXPECT_TRUE(market.FindElementByTemplateId(100)->IsLottery());
    EXPECT_FALSE(market.FindElementByTemplateId(101)->IsLimited());
    // The next overlay recomputes the flags and the lists.
    m_store.items[0].tags = {"lottery"};
    // The first item is item100, which loses limited, new and top10 but keeps lottery; 102 still
    // has all its tags and is alone in the new list.
    market.ApplyOfflineStore();
    EXPECT_FALSE(market.FindElementByTemplateId(100)->IsLimited());
    EXPECT_TRUE(market.FindElementByTemplateId(100)->IsLottery());
    EXPECT_EQ(CMarketNewCategory::GetInstance()->GetItems(), (std::vector<int32_t>{102}));
    // Without the lists the tags are skipped.
    CMarketNewCategory::DestroyInstance();
    CMarketTop10Category::DestroyInstance();
    market.ApplyOfflineStore();
    EXPECT_TRUE(market.FindElementByTemplateId(102)->IsLimited());
    CMarketNewCategory::CreateInstance();
    CMarketTop10Category::CreateInstance();
}

TEST_F(MarketTest, TheTopTenIsTheDefaultsUntilTheCatalogueListsItsOwn) {
    CMarketTop10Category& top = *CMarketTop10Category::GetInstance();
    top.EnsureDefaults();
    EXPECT_EQ(top.GetItems(),
              (std::vector<int32_t>{13257, 13217, 13247, 14715, 14726, 13244, 14747, 13218, 13266, 13275}));
    EXPECT_EQ(top.IndexOf(13275), 9);
    EXPECT_EQ(top.IndexOf(99), -1);
    // 13217 is already listed, so Add refuses it and the size stays at 10.
    EXPECT_FALSE(top.Add(13217));
    EXPECT_EQ(top.GetItems().size(), 10u);
    EXPECT_FALSE(top.IsFromStore());

    for (int id : {100, 101, 102}) AddTemplate<CTemplateEntity>(id);
    for (int id : {100, 101, 102}) AddPrice(id, id, 16);
    CMarket& market = LoadMarket();
    market.UseSession(m_storeSession);
    m_store.Add("item102", 10, "coins").tags = {"top10"};
    m_store.Add("item101", 10, "coins");
    m_store.Add("item100", 10, "coins").tags = {"top10"};
    market.ApplyOfflineStore();
    // The list follows the order of the entries on sale, 100 before 102, though the catalogue
    // names 102 first.
    EXPECT_EQ(top.GetItems(), (std::vector<int32_t>{10100, 10102}))
        << "the catalogue's list replaces the defaults";
    EXPECT_TRUE(top.IsFromStore());
    EXPECT_FALSE(top.IsRebuilding());
    top.EnsureDefaults();
    EXPECT_EQ(top.GetItems().size(), 2u);

    for (auto& item : m_store.items) item.tags.clear();
    market.ApplyOfflineStore();
    EXPECT_TRUE(top.GetItems().empty()) << "a catalogue without a top ten empties the tab";
    // EnsureDefaults has to go by where the list came from, not by its size: an empty list set by
    // the catalogue must stay empty.
    top.EnsureDefaults();
    EXPECT_TRUE(top.GetItems().empty()) << "the defaults never come back over the catalogue's list";
}

TEST_F(MarketTest, ConditionalEntriesLeaveTheSale) {
    for (int id = 100; id < 105; ++id) AddTemplate<CTemplateEntity>(id);
    const char* const texts[][2] = {{"", ""}, {"a", "b"}, {"c", "d"}, {"a", ""}, {"''", "b"}};
    for (int i = 0; i < 5; ++i) {
        CMarketPriceEntity& r = AddPrice(i + 1, 100 + i, 16);
        r.SetString2(texts[i][0]);
        r.SetString3(texts[i][1]);
    }
    CMarket& market = LoadMarket();
    game::IMarketEntries& entries = market;
    // 101 and 102 leave, each having two plain texts. 104 stays, as a first text of two quote
    // marks does not count as one.
    entries.RemoveConditionalEntries();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 103, 104}));
    EXPECT_TRUE(entries.IsTemplateOnSale(103));
    EXPECT_FALSE(entries.IsTemplateOnSale(101));
}

TEST_F(MarketTest, ViewFindersAndSubcategories) {
    for (int id = 100; id < 104; ++id) AddTemplate<CTemplateEntity>(id);
    AddPrice(1, 100, 16);
    AddPrice(2, 101, 1024);
    AddPrice(3, 102, 1025);
    AddPrice(4, 103, 16);
    CMarket& market = LoadMarket();
    market.SetFilter(&IsSubcategoryGroupEntry, kSubcategoryRubyPacks);
    EXPECT_EQ(Ids(market.GetFilteredElements()), (std::vector<int>{102}));
    EXPECT_EQ(market.GetFirstFilteredPremiumPack(), market.FindElementByTemplateId(102));
    // The finders for the first pack look in the filtered view: 101 is on sale under 1024, yet no
    // coin pack is found while the view holds ruby packs. An index past the end gives null.
    EXPECT_EQ(market.GetFirstFilteredCoinPack(), nullptr);
    EXPECT_EQ(market.GetFilteredElement(1), nullptr);
    // These two search the whole sale, so the ruby pack filter does not narrow them.
    EXPECT_EQ(Ids(market.GetElementsOfSubcategory(16)), (std::vector<int>{100, 103}));
    EXPECT_EQ(Ids(market.GetUnlockedElementsOfSubcategory(16)), (std::vector<int>{100, 103}));
    EXPECT_EQ(market.CountUnlockedElements(), 4);
    // A null filter gives an empty view, not an unfiltered one.
    market.SetFilter(nullptr, kSubcategoryHouses);
    EXPECT_EQ(market.GetFilteredCount(), 0u);
}

}  // namespace
