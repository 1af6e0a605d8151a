// The loading's market step over the game's own maps: the market made once
// from the tables (with the top-10 list's defaults) and deleted with the
// world on a reset.

#include <gtest/gtest.h>

#include <memory>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/Session.h"
#include "game/market/Market.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/LoadingMaps.h"

namespace {

// Fills the template and price tables with one linked pair, lets PrepareMarket build the market
// from them, then checks that a second call makes nothing and that the reset removes the market.
// The tables and the top-10 list must exist before PrepareMarket runs, and the test destroys them
// itself at the end.
TEST(LoadingMarketTest, TheMarketIsMadeOnceFromTheTablesAndGoesWithTheWorld) {
    auto tmpl = std::make_shared<CTemplateEntity>();
    tmpl->SetId(500);
    tmpl->SetSprite("");
    CTemplateManager::CreateInstance()->Insert(500, tmpl);
    auto price = std::make_shared<CMarketPriceEntity>();
    price->SetId(1);
    // This id ties the price to the template above, and the lookup by template 500 further down
    // relies on it.
    price->SetTemplateId(500);
    TMarketPriceManager::CreateInstance()->Insert(1, price);
    CMarketTop10Category* top = CMarketTop10Category::CreateInstance();

    std::unique_ptr<game::ILoadingMaps> maps = game::MakeGameLoadingMaps();
    const std::unique_ptr<game::NamedLoadable> entry = maps->PrepareMarket(game::NullSession());
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(CMarket::GetInstance(), nullptr);
    EXPECT_EQ(entry->name, "market");
    EXPECT_EQ(entry->loadable, CMarket::GetInstance());
    EXPECT_NE(CMarket::GetInstance()->FindElementByTemplateId(500), nullptr) << "built from the tables";
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(top->GetItems().size(), 10u);
    EXPECT_EQ(top->GetItems().front(), 13257);
    EXPECT_EQ(maps->PrepareMarket(game::NullSession()), nullptr) << "an existing market is kept";
    // From here the entry's loadable pointer refers to a deleted market and must not be followed.
    maps->ResetMarketAndWorld();
    EXPECT_FALSE(CMarket::HasInstance());

    CMarketTop10Category::DestroyInstance();
    TMarketPriceManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
}

}  // namespace
