// The session's answers for the managers a loading makes anew: each forwards
// to the manager while it exists and answers as the null form before it is
// made and after it is gone.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/application/CurrentManagers.h"
#include "game/contracts/MarketEntries.h"
#include "game/contracts/Session.h"
#include "game/market/Market.h"
#include "game/market/prices/MarketPriceManager.h"

namespace {

TEST(CurrentManagersTest, TheMarketEntriesAnswerWhileAMarketExists) {
    auto tmpl = std::make_shared<CTemplateEntity>();
    tmpl->SetId(500);
    tmpl->SetSprite("");
    CTemplateManager::CreateInstance()->Insert(500, tmpl);
    auto price = std::make_shared<CMarketPriceEntity>();
    price->SetId(1);
    price->SetTemplateId(500);
    price->SetSubcategory(16);
    TMarketPriceManager::CreateInstance()->Insert(1, price);

    game::IMarketEntries& entries = game::CurrentMarketEntries();
    EXPECT_NE(&entries, &game::NullMarketEntries());
    std::vector<int> unlocked;
    EXPECT_FALSE(entries.IsTemplateOnSale(500)) << "no market yet";
    entries.CollectUnlockedTemplatesOfSubcategory(16, unlocked);
    EXPECT_TRUE(unlocked.empty());

    auto* market = new CMarket(game::NullSession());
    market->LoadTemplate();
    EXPECT_TRUE(entries.IsTemplateOnSale(500));
    entries.CollectUnlockedTemplatesOfSubcategory(16, unlocked);
    EXPECT_EQ(unlocked, (std::vector<int>{500}));

    CMarket::DestroyInstance();
    EXPECT_FALSE(entries.IsTemplateOnSale(500)) << "the market went";
    entries.RemoveConditionalEntries();

    TMarketPriceManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
}

}  // namespace
