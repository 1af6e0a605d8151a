// The plant shop window on the shipped layout over the real market and a
// test player on the headless game: the list's order (unlocked plants first,
// locked ones by level), the arrows of the three-cell view, the guided
// plant's one jump and its guide arrow, buying through the touch path (exact
// money, shortfalls and their popups, locked plants, drags), the closing
// paths and what the next shop remembers.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/PurchaseServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/player/Player.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/PlantMarketGui.h"
#include "game/states/testing/HeadlessGame.h"

namespace {
namespace plant_shop_test {

using game::CPlantMarketGui;
using Point = kesto::core::TVector2D<float>;

// Plants are unlocked up to this level. The tests use levels 9, 12 and 13 for locked plants and
// the default 1 for the others.
constexpr int kPlayerLevel = 5;
constexpr int kFirst = 900;  // plant A; B is 901 and so on

// One object serves as both the popup and the purchase services, so a pointcut lands in the same
// list whichever interface it came through. Name and JSON are joined by one space, which the
// expected strings must repeat.
struct Recorder : game::IPopupServices, game::IPurchaseServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int, const std::vector<std::int64_t>&) override {}
    void TriggerPointcut(const std::string& name, const std::string& json) override {
        pointcuts.push_back(name + " " + json);
    }
    std::vector<std::string> pointcuts;
};

