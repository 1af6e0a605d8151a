// The shop window over the shipped layouts and the real market on the
// headless game: the tabs it keeps, the tab strip's resting place and the
// codes a tab change sends, the rubies tab over a simulated store, the lock
// notice's timing, the wonder's requirements window and the tutorial's item.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShopHost.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ScrollBar.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/market/Market.h"
#include "game/market/MarketCategory.h"
#include "game/market/MarketElement.h"
#include "game/market/ShopLockPopupGui.h"
#include "game/market/ShopWindow.h"
#include "game/market/prices/MarketPriceManager.h"
#include "game/online/PurchaseProducts.h"
#include "game/player/MarketCategories.h"
#include "game/player/Player.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/NewMarketGui2.h"
#include "game/states/testing/HeadlessGame.h"

namespace {

using game::CNewMarketGui2;
using game::CShopLockPopupGui;
using Point = kesto::core::TVector2D<float>;

constexpr int kHouse = 100;
constexpr int kShop = 110;
constexpr int kLevelLocked = 111;  // a shop that needs level 5
constexpr int kWell = 120;         // a resource building that needs 9 people
constexpr int kDecoration = 130;
constexpr int kWonder = 140;
constexpr int kSpell = 150;
constexpr int kCoinPack = 160;
constexpr int kRubyHandful = 170;  // the shop's own ruby entry
constexpr int kStorePack = 171;    // the store's product
constexpr int kFashionHouse = 180;

struct Wallet : game::IPurse {
    bool Apply(const game::PurseChange&) override { return false; }
    std::int32_t GetMoney(std::int32_t type) const override { return type == 0 ? coins : rubies; }
    int coins = 1000;
    int rubies = 10;
};

// The purchase manager's store, as the test sets it.
struct SimulatedStore : game::IPurchaseProducts {
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override {
        std::vector<CMarketElement*> out;
        for (const auto& entry : entries) out.push_back(entry.get());
        return out;
    }
    bool HasManager() const override { return true; }
    bool IsStoreBusy() const override { return busy; }
    bool HasStoreItems() const override { return !entries.empty(); }
    bool IsStoreAvailable() const override { return true; }
    bool IsPurchaseInProgress() const override { return false; }
    std::vector<std::unique_ptr<CMarketElement>> entries;
    bool busy = false;
};

struct Recorder : game::IPopupServices, game::IPurchaseServices, game::IShopHost, game::IPlayerQueries {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.emplace_back(id, values);
    }
    void TriggerPointcut(const std::string& name, const std::string& json) override {
        pointcuts.push_back(name + " " + json);
    }
    bool IsNetworkReachable() const override { return network; }
    void SaveGame() override {}
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return tutorialStep; }
    // The first values of the events `id`, in order.
    std::vector<std::int64_t> Codes(int id) const {
        std::vector<std::int64_t> out;
        for (const auto& [event, values] : events)
            if (event == id && !values.empty()) out.push_back(values[0]);
        return out;
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
    std::vector<std::string> pointcuts;
    bool network = true;
    std::int16_t tutorialStep = 13;
};

// The state a map would be: it drives the window stack.
struct StackState : game::GameState {
    void ResumeState() override {}
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override {}
};

class ShopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::SetNumberFormatForLanguage(0);
        game::PlainShopWindowFactory::ResetForTests();
        CTemplateManager::CreateInstance();
        TMarketPriceManager::CreateInstance();
        CMarketNewCategory::CreateInstance();
        CMarketTop10Category::CreateInstance();
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
        game::GameEventManager::CreateInstance();
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        for (int i = 0; i <= game::CWonderRequirementsGui::kTabletLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == game::CFashionHouseShopGui::kLayout || (i >= 35 && i <= 39 && i != 36) ||
                i >= game::CWonderRequirementsGui::kLayout)
                layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
        m_game->Machine().PushState(new StackState());
        m_game->Update();
        m_player.GetRecord().SetLevel(2);
        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
        CMapStateEntity town;
        town.SetMapWidth(40);
        town.SetMapHeight(40);
        m_map->CreateMapObjects(town, nullptr, true);
        m_map->SetOnTownIsland(true);
        BuildMarketCategories();
    }
    void TearDown() override {
        m_shop.reset();
        m_game.reset();
        m_map.reset();
        CMarket::DestroyInstance();
        game::GUIMgr::DestroyInstance();
        CMarketTop10Category::DestroyInstance();
        CMarketNewCategory::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        game::PlainShopWindowFactory::ResetForTests();
        game::SetNumberFormatForLanguage(-1);
    }

    template <class T>
    std::shared_ptr<T> AddTemplate(int id) {
        auto t = std::make_shared<T>();
        t->SetId(id);
        t->SetSprite("");
        CTemplateManager::GetInstance()->Insert(id, t);
        return t;
    }
    CMarketPriceEntity& AddPrice(int templateId, int subcategory, int currency = 0, int price = 10,
                                 int level = 1) {
        auto r = std::make_shared<CMarketPriceEntity>();
        r->SetId(templateId);
        r->SetTemplateId(templateId);
        r->SetSubcategory(subcategory);
        r->SetCurrency(currency);
        r->SetPrice(price);
        r->SetNameKey("item" + std::to_string(templateId));
        r->SetSortIndex(static_cast<std::int16_t>(level));
        TMarketPriceManager::GetInstance()->Insert(templateId, r);
        return *r;
    }
    // Houses, shops (one of them level-locked), a resource building short
    // of people, a decoration, a wonder, a spell, packs of coins and rubies.
    void AddCatalogue() {
        AddTemplate<CBuildingTemplateEntity>(kHouse);
        AddPrice(kHouse, kSubcategoryHouses, 0, 300);
        AddTemplate<CBuildingTemplateEntity>(kShop);
        AddPrice(kShop, kSubcategoryShops, 0, 900);
        AddTemplate<CBuildingTemplateEntity>(kLevelLocked);
        AddPrice(kLevelLocked, kSubcategoryShops, 0, 2400, 5);
        AddTemplate<CResourceBuildingTemplateEntity>(kWell)->SetRequiredPopulation(9);
        AddPrice(kWell, kSubcategoryResources, 0, 1500);
        AddTemplate<CTemplateEntity>(kDecoration);
        AddPrice(kDecoration, kSubcategoryDecorations, 0, 250);
        AddTemplate<CWonderTemplateEntity>(kWonder);
        AddPrice(kWonder, kSubcategoryWonders, 1, 40);
        AddTemplate<CTemplateEntity>(kSpell);
        AddPrice(kSpell, kSubcategorySpells, 1, 3);
        AddTemplate<CTemplateEntity>(kCoinPack);
        AddPrice(kCoinPack, kSubcategoryCoinPacks, 1, 5);
        AddTemplate<CTemplateEntity>(kRubyHandful);
        AddPrice(kRubyHandful, kSubcategoryRubyPacks, 5, 1);
        AddTemplate<CTemplateEntity>(kStorePack);
    }
    CMarket& LoadMarket() {
        auto* market = new CMarket(m_session);
        market->LoadTemplate();
        return *market;
    }
    // The shop on the tab of `category`, on the window stack.
    CNewMarketGui2& Open(int category, int guided = 0) {
        game::ShopWindowCallbacks callbacks;
        callbacks.itemChosen = [this](std::uint32_t id, int, CMarketPriceEntity*) {
            chosen.push_back(static_cast<int>(id));
        };
        callbacks.closed = [this] { ++closed; };
        callbacks.waiting = [this](bool show) { waits.push_back(show); };
        game::ShopWindowArgs args;
        args.layout = game::ShopWindowLayouts::kPhone;
        args.category = category;
        args.guidedItem = guided;
        m_shop =
            std::make_unique<CNewMarketGui2>(m_session, GetMarketCategories(), std::move(callbacks), args);
        game::GUIStack::GetInstance()->AddGui(m_shop.get());
        Run(200);
        // The first drawing places the cells (the first cell takes taps from then on).
        game::GUIStack::GetInstance()->Render();
        return *m_shop;
    }
    void Run(int ms) {
        for (int t = 0; t < ms; t += game::harness::HeadlessGame::kStepMillis) m_game->Update();
    }
    // The touch reaches the windows on the next step; what they ask for happens on the one after.
    void Tap(Point p) {
        m_game->Tap(1, p.x, p.y);
        for (int i = 0; i < 3; ++i) m_game->Update();
    }
    std::vector<int> TabValues() const {
        std::vector<int> values;
        for (int i = 0; i < m_shop->GetCategoryCount(); ++i)
            values.push_back(m_shop->GetCategory(i)->GetFilterValue());
        return values;
    }
    bool OnStack(game::CGui* window) const { return game::GUIStack::GetInstance()->Contains(window); }

    Wallet m_wallet;
    SimulatedStore m_store;
    Recorder m_recorder;
    game::Session m_session{.playerQueries = m_recorder,
                            .popupServices = m_recorder,
                            .purchaseProducts = m_store,
                            .purchaseServices = m_recorder,
                            .purse = m_wallet,
                            .shopHost = m_recorder};
    CPlayer m_player;
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<game::CGameMap> m_map;
    std::unique_ptr<CNewMarketGui2> m_shop;
    std::vector<int> chosen;
    std::vector<bool> waits;
    int closed = 0;
};

