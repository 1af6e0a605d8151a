// Buying for the town: the shop window state's stays and callbacks, and the
// buy state's shop, placement, charge, tracking and series of placements,
// over a shop window that records how it was made.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PurchaseServices.h"
#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/market/ShopWindow.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/prices/MarketPricing.h"
#include "game/states/GS_BusyOverlay.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_MarketWindowState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GameStateMachine.h"
#include "game/states/tests/PlacementTestSupport.h"

namespace {

using game::GS_BuyElementState;
using game::GS_MarketWindowState;
using game::GS_PutMapElement;
using placetest::TownFixture;

// Stands in for the shop the window state would show. A test plays the player's part by calling
// the kept callbacks, and reads from the kept arguments which category and item were asked for.
class RecordedShop : public game::IShopWindow {
public:
    RecordedShop(game::ShopWindowCallbacks given, const game::ShopWindowArgs& made)
        : callbacks(std::move(given)), args(made), window(made.layout, true, true, true, 3) {
        // The window is a member of this object and goes with it, so nothing else may delete it.
        window.SetOwnership(game::WindowOwnership::kOwner);
    }
    game::CGui* GetWindow() override { return &window; }
    void GuideToItem(int templateId) override { guided.push_back(templateId); }
    game::ShopWindowCallbacks callbacks;
    game::ShopWindowArgs args;
    game::CGui window;
    std::vector<int> guided;
};

// Remembers the last window it made (not owned: its state owns it).
struct RecordingShops : game::IShopWindowFactory {
    // Hands the new shop to its caller and keeps a plain pointer to it. That pointer dangles once
    // the state drops the shop, so it is used while the shop is open.
    std::unique_ptr<game::IShopWindow> MakeShopWindow(game::Session&,
                                                      const std::vector<const CMarketCategory*>& categories,
                                                      game::ShopWindowCallbacks callbacks,
                                                      const game::ShopWindowArgs& args) override {
        tabs = categories.size();
        auto shop = std::make_unique<RecordedShop>(std::move(callbacks), args);
        last = shop.get();
        ++made;
        return shop;
    }
    int GetGuidedItemId() const override { return -1; }
    RecordedShop* last = nullptr;
    int made = 0;
    std::size_t tabs = 0;
};

struct RecordingPointcuts : game::IPurchaseServices {
    void TriggerPointcut(const std::string& name, const std::string& json) override {
        calls.push_back(name + " " + json);
    }
    std::vector<std::string> calls;
};

// Runs a real buy state with recorders in place of the shop factory and the purchase services. A
// typical test opens it, steps once so the shop exists, chooses an item, then confirms or cancels
// the placement.
class BuyStateTest : public ::testing::Test {
protected:
    BuyStateTest() { game::common::SessionTrackingMgr::CreateInstance(); }
    ~BuyStateTest() override {
        // The game and the states still on it go down while the tracking manager exists, since a
        // state may report its stay as it leaves.
        town.game.reset();
        game::common::SessionTrackingMgr::DestroyInstance();
    }
    // The sub-state stack takes the new state over, so the returned pointer is good just until the
    // buy state ends. Category 0 leaves the tab to ResolveCategory.
    GS_BuyElementState* OpenBuy(int category = 0, int origin = 30507, int guided = 0,
                                bool markGuided = false) {
        auto* buy = new GS_BuyElementState(guided, category, 0, origin, 0, markGuided);
        town.town->PushSubState(buy, true, 0, false);
        return buy;
    }
    // Looks two levels down: the town's current sub-state is the buy state, whose own one is the
    // shop or the placement. Null means that the buy state has ended or that it holds nothing.
    game::GameState* Current() const {
        auto* buy = dynamic_cast<game::CompositeGameState*>(town.town->GetCurrentSubState());
        return buy != nullptr ? buy->GetCurrentSubState() : nullptr;
    }
    GS_PutMapElement* Placement() const { return dynamic_cast<GS_PutMapElement*>(Current()); }
    // Chooses the item in the open shop with the shop's price record of it.
    void Choose(int templateId, int category = 16) {
        ASSERT_NE(shops.last, nullptr);
        std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(templateId);
        // The callback gets a bare pointer, so the fixture keeps a share of the record until the
        // test ends, long enough for the placement that pays later.
        prices.push_back(price);
        shops.last->callbacks.itemChosen(static_cast<std::uint32_t>(templateId), category, price.get());
        town.Step();
    }
    // The placement starts at the camera's tile, which is why the purchase test finds its house at
    // 20, 20.
    void CameraOn(int column, int row) {
        town.map->GetCamera()->SetPosition(town.map->GetIsoRenderer()->TileToIso(column, row));
    }
    // An empty list stands for no such event, so front() or an index needs the event to have been
    // sent.
    std::vector<std::int64_t> EventValues(int id) const {
        for (const auto& [event, values] : town.fakes.events) {
            if (event == id) return values;
        }
        return {};
    }
    int EventCount(int id) const {
        int n = 0;
        for (const auto& event : town.fakes.events) n += event.first == id ? 1 : 0;
        return n;
    }