// The state a map would be: it drives the window stack.
struct StackState : game::GameState {
    void ResumeState() override {}
    void UpdateState() override {
        // Windows get their time from here, so a shop on the stack moves on only while this state
        // is updated.
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override { game::GUIStack::GetInstance()->Render(); }
};

// The defaults describe an unlocked plant for 10 coins. Currency 0 is coins and 1 is rubies. Tests
// fill the fields by position, so {'H', 1, 0, 10, 48} changes nothing but the subcategory.
struct Plant {
    char name;
    int level = 1;
    int currency = 0;
    int price = 10;
    int subcategory = CPlantMarketGui::kPlantSubcategory;
};

// Table tests call TearDown and SetUp themselves between cases to get a fresh market and game. The
// recorder, the chosen letters and the closed count are not touched by either, so those tests
// clear them by hand.
class PlantMarketGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last plant and list position are static and outlive the window. They are reset here
        // and in TearDown, so no test starts from another's choice.
        CPlantMarketGui::ResetLastChoice();
        CTemplateManager::CreateInstance();
        TMarketPriceManager::CreateInstance();
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
        game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
        // Layouts are found by index, so blank ones fill the slots below the shop's. The loop
        // stops at the shop's index, so the popup gets its records only if its own index is not
        // higher.
        for (int i = 0; i <= CPlantMarketGui::kLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            if (i == CPlantMarketGui::kLayout || i == game::CPortraitPopupGui::kLayout)
                layout->SetRecords(gametest::ShippedLayout(i));
            layouts->AddLayout(std::move(layout));
        }
        m_game->Machine().PushState(new StackState());
        m_game->Update();
        m_player.GetRecord().SetLevel(kPlayerLevel);
        m_player.GetRecord().SetCoins(1000);
        m_player.GetRecord().SetRubies(10);
    }
    void TearDown() override {
        // The stack was given a bare pointer to the shop, so it has to let go before the shop is
        // deleted.
        game::GUIStack::GetInstance()->Clear();
        m_shop.reset();
        m_game.reset();
        // The market was loaded from the price and template managers, so it goes before them.
        CMarket::DestroyInstance();
        game::GUIMgr::DestroyInstance();
        TMarketPriceManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        CPlantMarketGui::ResetLastChoice();
    }

    // The plants in shop order (their sort order), A first; the market is made.
    void Stock(const std::vector<Plant>& plants) {
        int order = 0;
        for (const Plant& p : plants) {
            // The letter fixes the id: 'E' is 900 + 4 = 904. The same number serves as template
            // id, price record id and manager key, which lets Listed and the chosen callback turn
            // ids back into letters.
            const int id = kFirst + (p.name - 'A');
            auto t = std::make_shared<CPlantTemplateEntity>();
            t->SetId(id);
            t->SetTextId(std::string(1, p.name));
            t->SetGrowMinutes(90);
            t->SetHarvestAmount(40);
            CTemplateManager::GetInstance()->Insert(id, t);
            auto r = std::make_shared<CMarketPriceEntity>();
            r->SetId(id);
            r->SetTemplateId(id);
            r->SetSubcategory(p.subcategory);
            r->SetCurrency(p.currency);
            r->SetPrice(p.price);
            r->SetRegularCurrency(p.currency);
            r->SetRegularPrice(p.price);
            r->SetNameKey(std::string(1, p.name));
            // Counts from 1 in the order given, whatever the letters are.
            r->SetSortOrder(++order);
            // This is the one place the level is stored, so both the lock and the order of the
            // locked plants rest on it.
            r->SetSortIndex(static_cast<std::int16_t>(p.level));
            TMarketPriceManager::GetInstance()->Insert(id, r);
        }
        (new CMarket(m_session))->LoadTemplate();
    }
    // Letters(6) gives A to F, all unlocked at 10 coins each. The count must stay within the
    // alphabet for the names to remain letters.
    static std::vector<Plant> Letters(int count) {
        std::vector<Plant> plants;
        for (int i = 0; i < count; ++i) plants.push_back(Plant{static_cast<char>('A' + i)});
        return plants;
    }
    // Pass a template id to guide the player to that plant; -1 means none. A second call replaces
    // the shop, and references returned earlier are then dangling.
    CPlantMarketGui& Open(int guided = -1) {
        game::PlantShopCallbacks callbacks;
        // Letters are appended, so a plant chosen twice shows up as "AA" and fails a comparison
        // with "A". Id 901 becomes 'B'.
        callbacks.plantChosen = [this](std::uint32_t id) {
            chosen.push_back(static_cast<char>('A' + id - kFirst));
        };
        callbacks.closed = [this] { ++closed; };
        m_shop = std::make_unique<CPlantMarketGui>(m_session, std::move(callbacks), guided);
        game::GUIStack::GetInstance()->AddGui(m_shop.get());
        // Twelve frames run first, so tests read the list and arrows after updates and not as the
        // constructor left them.
        Steps(12);
        return *m_shop;
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) m_game->Frame();
    }
    std::string Listed() const {
        std::string out;
        for (const CMarketElement* e : m_shop->GetPlants())
            out += static_cast<char>('A' + e->GetTemplateId() - kFirst);
        return out;
    }
    // The rectangle is left, top, width, height: {100, 40, 60, 20} gives the point (130, 50). dy
    // moves the element down before it is measured.
    Point Centre(int element, float dy = 0.0f) const {
        float r[4] = {};
        game::GUIMgr::GetInstance()
            ->GetLayout(CPlantMarketGui::kLayout)
            ->GetElementRect(element, 0.0f, dy, r);
        return {r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f};
    }
    // The centre of plant `index`'s cell where the list has it now.
    Point Cell(int index) const {
        // The layout holds one reference cell, and each row is that cell moved by the list's
        // offset. A plant scrolled out of view therefore gives a point outside the visible rows,
        // so scroll to it before tapping.
        return Centre(CPlantMarketGui::kCellReference, m_shop->GetList().GetItemOffset(index).y);
    }
    float Pitch() const { return m_shop->GetList().GetPitch(); }
    void Tap(Point p) {
        m_game->Tap(1, p.x, p.y);
        Steps(3);
    }
    // Press, move and release fall in separate frames, and the release is at the moved point. A
    // negative dy moves the finger up and the list on to later plants.
    void Drag(Point from, float dy) {
        m_game->TouchBegin(1, from.x, from.y);
        Steps(1);
        m_game->TouchMove(1, from.x, from.y + dy);
        Steps(1);
        m_game->TouchEnd(1, from.x, from.y + dy);
        Steps(3);
    }
    // Closing takes the window off the stack while m_shop still owns it, so a closed shop can
    // still be asked about here.
    bool Shown() const { return game::GUIStack::GetInstance()->Contains(m_shop.get()); }
    game::CPortraitPopupGui* Popup() const {
        return dynamic_cast<game::CPortraitPopupGui*>(
            game::GUIStack::GetInstance()->FindGuiByLayout(game::CPortraitPopupGui::kLayout));
    }
    bool ArrowShown(int sprite) const {
        return game::GUIMgr::GetInstance()
                   ->GetLayout(CPlantMarketGui::kLayout)
                   ->GetWord(sprite, game::layout_word::kSpriteVisible) != 0;
    }

    CPlayer m_player;
    Recorder m_recorder;
    // The session takes its services from the player and recorder, so both are declared above it
    // and outlive it.
    game::Session m_session{
        .popupServices = m_recorder, .purchaseServices = m_recorder, .purse = m_player.GetPurse()};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<CPlantMarketGui> m_shop;
    std::string chosen;
    int closed = 0;
};