TEST_F(ShopWindowTest, EmptyTabsAreLeftOutAndAnUnknownTabOpensTheFirst) {
    AddTemplate<CBuildingTemplateEntity>(kHouse);
    AddPrice(kHouse, kSubcategoryHouses);
    AddTemplate<CTemplateEntity>(kDecoration);
    AddPrice(kDecoration, kSubcategoryDecorations);
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryShops);
    EXPECT_EQ(TabValues(),
              (std::vector<int>{kSubcategoryHouses, kSubcategoryDecorations, kSubcategoryRubyPacks}))
        << "the rubies tab stays without entries";
    EXPECT_EQ(shop.GetCurrentCategory(), 0);
    EXPECT_EQ(shop.GetTabList().GetCurrentItem(), 2);
    EXPECT_EQ(shop.GetRowCount(), 1);
    EXPECT_EQ(shop.GetCellEntry(0)->GetTemplateId(), kHouse);
}

TEST_F(ShopWindowTest, ATabTappedBelowTheCentreBecomesCurrentAndSendsItsCode) {
    AddCatalogue();
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryHouses);
    ASSERT_EQ(TabValues(),
              (std::vector<int>{kSubcategoryHouses, kSubcategoryShops, kSubcategoryWonders,
                                kSubcategoryResources, kSubcategoryDecorations, kSubcategorySpells,
                                kSubcategoryRubyPacks, kSubcategoryCoinPacks}));
    const struct {
        int value;
        int rows;
    } expected[] = {{kSubcategoryShops, 1},       {kSubcategoryWonders, 1}, {kSubcategoryResources, 1},
                    {kSubcategoryDecorations, 1}, {kSubcategorySpells, 1},  {kSubcategoryRubyPacks, 0},
                    {kSubcategoryCoinPacks, 1}};
    for (const auto& e : expected) {
        Tap(shop.GetTabCentre(3));
        Run(1500);
        EXPECT_EQ(shop.GetFilterValue(), e.value);
        EXPECT_EQ(shop.GetTabList().GetCurrentItem(), 2 - shop.GetCurrentCategory()) << e.value;
        EXPECT_EQ(shop.GetRowCount(), e.rows) << e.value;
    }
    EXPECT_EQ(m_recorder.Codes(CNewMarketGui2::kButtonEvent),
              (std::vector<std::int64_t>{13421, 107714, 13423, 13424, 13425, 13426, 49606}));
    // The last tab and resting row wait for the next opening.
    Tap({910, 600});
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(game::GetLastShopCategory(), kSubcategoryCoinPacks);
}