    // The recorders stand before town because its initialiser takes their addresses, and members
    // are destroyed in reverse, so both outlive it.
    RecordingPointcuts pointcuts;
    RecordingShops shops;
    TownFixture town{&shops, &pointcuts};
    std::vector<std::shared_ptr<CMarketPriceEntity>> prices;
};

// A nonzero category wins, then the last one used, then 16. With 128 asked and 2048 last, the shop
// opens on 128; with 0 asked and 2048 last, on 2048.
TEST_F(BuyStateTest, TheShopOpensOnTheAskedTabTheLastTabOrSixteen) {
    struct Case {
        int category;
        int last;
        int opened;
    };
    for (const Case& c : {Case{0, 0, 16}, Case{0, 2048, 2048}, Case{128, 2048, 128}}) {
        game::SetLastShopCategory(c.last);
        EXPECT_EQ(GS_BuyElementState::ResolveCategory(c.category), c.opened);
        OpenBuy(c.category);
        town.Step();
        ASSERT_NE(dynamic_cast<GS_MarketWindowState*>(Current()), nullptr);
        EXPECT_EQ(shops.last->args.category, c.opened);
        EXPECT_EQ(shops.tabs, 13u);
        EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&shops.last->window));
        shops.last->callbacks.closed();
        town.Step();
        town.Step();
        EXPECT_EQ(town.town->GetCurrentSubState(), nullptr) << "the buy state ended";
    }
}

// 25085 keeps its value even with category 4096, which turns 30507 into 13911. For the other
// remapped origins here the category decides: 8192 gives 14286, and 16 or 1024 gives 25084.
TEST_F(BuyStateTest, OnlyTwoOriginsSurviveAChoice) {
    struct Case {
        int origin;
        int category;
        int result;
    };
    const Case cases[] = {{25085, 4096, 25085}, {48958, 16, 48958}, {30507, 4096, 13911},
                          {30507, 8192, 14286}, {-1, 16, 25084},    {25084, 1024, 25084}};
    for (const Case& c : cases) {
        EXPECT_EQ(GS_BuyElementState::RemapOrigin(c.origin, c.category), c.result)
            << c.origin << " " << c.category;
    }
}

TEST_F(BuyStateTest, AConfirmedPurchaseIsChargedTrackedAndPlaced) {
    TownFixture::AddPrice(placetest::kHouse, 0, 120, 0, 120);
    CameraOn(20, 20);
    GS_BuyElementState* buy = OpenBuy(0, 30507);
    town.Step();
    Choose(placetest::kHouse, 8192);
    GS_PutMapElement* placement = Placement();
    ASSERT_NE(placement, nullptr);
    EXPECT_EQ(buy->GetOrigin(), 14286);
    EXPECT_EQ(EventCount(13041), 1) << "the shop's stay";
    game::CMapElement* element = placement->GetElement();
    // The charge, the tracking event and the pointcut are checked before the next step, so
    // confirming does them at once and not in a later update.
    placement->OnPanelButton(5, false);
    EXPECT_EQ(town.fakes.coins, 880);
    std::vector<std::int64_t> values = EventValues(13040);
    ASSERT_EQ(values.size(), 8u);
    values.pop_back();  // the player's level value
    EXPECT_EQ(values, (std::vector<std::int64_t>{10, 0, 120, 0, 0, 14286, 0}));
    ASSERT_EQ(pointcuts.calls.size(), 1u);
    EXPECT_EQ(pointcuts.calls[0], "purchase {\"item\":\"\",\"quantity\":\"1\",\"store\":\"offline\"}");
    town.Step();
    town.Step();
    EXPECT_EQ(town.town->GetCurrentSubState(), nullptr) << "no repeat for a house";
    EXPECT_EQ(town.map->FindElementAt(20, 20), element);
    EXPECT_TRUE(town.map->GetPresetSpots().empty());
}