TEST_F(PlantMarketGuiTest, UnlockedPlantsComeFirstInShopOrderThenLockedOnesByLevel) {
    Stock({{'A'}, {'B'}, {'C'}, {'D', 12}, {'E', 9}, {'F', 9}, {'G'}, {'H', 1, 0, 10, 48}, {'I', 13}});
    // The field itself is not sold here, whatever its price record says.
    auto plot = std::make_shared<CPlantTemplateEntity>();
    // This record has the plants' subcategory, so its template id is all that can keep it out of
    // the list.
    plot->SetId(CPlantMarketGui::kPlotTemplate);
    CTemplateManager::GetInstance()->Insert(CPlantMarketGui::kPlotTemplate, plot);
    auto price = std::make_shared<CMarketPriceEntity>();
    price->SetTemplateId(CPlantMarketGui::kPlotTemplate);
    price->SetSubcategory(CPlantMarketGui::kPlantSubcategory);
    TMarketPriceManager::GetInstance()->Insert(CPlantMarketGui::kPlotTemplate, price);
    // Stock has already loaded a market without the plot, so it is made anew to read the added
    // records.
    CMarket::DestroyInstance();
    (new CMarket(m_session))->LoadTemplate();
    Open();
    // G, unlocked after the locked ones, comes before them; H is of another subcategory.
    EXPECT_EQ(Listed(), "ABCGFEDI");
}

// Three rows fit, so n plants leave n - 3 steps: none for 3, one for 4, three for 6. One tap
// therefore reaches the end with 4 plants but not with 6.
TEST_F(PlantMarketGuiTest, TheArrowsFollowTheThreeCellView) {
    struct Case {
        int plants;
        bool nextAtTop;
    };
    for (const Case c : {Case{0, false}, Case{3, false}, Case{4, true}, Case{6, true}}) {
        Stock(Letters(c.plants));
        Open();
        EXPECT_FALSE(ArrowShown(CPlantMarketGui::kPreviousArrow)) << c.plants;
        EXPECT_EQ(ArrowShown(CPlantMarketGui::kNextArrow), c.nextAtTop) << c.plants;
        if (c.nextAtTop) {
            Tap(Centre(CPlantMarketGui::kNextZone));
            // The current item counts down from 0: -1 means that one row has been scrolled past.
            EXPECT_EQ(m_shop->GetList().GetCurrentItem(), -1) << c.plants;
            EXPECT_TRUE(ArrowShown(CPlantMarketGui::kPreviousArrow)) << c.plants;
            EXPECT_EQ(ArrowShown(CPlantMarketGui::kNextArrow), c.plants > 4) << c.plants;
            Tap(Centre(CPlantMarketGui::kPreviousZone));
            EXPECT_EQ(m_shop->GetList().GetCurrentItem(), 0) << c.plants;
        } else {
            // A hidden arrow's zone is off: a tap there is a tap outside.
            Tap(Centre(CPlantMarketGui::kNextZone));
            EXPECT_FALSE(Shown()) << c.plants;
            EXPECT_EQ(closed, 1) << c.plants;
        }
        EXPECT_TRUE(chosen.empty());
        TearDown();
        SetUp();
        closed = 0;
    }
}