TEST_F(ShopWindowTest, TheRubiesTabListsTheStoreProductsOnceTheStoreHasThem) {
    AddCatalogue();
    CMarket& market = LoadMarket();
    m_store.busy = true;
    CNewMarketGui2& shop = Open(kSubcategoryRubyPacks);
    EXPECT_EQ(shop.GetRowCount(), 0) << "empty until the store's products are known";
    EXPECT_EQ(waits, (std::vector<bool>{true}));
    EXPECT_EQ(m_recorder.pointcuts,
              (std::vector<std::string>{R"(enter_section {"section":"online_store"})"}));

    auto pack = std::make_unique<CMarketElement>(
        m_session, CTemplateManager::GetInstance()->GetItemById(kStorePack).get());
    auto record = std::make_shared<CMarketPriceEntity>();
    record->SetTemplateId(kStorePack);
    record->SetSubcategory(kSubcategoryRubyPacks);
    record->SetCurrency(5);
    pack->SetPriceEntity(record);
    m_store.entries.push_back(std::move(pack));
    market.SetPurchaseEntries(m_store.GetProductEntries());
    m_game->AdvanceMillis(2500);
    m_store.busy = false;
    Run(100);
    EXPECT_EQ(waits, (std::vector<bool>{true, false}));
    ASSERT_EQ(shop.GetRowCount(), 1);
    EXPECT_EQ(shop.GetCellEntry(0)->GetTemplateId(), kStorePack);
    const std::vector<std::int64_t> shown = m_recorder.events.back().second;
    EXPECT_EQ(m_recorder.events.back().first, CNewMarketGui2::kStoreShownEvent);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], CNewMarketGui2::kStoreShownCode);
    EXPECT_EQ(shown[1], 2) << "whole seconds since the tab was entered";
    Run(500);
    EXPECT_EQ(m_recorder.Codes(CNewMarketGui2::kStoreShownEvent).size(), 1u) << "sent once";

    // A changed product list (event 211) is listed again.
    auto second = std::make_unique<CMarketElement>(
        m_session, CTemplateManager::GetInstance()->GetItemById(kRubyHandful).get());
    second->SetPriceEntity(std::make_shared<CMarketPriceEntity>(*record));
    m_store.entries.push_back(std::move(second));
    market.SetPurchaseEntries(m_store.GetProductEntries());
    ASSERT_EQ(shop.GetCellEntry(1), nullptr);
    game::GameEventManager::GetInstance()->Dispatch(boost::shared_ptr<game::common::Event>(
        new game::common::GameEvent<game::kStoreProductsChangedEvent>()));
    ASSERT_NE(shop.GetCellEntry(1), nullptr);
    EXPECT_EQ(shop.GetCellEntry(1)->GetTemplateId(), kRubyHandful);
}

TEST_F(ShopWindowTest, OfflineTheRubiesTabListsTheShopsOwnRubiesOnOneFullPage) {
    AddCatalogue();
    LoadMarket();
    m_recorder.network = false;
    CNewMarketGui2& shop = Open(kSubcategoryRubyPacks);
    ASSERT_EQ(shop.GetRowCount(), 1);
    EXPECT_EQ(shop.GetCellEntry(0)->GetTemplateId(), kRubyHandful);
    ASSERT_EQ(m_game->alertBox.shown.size(), 1u);
    EXPECT_EQ(m_game->alertBox.shown[0].message, "STR_ERROR_NO_INTERNET");
    // No pages: one thumb over the whole bar.
    const game::GUILayout& layout = *shop.GetLayout();
    EXPECT_FLOAT_EQ(
        shop.GetPageBar().GetThumbLength(),
        static_cast<float>(layout.GetWord(CNewMarketGui2::kBarLength, game::layout_word::kBoxHeight)) *
            layout.GetScale());
    EXPECT_TRUE(waits.empty());
}