// With a price of 0 coins the alternative of 7 goes into the ruby slot at index 6, and the coins
// stay at the starting 1000.
TEST_F(BuyStateTest, AZeroPriceTracksItsAlternative) {
    TownFixture::AddPrice(placetest::kHouse, 0, 0, 1, 7);
    CameraOn(20, 20);
    OpenBuy();
    town.Step();
    Choose(placetest::kHouse);
    Placement()->OnPanelButton(5, false);
    const std::vector<std::int64_t> values = EventValues(13040);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[2], 0) << "coins";
    EXPECT_EQ(values[6], 7) << "rubies";
    EXPECT_EQ(town.fakes.coins, 1000);
}

// Each placement costs 100. A path with 250 coins leaves 150, then 50, so 2 are placed. A fence
// with 320 leaves 220, 120 and 20, so 3. The decoration stops after 1 although 220 coins remain,
// because it does not repeat.
TEST_F(BuyStateTest, PathsAndRepeatItemsComeAgainWhileAffordable) {
    struct Case {
        int templateId;
        int coins;
        int placedCount;
    };
    TownFixture::AddPrice(placetest::kPath, 0, 100, 0, 100);
    TownFixture::AddPrice(placetest::kFence, 0, 100, 0, 100);
    TownFixture::AddPrice(placetest::kDecoration, 0, 100, 0, 100);
    for (const Case& c : {Case{placetest::kPath, 250, 2}, Case{placetest::kFence, 320, 3},
                          Case{placetest::kDecoration, 320, 1}}) {
        town.fakes.coins = c.coins;
        // What earlier cases placed is still on the map, so the count is taken as a difference.
        const std::size_t before = town.map->GetElements().size();
        CameraOn(20, 20);
        OpenBuy();
        town.Step();
        Choose(c.templateId);
        int confirms = 0;
        // Reads the placement anew each round, since the step replaces a confirmed one by the next
        // in the series. The limit of 10 turns an endless series into a failure instead of a hang.
        while (GS_PutMapElement* placement = Placement()) {
            placement->OnPanelButton(5, false);
            ++confirms;
            town.Step();
            ASSERT_LT(confirms, 10);
        }
        town.Step();
        EXPECT_EQ(confirms, c.placedCount) << c.templateId;
        EXPECT_EQ(town.map->GetElements().size() - before, static_cast<std::size_t>(c.placedCount));
        EXPECT_EQ(town.fakes.coins, c.coins - 100 * c.placedCount);
        EXPECT_TRUE(town.map->GetPresetSpots().empty()) << "the series ended";
        EXPECT_EQ(town.town->GetCurrentSubState(), nullptr);
    }
}

// A path repeats when it has a price, as the test before shows; here none is added, so one
// confirmation ends the buying, with no payment, no tracking event and no pointcut.
TEST_F(BuyStateTest, AnItemWithoutPriceIsPlacedFreeAndNeverRepeated) {
    CameraOn(20, 20);
    OpenBuy();
    town.Step();
    Choose(placetest::kPath);
    Placement()->OnPanelButton(5, false);
    town.Step();
    town.Step();
    EXPECT_EQ(town.town->GetCurrentSubState(), nullptr);
    EXPECT_EQ(town.map->GetElements().size(), 1u);
    EXPECT_TRUE(town.fakes.payments.empty());
    EXPECT_EQ(EventCount(13040), 0);
    EXPECT_TRUE(pointcuts.calls.empty());
}

TEST_F(BuyStateTest, UnplacedElementsGoWithTheShopOrTheState) {
    struct Case {
        const char* what;
        bool cancel;       // the placement's cancel, else the test's repeat and shop close
        bool destroyTown;  // the whole town goes while the placement is open
    };
    // The case that destroys the town has to come last: the fixture builds one town, and nothing
    // could be opened on it afterwards.
    for (const Case& c : {Case{"cancelled", true, false}, Case{"town gone", false, true}}) {
        TownFixture::AddPrice(placetest::kHouse, 0, 1, 0, 1);
        CameraOn(20, 20);
        OpenBuy();
        town.Step();
        Choose(placetest::kHouse);
        ASSERT_NE(Placement(), nullptr) << c.what;
        if (c.cancel) {
            Placement()->OnCancel();
            town.Step();
            town.Step();
            EXPECT_EQ(town.town->GetCurrentSubState(), nullptr) << c.what;
        }
        if (c.destroyTown) town.game->Machine().PopAllStates();
        EXPECT_TRUE(town.map->GetElements().empty()) << c.what;
        // The renderer lists plain pointers apart from the map's elements; an element deleted but
        // left here would be drawn after its end.
        EXPECT_TRUE(town.map->GetIsoRenderer()->GetObjects().empty()) << c.what;
        if (c.destroyTown) break;
    }
}