TEST_F(PlantMarketGuiTest, TheGuidedPlantJumpsToTheTopOnceAndItsArrowShowsWhereItLies) {
    Stock(Letters(6));
    CPlantMarketGui& shop = Open(kFirst + 4);
    EXPECT_EQ(shop.GetGuidedIndex(), 4);
    // Six plants allow three steps, and at -3 the view holds D, E and F.
    EXPECT_LE(shop.GetList().GetCurrentItem(), -3) << "E in view";
    EXPECT_EQ(shop.GetShownGuideArrow(), 0);
    // Dragged back to the top, the list stays there and points below.
    for (int i = 0; i < 6 && shop.GetList().CanStep(0); ++i) Tap(Centre(CPlantMarketGui::kPreviousZone));
    // The extra frames give the shop time to jump again; staying at 0 shows that the guide moves
    // the list just once.
    Steps(20);
    EXPECT_EQ(shop.GetList().GetCurrentItem(), 0);
    EXPECT_EQ(shop.GetShownGuideArrow(), CPlantMarketGui::kGuideBelow);
    // Dropping the guide must leave the list where the player put it.
    shop.ClearGuidedPlant();
    Steps(1);
    EXPECT_EQ(shop.GetGuidedPlant(), -1);
    EXPECT_EQ(shop.GetList().GetCurrentItem(), 0);
}

// The cases sit on the boundary: 300 coins buy a plant for 300, while 299 do not. After a
// shortfall the money is unchanged and the shop stays open with the popup.
TEST_F(PlantMarketGuiTest, ATapBuysOnceWithWhatThePlayerHasAndAShortfallOpensTheSharedPopup) {
    struct Case {
        const char* what;
        int currency;
        int price;
        int coins, rubies;
        bool bought;
        int coinsAfter, rubiesAfter;
    };
    const Case cases[] = {
        {"exact coins", 0, 300, 300, 0, true, 0, 0},
        {"exact rubies", 1, 4, 10, 4, true, 10, 0},
        {"short of rubies", 1, 4, 10, 3, false, 10, 3},
        {"short of coins", 0, 300, 299, 10, false, 299, 10},
    };
    for (const Case& c : cases) {
        Stock({{'A', 1, c.currency, c.price}});
        m_player.GetRecord().SetCoins(c.coins);
        m_player.GetRecord().SetRubies(c.rubies);
        Open();
        Tap(Cell(0));
        EXPECT_EQ(chosen, c.bought ? "A" : "") << c.what;
        EXPECT_EQ(m_player.GetMoney(0), c.coinsAfter) << c.what;
        EXPECT_EQ(m_player.GetMoney(1), c.rubiesAfter) << c.what;
        EXPECT_EQ(Shown(), !c.bought) << c.what;
        EXPECT_EQ(Popup() != nullptr, !c.bought) << c.what;
        EXPECT_EQ(m_recorder.pointcuts,
                  c.bought
                      ? std::vector<
                            std::string>{"purchase {\"item\":\"A\",\"quantity\":\"1\",\"store\":\"offline\"}"}
                      : std::vector<std::string>{})
            << c.what;
        // A failed purchase is not remembered, so the value stays at the -1 that the reset left.
        EXPECT_EQ(CPlantMarketGui::GetLastPlant(), c.bought ? kFirst : -1) << c.what;
        TearDown();
        SetUp();
        chosen.clear();
        m_recorder.pointcuts.clear();
    }
}