TEST_F(ShopWindowTest, TheLockNoticeFadesOutThreeSecondsAfterTheLastLockedTap) {
    AddCatalogue();
    LoadMarket();
    const struct {
        int tab;
        int mode;
    } cases[] = {{kSubcategoryShops, CShopLockPopupGui::kLevelMode},
                 {kSubcategoryResources, CShopLockPopupGui::kPopulationMode}};
    for (const auto& c : cases) {
        CNewMarketGui2& shop = Open(c.tab);
        const int locked = c.tab == kSubcategoryShops ? 1 : 0;  // unlocked entries come first
        ASSERT_NE(shop.GetCellEntry(locked), nullptr);
        ASSERT_TRUE(shop.GetCellEntry(locked)->IsLocked());
        CShopLockPopupGui& notice = shop.GetLockPopup();
        Tap(shop.GetCellCentre(locked));
        ASSERT_TRUE(OnStack(&notice)) << c.tab;
        EXPECT_EQ(notice.GetMode(), c.mode);
        Run(2500);
        Tap(shop.GetCellCentre(locked));  // again: three more seconds
        Run(2950);
        EXPECT_TRUE(OnStack(&notice));
        EXPECT_FLOAT_EQ(notice.GetAlpha(), 1.0f);
        Run(150);
        EXPECT_NEAR(notice.GetAlpha(), 0.5f, 0.15f);
        Run(250);
        EXPECT_FALSE(OnStack(&notice)) << "gone after 3300 ms";
        EXPECT_TRUE(OnStack(&shop));
        EXPECT_TRUE(chosen.empty());
        // A tap on the notice hides it at once.
        Tap(shop.GetCellCentre(locked));
        ASSERT_TRUE(OnStack(&notice));
        Run(200);
        Tap({480, 320});
        EXPECT_FALSE(OnStack(&notice));
        m_shop.reset();
    }
}

TEST_F(ShopWindowTest, AnAffordableEntryIsChosenTheWonderAndFashionHouseOpenTheirWindows) {
    AddCatalogue();
    AddTemplate<CFashionHouseTemplateEntity>(kFashionHouse);
    AddPrice(kFashionHouse, kSubcategoryDecorations, 0, 5000);
    LoadMarket();
    CNewMarketGui2& shop = Open(kSubcategoryHouses);
    Tap(shop.GetCellCentre(0));
    EXPECT_EQ(chosen, (std::vector<int>{kHouse}));
    EXPECT_EQ(game::GetLastShopCategory(), kSubcategoryHouses);

    CNewMarketGui2& wonders = Open(kSubcategoryWonders);
    Tap(wonders.GetCellCentre(0));
    ASSERT_NE(wonders.GetWonderWindow(), nullptr);
    EXPECT_TRUE(OnStack(wonders.GetWonderWindow()));
    EXPECT_EQ(chosen.size(), 1u) << "the requirements window buys, not the tap";

    CNewMarketGui2& decorations = Open(kSubcategoryDecorations);
    ASSERT_EQ(decorations.GetCellEntry(1)->GetTemplateId(), kFashionHouse);
    Tap(decorations.GetCellCentre(1));
    ASSERT_NE(decorations.GetFashionHouseWindow(), nullptr);
    EXPECT_TRUE(OnStack(decorations.GetFashionHouseWindow()));
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(ShopWindowTest, TheTutorialGuidesToItsItem) {
    const struct {
        int step;
        int guided;
    } cases[] = {{0, -1}, {1, 644}, {2, 644}, {3, 644}, {4, -1}, {12, -1}};
    const game::MarketWindowFactory windows(m_recorder);
    for (const auto& c : cases) {
        m_recorder.tutorialStep = static_cast<std::int16_t>(c.step);
        EXPECT_EQ(windows.GetGuidedItemId(), c.guided) << "step " << c.step;
    }
    AddCatalogue();
    AddTemplate<CBuildingTemplateEntity>(CNewMarketGui2::kGuidedTutorialItem);
    AddPrice(CNewMarketGui2::kGuidedTutorialItem, kSubcategoryHouses, 0, 10);
    LoadMarket();
    m_recorder.tutorialStep = 2;
    CNewMarketGui2& shop = Open(kSubcategoryDecorations);
    EXPECT_EQ(shop.GetFilterValue(), kSubcategoryHouses) << "the guided item's tab";
    EXPECT_EQ(shop.GetGuidedCategory(), shop.GetCurrentCategory());
    EXPECT_EQ(shop.GetGuidedRow(), 0);
}

}  // namespace
