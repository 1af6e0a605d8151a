// The shop's rubies tab over a simulated store drawn in a headless frame on
// the shipped phone layout: the store's product in the first cell (its box
// and its icon fitted into the cell's icon place, no coin or ruby mark),
// nothing in the second.
// The frame is kept as "shop_rubies_store.png" for a look after the run.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/onlinecore/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/WindowFrameTest.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/Painter.h"
#include "renderer/gl/GLCalls.h"

namespace {

using game::harness::HeadlessGame;
using gametest::Pixel;

constexpr int kPack = 300;

// The store with one product known.
struct OneProductStore : game::IPurchaseProducts {
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override { return {entry.get()}; }
    bool HasManager() const override { return true; }
    bool IsStoreBusy() const override { return false; }
    bool HasStoreItems() const override { return true; }
    bool IsStoreAvailable() const override { return true; }
    bool IsPurchaseInProgress() const override { return false; }
    bool FindStoreProduct(int, game::StoreProduct&) const override { return false; }
    bool StartPurchase(int, int) override { return false; }
    std::unique_ptr<CMarketElement> entry;
};

struct Online : game::IShopHost {
    bool IsNetworkReachable() const override { return true; }
    void SaveGame() override {}
};

class ShopDrawTest : public statestest::WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        if (HasFatalFailure()) return;
        PutIcon("pack", kIcon);
        CTemplateManager::CreateInstance();
        TMarketPriceManager::CreateInstance();
        CMarketNewCategory::CreateInstance();
        CMarketTop10Category::CreateInstance();
        // A real-money product: a money item of kind 5.
        auto pack = std::make_shared<CMoneyItemEntity>();
        pack->SetMoneyType(5);
        pack->SetId(kPack);
        pack->SetSprite("sprites/pack.sprite");
        pack->SetSpriteFolder(kesto::stream::StreamManager::GetMainGroup().c_str());
        CTemplateManager::GetInstance()->Insert(kPack, pack);
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        for (int i = 0; i <= game::ShopWindowLayouts::kPhone; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == game::ShopWindowLayouts::kPhone) layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
    }
    void TearDown() override {
        CMarket::DestroyInstance();
        game::GUIMgr::DestroyInstance();
        CMarketTop10Category::DestroyInstance();
        CMarketNewCategory::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        GraphicsTest::TearDown();
    }

    static constexpr Pixel kIcon = {0, 0, 255, 255};
};

TEST_F(ShopDrawTest, TheRubiesTabShowsTheStoresProduct) {
    HeadlessGame game(HeadlessGame::Options{});
    OneProductStore store;
    Online online;
    game::NoFontText fonts;
    game::Session session{.fontText = fonts, .gameHost = game, .purchaseProducts = store, .shopHost = online};
    game.UseSession(session);
    BuildMarketCategories();
    store.entry =
        std::make_unique<CMarketElement>(session, CTemplateManager::GetInstance()->GetItemById(kPack).get());
    auto record = std::make_shared<CMarketPriceEntity>();
    record->SetTemplateId(kPack);
    record->SetSubcategory(kSubcategoryRubyPacks);
    record->SetCurrency(5);
    store.entry->SetPriceEntity(record);
    store.entry->Load();
    ASSERT_NE(store.entry->GetIconSprite(), nullptr) << "the product's icon loads";
    auto* market = new CMarket(session);
    market->LoadTemplate();
    market->SetPurchaseEntries(store.GetProductEntries());

    game::ShopWindowArgs args;
    args.category = kSubcategoryRubyPacks;
    game::CNewMarketGui2 shop(session, GetMarketCategories(), {}, args);
    game::GUIStack::GetInstance()->AddGui(&shop);
    for (int i = 0; i < 12; ++i) game::GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    ASSERT_EQ(shop.GetRowCount(), 1);

    DrawWindowStack("shop_rubies_store.png");
    ASSERT_FALSE(HasFatalFailure());
    game::GUIStack::GetInstance()->RemoveGui(&shop);
    // The market unloads the store's entries: it goes before the store.
    CMarket::DestroyInstance();

    // data/gui/level36.json: the first cell's box (#2a4a6a) at (165, 65),
    // 250 x 205, its icon place 100 x 100 at (240, 75); the second cell's
    // place right of it stays the backdrop's. The 8-pixel icon is not grown
    // past the layout's scale.
    const Pixel cell = {0x2a, 0x4a, 0x6a, 255};
    EXPECT_EQ(At(175, 250), cell);
    EXPECT_EQ(At(290, 125), kIcon) << "the product's icon at the icon place's centre";
    EXPECT_EQ(At(290, 135), cell) << "the icon at its own size";
    EXPECT_NE(At(550, 250), cell) << "a second cell";
    EXPECT_EQ(At(188, 240), cell) << "a coin or ruby mark on a real-money price";
}

}  // namespace