TEST_F(PlantMarketGuiTest, TheInsufficientCoinsPopupsYesPaysTheRestInRubiesAndChoosesThePlant) {
    Stock({{'A', 1, 0, 300}});
    m_player.GetRecord().SetCoins(290);
    Open();
    Tap(Cell(0));
    ASSERT_NE(Popup(), nullptr);
    Popup()->OnButtonClicked(game::CPortraitPopupGui::kOkZone);
    Steps(3);
    EXPECT_EQ(chosen, "A");
    EXPECT_EQ(m_player.GetMoney(0), 0);
    // Ten coins are missing and are paid in rubies. The test asks only that some rubies go, so it
    // does not depend on the exchange rate.
    EXPECT_LT(m_player.GetMoney(1), 10);
    EXPECT_TRUE(m_recorder.pointcuts.empty());
    EXPECT_FALSE(Shown());
}

TEST_F(PlantMarketGuiTest, LockedPlantsAndDragsBuyNothing) {
    Stock({{'A'}, {'B'}, {'C'}, {'D'}, {'E', 9}});
    Open();
    // A short slide is still a tap.
    Drag(Cell(0), 7.0f);
    EXPECT_EQ(chosen, "A");
    Open();
    // B is unlocked and affordable, so the distance moved is the one thing that stops this
    // purchase. The "A" checked next is from the earlier short slide.
    Drag(Cell(1), -40.0f);
    EXPECT_TRUE(chosen == "A" && Shown()) << "a drag never buys";
    Steps(30);
    for (int i = 0; i < 4 && m_shop->GetList().CanStep(1); ++i) Tap(Centre(CPlantMarketGui::kNextZone));
    Steps(20);
    // Five plants end at -2, which puts E in the third row. Without that the tap below would miss
    // E and prove nothing about its lock.
    ASSERT_EQ(m_shop->GetList().GetCurrentItem(), -2) << "the end of the list";
    Tap(Cell(4));
    EXPECT_EQ(chosen, "A") << "E is locked";
    EXPECT_EQ(m_shop->GetSelectedPlant(), kFirst + 4) << "a press still selects it";
    EXPECT_TRUE(Shown());
}

TEST_F(PlantMarketGuiTest, TheCloseButtonATapOutsideAndTheBackKeyCloseIt) {
    Stock(Letters(2));
    for (int how = 0; how < 3; ++how) {
        Open();
        if (how == 0) {
            Tap(Centre(CPlantMarketGui::kClose));
        } else if (how == 1) {
            Tap({20.0f, 20.0f});
        } else {
            EXPECT_TRUE(m_shop->OnKeyRelease(game::KeyEventManager::kKeyBack));
        }
        Steps(3);
        EXPECT_FALSE(Shown()) << how;
        // The count runs on over the three shops, so how + 1 also shows that each one reports its
        // closing exactly once.
        EXPECT_EQ(closed, how + 1) << how;
    }
    Open();
    EXPECT_TRUE(m_shop->OnKeyRelease(game::KeyEventManager::kKeyBack + 1)) << "every key is taken";
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(PlantMarketGuiTest, TheNextShopStartsWithTheLastBoughtPlantAndTheLastDraggedPosition) {
    Stock(Letters(6));
    Open();
    Tap(Cell(1));
    ASSERT_EQ(chosen, "B");
    Open();
    EXPECT_EQ(m_shop->GetSelectedPlant(), kFirst + 1);
    Drag(Cell(2), -1.5f * Pitch());
    Steps(30);
    const int position = CPlantMarketGui::GetLastListPosition();
    // Only the direction is checked, as the row where the list settles is its own affair. The next
    // shop is then compared with the stored value.
    EXPECT_LT(position, 0);
    Open();
    EXPECT_EQ(m_shop->GetList().GetCurrentItem(), position);
    // Dragging changes the remembered position but not the remembered plant, which is still B.
    EXPECT_EQ(m_shop->GetSelectedPlant(), kFirst + 1);
}

}  // namespace plant_shop_test
}  // namespace
