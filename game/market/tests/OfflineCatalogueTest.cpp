// The store layer's offline catalogue reaching the shop through the game's
// adapter: the prices, former prices, bonus quantities and tags a catalogue
// text gives, and a later catalogue replacing them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "game/market/MarketCategory.h"
#include "game/market/tests/MarketTestSupport.h"
#include "game/onlinecore/OfflineCatalogue.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPricing.h"
#include "iap/oi/OfflineStore.h"

namespace {

using markettest::MarketTest;

// Sends catalogue texts through the store, its adapter and the market, and checks what the shop's
// entries hold afterwards. The templates and price records come first because LoadMarket builds
// the entries from them; UseSession then has to point the market at the adapter before
// ApplyOfflineStore can read from it. The first catalogue lists 100 and 300, the second only 101,
// so the two overlays must show opposite sets of entries.
TEST_F(MarketTest, TheOfflineCatalogueReachesTheShop) {
    AddTemplate<CTemplateEntity>(100);
    AddTemplate<CTemplateEntity>(101);
    auto pack = AddTemplate<CMoneyItemEntity>(300);
    pack->SetAmount(500);
    pack->SetMoneyType(CMoneyItemEntity::kCoins);
    AddPrice(1, 100, 16);
    AddPrice(2, 101, 16);
    // The record's price of 5 and the pack's amount of 500 differ from the catalogue's 7.9 and
    // 1200, so the checks below can tell which source an entry took its values from.
    AddPrice(5, 300, 1024, CMarketPricing::kRubies, 5);
    oi::OfflineStore store;
    // Items are named by the key text that AddPrice gives its records: "item100" is the entry
    // selling template 100. Item101 is left out on purpose.
    ASSERT_EQ(store.Initialize(R"({"prices": [
        {"item": "item100", "quantity": 1, "category": ["new"],
         "billing_methods": [{"type": "virtual", "name": "shop",
                              "price": [{"currency": "coins", "price": 100}],
                              "replaced_price": [{"currency": "coins", "price": 150}]}]},
        {"item": "item300", "quantity": 1200, "replaced_quantity": 1000,
         "billing_methods": [{"type": "virtual", "name": "shop", "price": [{"currency": "rubies", "price": 7.9}]}]}]})"),
              0U);
    ASSERT_TRUE(store.IsInitialized());
    game::OfflineCatalogue catalogue(store);
    game::Session session{.marketHost = m_host, .offlineStore = catalogue};
    CMarket& market = LoadMarket();
    market.UseSession(session);
    market.ApplyOfflineStore();
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{100, 300})) << "the unlisted entry leaves";
    const CMarketPriceEntity* hut = market.FindElementByTemplateId(100)->GetPriceEntity();
    EXPECT_EQ(hut->GetPrice(), 100);
    EXPECT_EQ(hut->GetCurrency(), CMarketPricing::kCoins);
    EXPECT_EQ(hut->GetRegularPrice(), 150);
    EXPECT_TRUE(market.HasDiscount());
    EXPECT_EQ(CMarketNewCategory::GetInstance()->GetItems(), (std::vector<int32_t>{100}));
    const CMarketElement* coins = market.FindElementByTemplateId(300);
    // The fraction is cut off, not rounded: 7.9 rubies become 7, where rounding would give 8.
    EXPECT_EQ(coins->GetPriceEntity()->GetPrice(), 7);
    EXPECT_EQ(coins->GetPriceEntity()->GetCurrency(), CMarketPricing::kRubies);
    EXPECT_EQ(coins->GetAmount(), 1200);
    EXPECT_EQ(coins->GetRegularAmount(), 1000);

    // A refreshed catalogue is what the next overlay reads.
    ASSERT_EQ(store.Update(R"({"prices": [{"item": "item101", "quantity": 1,
        "billing_methods": [{"type": "virtual", "name": "shop", "price": [{"currency": "rubies", "price": 3}]}]}]})"),
              0U);
    // The adapter and the session are the ones from before; only the store's content has changed.
    market.ApplyOfflineStore();
    // Entry 101, dropped by the first overlay, is back, so an overlay does not remove an entry for
    // good.
    EXPECT_EQ(Ids(market.GetActiveElements()), (std::vector<int>{101}));
    EXPECT_EQ(market.FindElementByTemplateId(101)->GetPriceEntity()->GetPrice(), 3);
    // The second text has neither a replaced price nor a "new" category, so the discount and the
    // new-items list of the first must not linger.
    EXPECT_FALSE(market.HasDiscount());
    EXPECT_TRUE(CMarketNewCategory::GetInstance()->GetItems().empty());
}

}  // namespace
