// The bakery's food creation window over the demo town's bakery on a
// headless game, with the shipped tables and layout 62 and a player profile:
// a tap on the idle bakery opens it through the game's element screens; a
// ruby food is made at once and paid once, a coin food starts the bakery
// and closes the window, a ready product is taken, a baking bakery takes no
// order; a food the player's level does not reach takes no press; the
// pet-level note without any pet of the four pet kinds.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/application/BuildingServices.h"
#include "game/application/tests/ShippedGame.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/petroom/PetFoodCreationGui.h"
#include "game/petroom/PetItemListGui.h"
#include "game/pets/PetItems.h"
#include "game/player/Player.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/testing/HeadlessGame.h"

namespace {

using game::CBakery;
using game::CPetFoodCreationGui;
using Point = kesto::core::TVector2D<float>;

// The prices must agree with the shipped tables, since the tests work out the money left from
// them: 1000 coins less 40 is 960.
constexpr int kBiscuit = 4351, kBiscuitPrice = 40;  // coins, 10 minutes
constexpr int kCake = 4352, kCakePrice = 2;         // rubies, town level 3
constexpr int kPurchaseEvent = 13040;

// Opens the window over the demo town's own bakery and taps it through the game's touch path.
// Money is read from the profile, purchases from the tracking record and collected food from the
// purse changes.
class FoodCreationTest : public apptest::ShippedTownTest {
protected:
    void SetUp() override {
        EnterDemoTown(
            [] { TMarketPriceManager::CreateInstance(); }, game::pet_list::kLayout,
            [](int index) { return index == game::pet_list::kLayout || index == game::CPopupGui::kLayout; });
        for (const auto& element : m_map->GetElements()) {
            if (auto* bakery = dynamic_cast<CBakery*>(element.get())) m_bakery = bakery;
        }
        ASSERT_NE(m_bakery, nullptr) << "the demo town's bakery";
        // A bakery still under construction is finished first, so that every test can start from
        // the idle state.
        if (m_bakery->IsInConstruction()) m_bakery->OnConstructionFinished(true);
        m_bakery->SetState(CBakery::kStateIdle);
        // Enough of everything for both foods: the cake needs 2 rubies and level 3, the biscuit 40
        // coins. A refused order is then never due to a lack of money.
        m_profile.GetRecord().SetCoins(1000);
        m_profile.GetRecord().SetRubies(10);
        m_profile.GetRecord().SetLevel(10);
    }
    void TearDown() override {
        // Open windows refer to the bakery, so they go before the town that owns it.
        game::GUIStack::GetInstance()->Clear();
        LeaveDemoTown([] { TMarketPriceManager::DestroyInstance(); });
    }

    // Opens the window, with a close callback that counts in m_closed, and runs one update before
    // it is used. The reference is good only until the stack removes the window.
    CPetFoodCreationGui& Open(bool tutorial = false) {
        CPetFoodCreationGui* window = CPetFoodCreationGui::Open(
            m_windowSession, *m_bakery, [this] { ++m_closed; }, tutorial);
        m_game->Update();
        return *window;
    }
    int Index(const CPetFoodCreationGui& window, int id) const {
        for (int i = 0; i < window.GetFoodCount(); ++i)
            if (window.GetFood(i)->GetId() == id) return i;
        // A missing food fails the test but still returns a usable index, so the caller can carry
        // on.
        ADD_FAILURE() << "no food " << id;
        return 0;
    }
    // Taps the centre of `element` in the cell of food `index`, over the game's touch path.
    void TapCell(CPetFoodCreationGui& window, int element, int index) {
        // The cell's rectangle comes as left, top, right, bottom, shifted by the item's offset in
        // the list. A rectangle of 10, 20, 50, 40 is tapped at 30, 30.
        float r[4] = {};
        game::pet_list::CellRect(*window.GetLayout(), element, window.GetList().GetItemOffset(index).y, r);
        m_game->Tap(1, (r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f);
        for (int i = 0; i < 3; ++i) m_game->Update();
    }
    int Events(int id) const { return m_tracking.Count(id); }

    CPlayer m_profile;
    // Takes the profile's purse, so m_profile has to be declared before it. What the window spends
    // can then be read back from the profile.
    game::Session m_windowSession{.gameHost = m_gameHost,
                                  .popupServices = m_tracking,
                                  .purse = m_profile.GetPurse(),
                                  .questEvents = m_quests};
    CBakery* m_bakery = nullptr;
    int m_closed = 0;
};

TEST_F(FoodCreationTest, ATapOnTheIdleBakeryOpensTheWindowWithItsFoods) {
    game::GameElementScreens screens(*m_game);
    // The 1 asks for the tutorial form of the window, which is checked below.
    screens.OpenPetFoodWindow(*m_bakery, 1);
    const auto* window = dynamic_cast<const CPetFoodCreationGui*>(
        game::GUIStack::GetInstance()->FindGuiByLayout(game::pet_list::kLayout));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsTutorial());
    EXPECT_EQ(window->GetFoodCount(), m_bakery->GetProductCount());
}

TEST_F(FoodCreationTest, ARubyFoodIsMadeAtOnceAndPaidOnceAndTheWindowStays) {
    CPetFoodCreationGui& window = Open(true);
    const int cake = Index(window, kCake);
    TapCell(window, CPetFoodCreationGui::kProduceZone, cake);
    EXPECT_EQ(m_profile.GetPetFoodCount(kCake), 1);
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_RUBIES), 10 - kCakePrice);
    ASSERT_EQ(Events(kPurchaseEvent), 1);
    // The event starts with the 8 rubies left of 10. Its third value is the coin price, 0 here,
    // and its seventh the ruby price, 2.
    EXPECT_EQ(
        m_tracking.events.back().second,
        (std::vector<std::int64_t>{10 - kCakePrice, 0, 0, kCake, 5, CPetFoodCreationGui::kPurchaseLocation,
                                   kCakePrice, game::GetTrackingLevelValue()}));
    ASSERT_EQ(m_quests.events.size(), 1u);
    EXPECT_EQ(m_quests.events[0], (std::vector<int>{CPetFoodCreationGui::kQuestFoodMade, -1, 1}));
    EXPECT_FALSE(window.IsTutorial()) << "the pointer goes";
    // A ruby food does not go through baking, so the bakery stays free and the window stays open
    // for the next order.
    EXPECT_EQ(m_bakery->GetState(), CBakery::kStateIdle);
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&window));
    EXPECT_EQ(m_closed, 0);
}