// The base template type is no map element, so there is nothing to place. The shop goes, while the
// buy state stays with no sub-state of its own.
TEST_F(BuyStateTest, ANonMapItemOnlyClosesTheShop) {
    auto spell = std::make_shared<CTemplateEntity>();
    spell->SetId(900);
    CTemplateManager::GetInstance()->Insert(900, spell);
    OpenBuy();
    town.Step();
    Choose(900);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_NE(town.town->GetCurrentSubState(), nullptr) << "the buy state waits";
}

TEST_F(BuyStateTest, TheGuidedItemIsPointedAtAndMarkedWhenBought) {
    TownFixture::AddPrice(placetest::kHouse, 0, 1, 0, 1);
    CameraOn(20, 20);
    OpenBuy(0, 30507, placetest::kHouse, true);
    town.Step();
    EXPECT_EQ(shops.last->guided, std::vector<int>{placetest::kHouse});
    EXPECT_EQ(shops.last->args.guidedItem, placetest::kHouse);
    Choose(placetest::kHouse);
    game::CMapElement* element = Placement()->GetElement();
    Placement()->OnPanelButton(5, false);
    EXPECT_TRUE(element->IsMarked());
}

// Stays are reported in whole seconds, rounded down but at least 1: 3400 ms gives 3, while 300 ms
// would give 0 and is raised to 1.
TEST_F(BuyStateTest, EveryStayInTheShopSendsOneDurationNeverZero) {
    struct Case {
        std::int64_t stayMs;
        std::int64_t seconds;
    };
    for (const Case& c : {Case{300, 1}, Case{3400, 3}}) {
        town.fakes.events.clear();
        auto* shop = new GS_MarketWindowState(town.session, 1024, {}, {}, 0, -1, 0, 0);
        town.town->PushSubState(shop, true, 0, false);
        town.Step();
        town.game->AdvanceMillis(c.stayMs);
        town.Step();
        shops.last->callbacks.itemChosen(7, 1024, nullptr);  // no callbacks to call: it only pops
        town.Step();
        EXPECT_EQ(town.town->GetCurrentSubState(), nullptr);
        ASSERT_EQ(EventCount(13041), 1);
        EXPECT_EQ(EventValues(13041).front(), c.seconds) << c.stayMs;
    }
}

TEST_F(BuyStateTest, TimeUnderTheWaitingMessageCountsIntoTheStay) {
    auto* shop = new GS_MarketWindowState(town.session, 16, {}, {}, 0, -1, 0, 0);
    town.town->PushSubState(shop, true, 0, false);
    town.Step();
    // Asking twice must not stack two waiting states: one waiting(false) below has to bring the
    // shop back.
    shops.last->callbacks.waiting(true);
    shops.last->callbacks.waiting(true);
    ASSERT_NE(shop->GetWaitingState(), nullptr);
    EXPECT_EQ(town.town->GetCurrentSubState(), shop->GetWaitingState()) << "one waiting state over the shop";
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&shops.last->window)) << "the window stays";
    // The busy overlay in mode 0 with the connecting text, over the shop.
    game::CBusyOverlayGui* overlay = shop->GetWaitingState()->GetWindow();
    game::GUIStack& windows = *game::GUIStack::GetInstance();
    ASSERT_TRUE(windows.Contains(overlay));
    EXPECT_EQ(overlay->GetMode(), 0);
    EXPECT_EQ(overlay->GetGiftLayer(), nullptr);
    EXPECT_EQ(overlay->GetText(), "STR_POP_CONNECTING") << "no text table here: the key";
    town.game->AdvanceMillis(5000);
    town.Step();
    shops.last->callbacks.waiting(false);
    // No step runs between, so the callback itself removes the waiting state.
    EXPECT_EQ(town.town->GetCurrentSubState(), shop);
    EXPECT_EQ(windows.FindGuiByLayout(game::CBusyOverlayGui::kLayoutIndex), nullptr) << "the overlay went";
    EXPECT_EQ(EventCount(13041), 0) << "the wait does not end the stay";
    town.Step();
    shops.last->callbacks.closed();
    town.Step();
    // At least 5 rather than exactly 5, because the steps around the wait add their own time.
    EXPECT_GE(EventValues(13041).front(), 5);
}

}  // namespace