TEST_F(FoodCreationTest, ACoinFoodStartsTheBakeryAndClosesTheWindow) {
    CPetFoodCreationGui& window = Open();
    TapCell(window, CPetFoodCreationGui::kProduceZone, Index(window, kBiscuit));
    EXPECT_EQ(m_bakery->GetState(), CBakery::kStateBaking);
    EXPECT_EQ(m_bakery->GetProductId(), kBiscuit);
    EXPECT_EQ(m_bakery->GetElapsedSeconds(), 0);
    EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_COINS), 1000 - kBiscuitPrice);
    ASSERT_EQ(Events(kPurchaseEvent), 1);
    // Here the same two places are swapped in meaning: 40 coins paid and no rubies.
    EXPECT_EQ(m_tracking.events.back().second[2], kBiscuitPrice);
    EXPECT_EQ(m_tracking.events.back().second[6], 0);
    // The close callback must run exactly once, and the window must also be gone from the stack.
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(game::GUIStack::GetInstance()->FindGuiByLayout(game::pet_list::kLayout), nullptr);
}

TEST_F(FoodCreationTest, AReadyProductIsTakenABakingBakeryTakesNoOrderATooLowFoodNoPress) {
    struct Case {
        const char* name;
        int state;
        int level;
        int food;
        int takes;  // units of the food collected
        int coins;  // spent
    };
    // The coins stay at 1000 in all three rows. The ready row collects one biscuit without
    // starting a new one, and the last has level 2 against the cake's 3.
    const Case cases[] = {
        {"ready", CBakery::kStateReady, 10, kBiscuit, 1, 0},
        {"baking", CBakery::kStateBaking, 10, kBiscuit, 0, 0},
        {"town level too low", CBakery::kStateIdle, 2, kCake, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the changes of the row before, which would otherwise be added to this row's sum.
        m_purse.changes.clear();
        m_profile.GetRecord().SetLevel(static_cast<std::int16_t>(c.level));
        m_profile.GetRecord().SetCoins(1000);
        if (c.state != CBakery::kStateIdle) {
            m_bakery->SetState(CBakery::kStateIdle);
            // Production is really started so that the bakery holds a product; the wanted state is
            // then forced without waiting for the baking time.
            ASSERT_TRUE(m_bakery->StartProduction(
                m_bakery->GetProduct(static_cast<std::size_t>(m_bakery->FindProductIndex(c.food)))));
        }
        m_bakery->SetState(c.state);
        CPetFoodCreationGui& window = Open();
        TapCell(window, CPetFoodCreationGui::kProduceZone, Index(window, c.food));
        int taken = 0;
        for (const game::PurseChange& change : m_purse.changes)
            if (change.entry == game::PurseEntry::kPetFood && change.id == c.food) taken += change.amount;
        EXPECT_EQ(taken, c.takes);
        EXPECT_EQ(m_profile.GetMoney(CPlayer::MONEY_COINS), 1000 - c.coins);
        // Taking the product frees the bakery, while a refused tap leaves its state as it was.
        EXPECT_EQ(m_bakery->GetState(), c.takes > 0 ? CBakery::kStateIdle : c.state);
        EXPECT_EQ(window.GetPressKind(), CPetFoodCreationGui::kNone);
        // Closed and updated away, so that the next row opens a new window.
        window.CloseWindow();
        m_game->Update();
        m_bakery->SetState(CBakery::kStateIdle);
    }
    // Checked after the loop, so it covers the three rows together: neither taking a product nor a
    // refused order is tracked as a purchase.
    EXPECT_EQ(Events(kPurchaseEvent), 0);
}

TEST_F(FoodCreationTest, WithoutAPetOfTheFourKindsNoPetLevelIsReached) {
    // Even the lowest level tried, 1, is not reached when the player has no pet.
    for (int level : {1, 3}) EXPECT_FALSE(CPetFoodCreationGui::IsPetLevelReached(level)) << level;
}

}  // namespace
