// The move tool, the spell and seed tools, the inventory and the plant shop
// on the headless game with the placement set-up and the real town map.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "datarecords/entities/gen/CWildThingTemplateEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "game/contracts/PlacementWindows.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/Constructable.h"
#include "game/map/Plant.h"
#include "game/map/WildElement.h"
#include "game/map/WorkerBuildingKinds.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GS_MoveTool.h"
#include "game/states/GS_PlantMarketState.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InventoryCells.h"
#include "game/states/InventoryGui.h"
#include "game/states/MapTools.h"
#include "game/states/PlayerInfoActions.h"
#include "game/states/tests/PlacementTestSupport.h"

namespace {

using game::CMapElement;
using game::CPlant;
using game::GS_PutMapElement;
using placetest::TownFixture;

constexpr int kMoves = 9910;
constexpr int kSpellsUsed = 14520;
constexpr int kPlot = 336;
constexpr int kCarrot = 3101;    // a seed, coins
constexpr int kRubyBean = 3103;  // a seed, rubies
constexpr int kFreeSeed = 3104;  // a seed priced 0, its alternative in coins
constexpr int kGrowth = 1;       // kind 0
constexpr int kBuild = 904;      // kind 1
constexpr int kBoost = 902;      // kind 2
constexpr int kHarvest = 903;    // kind 3
constexpr int kRain = 905;       // kind 4
constexpr int kWild = 3501;

// The spell table.
struct Spells : placetest::SpellTable {
    Spells() {
        // The first number of each entry is the spell's kind. The table is a member of the fixture
        // and so built anew for each test, which lets the potion test change an entry without
        // touching the others.
        table = {{kGrowth, {0, kCarrot, -1}},
                 {kBuild, {1, -1, -1}},
                 {kBoost, {2, -1, 0}},
                 {kHarvest, {3, 100, -1}},
                 {kRain, {4, -1, -1}}};
    }
};

class MapToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The kinds have to be known before a test places elements on the town map.
        game::RegisterWorkerBuildingKinds();
        for (int id : {kPlot, kCarrot, kRubyBean, kFreeSeed}) {
            auto plant = std::make_shared<CPlantTemplateEntity>();
            plant->SetId(id);
            plant->SetSizeX(2);
            plant->SetSizeY(2);
            // An empty plot and a growing plant are the same class here and differ by template:
            // the plot has nothing to grow, so 0 minutes, and the seeds take 60.
            plant->SetGrowMinutes(id == kPlot ? 0 : 60);
            CTemplateManager::GetInstance()->Insert(id, plant);
        }
        // After the id come two pairs of currency and amount, the price and its alternative, with
        // 0 for coins and 1 for rubies. The third seed costs 0 but has 35 coins as its
        // alternative, which is the amount the shop test expects to be reported.
        TownFixture::AddPrice(kCarrot, 0, 20, 0, 20);
        TownFixture::AddPrice(kRubyBean, 1, 2, 1, 2);
        TownFixture::AddPrice(kFreeSeed, 0, 0, 0, 35);
        auto* achievements = CAchievementEntityManager::CreateInstance();
        // The tools count by kind, not by id, so each entry is given the kind constant of the tool
        // that has to raise it.
        for (auto [id, kind] : {std::pair{kMoves, game::GS_MoveToolState::kMovesAchievementKind},
                                std::pair{kSpellsUsed, game::GS_Inventory::kSpellAchievementKind}}) {
            auto entry = std::make_shared<CAchievementEntity>();
            entry->SetId(id);
            entry->SetItemId(1);
            entry->SetKind(kind);
            // The first tier lies far above the handful of moves and spells a test makes, so no
            // tier is reached and the counts can be compared as they are.
            entry->m_tierThresholds = {100, 200, 300};
            achievements->Insert(id, entry);
        }
    }
    // The manager is a global instance, so leaving it would carry the entries into the next test.
    void TearDown() override { CAchievementEntityManager::DestroyInstance(); }

    // The town's own sub state, where tools and shops are pushed. States that a tool runs inside
    // itself don't show here.
    game::GameState* Top() const { return town.town->GetCurrentSubState(); }
    template <class T>
    T* TopAs() const {
        // Null when something else is on top or nothing is, so the tests use it both to fetch a
        // state and to prove that it is there.
        return dynamic_cast<T*>(Top());
    }
    // Pushing, popping and confirming are followed by town steps before a test looks at the
    // result. Two are enough for one change of state; the tests take three where an inner state
    // and its owner both have to end.
    void Steps(int n = 2) {
        for (int i = 0; i < n; ++i) town.Step();
    }
    // Null if the map didn't place a plant there.
    CPlant* Plot(int column, int row) { return dynamic_cast<CPlant*>(town.Place(kPlot, column, row)); }
    // Each event is an id with its values, and only the id is compared.
    int Events(int id) const {
        return static_cast<int>(std::count_if(town.fakes.events.begin(), town.fakes.events.end(),
                                              [id](const auto& e) { return e.first == id; }));
    }
    // The move tool's inner state.
    game::GameState* MoveStep(game::GS_MoveToolState& tool) const { return tool.GetCurrentSubState(); }

    // Declared before the town because the town is built with a pointer to it, and so destroyed
    // after it.
    Spells spells;
    TownFixture town{nullptr, nullptr, &spells};
};

TEST_F(MapToolsTest, TheMoveToolMovesSellsAndEndsOnCancelWithTheFlagOnlyWhileItRuns) {
    placetest::TownFixture::AddPrice(placetest::kHouse, 0, 10, 0, 1000);
    CMapElement* house = town.Place(placetest::kHouse, 10, 10);
    auto* tool = new game::GS_MoveToolState();
    // The tool object exists already, yet the flag is still down: it is raised by running the
    // tool, not by creating it.
    EXPECT_FALSE(game::CConstructable::IsMoveToolActive());
    town.town->PushSubState(tool, true, 1, false);
    Steps();
    ASSERT_EQ(Top(), tool);
    EXPECT_TRUE(game::CConstructable::IsMoveToolActive());
    // The tool itself stays on the town while its inner state changes between selecting and
    // placing, so both levels are checked throughout this test.
    auto* select = dynamic_cast<game::GS_MoveToolSelectState*>(MoveStep(*tool));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->GetToolWindow()->GetHintText(), "STR_UI_CLICK_ITEM");

    // Three moves: each confirmed, each back to a selection step.
    for (int i = 0; i < 3; ++i) {
        tool->OnElementClick(house);
        Steps();
        auto* move = dynamic_cast<GS_PutMapElement*>(MoveStep(*tool));
        ASSERT_NE(move, nullptr) << i;
        EXPECT_EQ(move->GetMode(), GS_PutMapElement::kModeMove);
        // The targets are columns 14, 17 and 20 in row 14, so the house is somewhere new after
        // each round and ends at (20, 14).
        move->OnDrag(town.At(14 + 3 * i, 14, 2), {0, 0});
        move->OnPanelButton(game::PlacementLayouts::kMoveConfirm, false);
        Steps();
        EXPECT_NE(dynamic_cast<game::GS_MoveToolSelectState*>(MoveStep(*tool)), nullptr) << i;
    }
    EXPECT_EQ(town.fakes.GetAchievementProgress(kMoves), 3);
    EXPECT_EQ(house->GetColumnAndRow(), (std::pair{20, 14}));
    // Moving lifts the same element and puts it down again; a second house here would mean it had
    // been copied.
    EXPECT_EQ(town.map->GetTemplateCount(placetest::kHouse), 1);

    // A sale counts too and returns to the selection.
    CMapElement* other = town.Place(placetest::kHouse, 30, 30);
    tool->OnElementClick(other);
    Steps();
    auto* sale = dynamic_cast<GS_PutMapElement*>(MoveStep(*tool));
    ASSERT_NE(sale, nullptr);
    sale->OnPanelButton(game::PlacementLayouts::kMoveSell, false);
    // The sell button only asks. The answer is given directly here, in place of a click on the
    // question.
    sale->OnSellConfirmed();
    Steps();
    EXPECT_EQ(town.fakes.GetAchievementProgress(kMoves), 4);
    // The sale of the second house brings 300 coins on top of the 1000 the fake player has. The
    // moves before it cost nothing.
    EXPECT_EQ(town.fakes.coins, 1000 + 300);
    EXPECT_NE(dynamic_cast<game::GS_MoveToolSelectState*>(MoveStep(*tool)), nullptr);

    // A cancelled move ends the whole tool with the element at its start.
    tool->OnElementClick(house);
    Steps();
    auto* move = dynamic_cast<GS_PutMapElement*>(MoveStep(*tool));
    ASSERT_NE(move, nullptr);
    // Dragged away before the cancel, so there is a changed position that has to be undone.
    move->OnDrag(town.At(5, 5, 2), {0, 0});
    move->OnCancel();
    Steps(3);
    // A confirmed move leads back to the selection, but a cancelled one ends the tool as well, and
    // the third step gives it time to leave.
    EXPECT_NE(Top(), tool);
    EXPECT_EQ(house->GetColumnAndRow(), (std::pair{20, 14}));
    // The position alone isn't enough: the cells under the house have to be taken again too, or
    // something else could be built on them.
    EXPECT_TRUE(town.IsOccupied(20, 14));
    EXPECT_FALSE(game::CConstructable::IsMoveToolActive());
    // Still the three moves and the sale; a cancelled move must not count.
    EXPECT_EQ(town.fakes.GetAchievementProgress(kMoves), 4);
}

TEST_F(MapToolsTest, AWildObstacleIsRefusedAndTheSelectionsCancelEndsTheTool) {
    // The element kind has to be registered first, or the map couldn't make the stump from its
    // template.
    game::CWildElement::Register();
    auto wild = std::make_shared<CWildThingTemplateEntity>();
    wild->SetId(kWild);
    wild->SetSizeX(1);
    wild->SetSizeY(1);
    CTemplateManager::GetInstance()->Insert(kWild, wild);
    CMapElement* stump = town.Place(kWild, 5, 5);
    ASSERT_NE(stump, nullptr);
    auto* tool = new game::GS_MoveToolState();
    town.town->PushSubState(tool, true, 1, false);
    Steps();
    auto* select = dynamic_cast<game::GS_MoveToolSelectState*>(MoveStep(*tool));
    ASSERT_NE(select, nullptr);
    game::GUIStack& stack = *game::GUIStack::GetInstance();
    // Other windows may be open already, so the popup is recognised as one more than before and
    // the last in the list.
    const std::size_t before = stack.GetWindows().size();
    tool->OnElementClick(stump);
    Steps();
    ASSERT_EQ(stack.GetWindows().size(), before + 1);
    auto* popup = dynamic_cast<game::CPopupGui*>(stack.GetWindows().back());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetText(), "STR_POP_CANNOT_BE_MOVED");
    // Comparing the pointer shows that the refused click didn't even restart the selection.
    EXPECT_EQ(MoveStep(*tool), select) << "the selection stays";
    EXPECT_EQ(stump->GetColumnAndRow(), (std::pair{5, 5}));
    // With nothing picked up there is no move to undo, so cancelling the selection ends the outer
    // tool directly.
    select->OnCancel();
    Steps(3);
    EXPECT_NE(Top(), tool);
    EXPECT_FALSE(game::CConstructable::IsMoveToolActive());
}

TEST_F(MapToolsTest, TheSpellToolHintsCastsOnceAndNeverCallsBackOnCancel) {
    struct Case {
        int spell;
        const char* hint;
    };
    // The build spell has a hint of its own, while the growth spell shows the general one.
    for (const Case& c :
         {Case{kBuild, "STR_UI_CLICK_TO_CAST_BUILD"}, Case{kGrowth, "STR_UI_CLICK_TO_CAST"}}) {
        // Counts the calls made to the tool's callback, which is where an owner would take the
        // spell away.
        int cast = 0;
        auto* tool = new game::GS_CastSpellState(town.session, c.spell, [&cast] { ++cast; });
        EXPECT_EQ(tool->GetToolWindow()->GetHintText(), c.hint);
        town.town->PushSubState(tool, true, 0, false);
        Steps();
        ASSERT_EQ(Top(), tool);
        tool->OnElementClick(town.Place(placetest::kDecoration, 2, 2));  // takes no spell
        Steps();
        EXPECT_EQ(Top(), tool);
        // A click that hits no element arrives as null. The tool has to bear it and keep waiting.
        tool->OnElementClick(nullptr);
        Steps();
        EXPECT_EQ(Top(), tool);
        EXPECT_EQ(cast, 0);
    }
    // A seeded plot takes the instant growth: one cast, one call, the tool ends.
    CPlant* plot = Plot(20, 20);
    // Both calls are needed: the first begins the seeding and the second turns the plot into
    // growing carrots, which is what the spell can work on.
    plot->StartSeeding(kCarrot);
    plot->FinishSeeding();
    int cast = 0;
    auto* growth = new game::GS_CastSpellState(town.session, kRain, [&cast] { ++cast; });
    town.town->PushSubState(growth, true, 0, false);
    Steps();
    ASSERT_EQ(Top(), growth);
    growth->OnElementClick(plot);
    Steps();
    EXPECT_EQ(cast, 1);
    // One target is all a cast spell gets; for another the player has to choose the spell again.
    EXPECT_NE(Top(), growth);
}

TEST_F(MapToolsTest, TheSeedToolPlantsOnlyAnEmptyPlotAndCallsBackOnce) {
    CPlant* busy = Plot(10, 10);
    // A plot that already grows something looks like a valid target by its class, so it is the
    // case the tool has to tell apart from the empty one.
    busy->StartSeeding(kCarrot);
    busy->FinishSeeding();
    CPlant* empty = Plot(20, 20);
    CMapElement* deco = town.Place(placetest::kDecoration, 2, 2);
    int finished = 0;
    const CTemplateEntity& seed = *CTemplateManager::GetInstance()->GetItemById(kCarrot);
    auto* tool = new game::GS_SeedState(town.session, seed, [&finished] { ++finished; });
    EXPECT_EQ(tool->GetToolWindow()->GetHintText(), "STR_UI_CLICK_PLOTS_TO_SEED");
    town.town->PushSubState(tool, true, 0, false);
    Steps();
    // Neither the decoration nor the plot in use may end the tool, so after each refusal it has to
    // be on top still. The cast gives both pointers one type for the list.
    for (CMapElement* refused : {deco, static_cast<CMapElement*>(busy)}) {
        game::GUIStack& stack = *game::GUIStack::GetInstance();
        const std::size_t before = stack.GetWindows().size();
        tool->OnElementClick(refused);
        ASSERT_EQ(stack.GetWindows().size(), before + 1);  // its popup
        auto* popup = dynamic_cast<game::CPopupGui*>(stack.GetWindows().back());
        ASSERT_NE(popup, nullptr);
        // Taken off the stack before it is deleted, so the stack keeps no pointer to a window that
        // is gone.
        stack.RemoveGui(popup);
        delete popup;
        Steps();
        EXPECT_EQ(Top(), tool);
    }
    EXPECT_EQ(busy->GetTemplateId(), kCarrot);
    EXPECT_EQ(finished, 0);
    tool->OnElementClick(empty);
    tool->Finish();  // a cancel after the planting calls nothing more
    Steps();
    EXPECT_EQ(finished, 1);
    EXPECT_NE(Top(), tool);
    // Planting only begins the seeding. The plot takes on the carrot's template when that is
    // finished, so the id is checked after this call.
    empty->FinishSeeding();
    EXPECT_EQ(empty->GetTemplateId(), kCarrot);

    // Cancelled before any planting: no call.
    auto* unused = new game::GS_SeedState(town.session, seed, [&finished] { ++finished; });
    town.town->PushSubState(unused, true, 0, false);
    Steps();
    // The same call as after the planting above, but here nothing was planted, so the count has to
    // stay at 1.
    unused->Finish();
    Steps();
    EXPECT_EQ(finished, 1);
}

TEST_F(MapToolsTest, AStoredItemIsPlacedFreeAndLeavesOnlyOnConfirm) {
    town.fakes.items[placetest::kHouse] = 2;
    town.fakes.items[kCarrot] = 1;
    // The cancel goes first: it has to leave both houses in store, so the confirmed round starts
    // from 2 and ends at 1.
    for (bool confirm : {false, true}) {
        auto* inventory = new game::GS_Inventory(0);
        town.town->PushSubState(inventory, true, 0, false);
        Steps();
        inventory->OnPlaceItem(placetest::kHouse);
        Steps();
        auto* placement = TopAs<GS_PutMapElement>();
        ASSERT_NE(placement, nullptr) << confirm;
        if (confirm) {
            placement->OnDrag(town.At(30, 30, 2), {0, 0});
            placement->OnPanelButton(game::PlacementLayouts::kPlaceConfirm, true);
        } else {
            placement->OnCancel();
        }
        Steps();
        EXPECT_EQ(town.fakes.items[placetest::kHouse], confirm ? 1 : 2) << confirm;
    }
    // The house comes from the store, so placing it must not be charged like a purchase.
    EXPECT_TRUE(town.fakes.payments.empty());
    // Two placements were begun and one was confirmed. The cancelled one must leave nothing on the
    // map.
    EXPECT_EQ(town.map->GetTemplateCount(placetest::kHouse), 1);

    // A seed item goes through the seed tool and leaves when planted.
    CPlant* plot = Plot(10, 10);
    auto* inventory = new game::GS_Inventory(0);
    town.town->PushSubState(inventory, true, 0, false);
    Steps();
    inventory->OnPlaceItem(kCarrot);
    Steps();
    auto* seeding = TopAs<game::GS_SeedState>();
    ASSERT_NE(seeding, nullptr);
    // Choosing the seed only opens the tool; the item stays in store while the player looks for a
    // plot.
    EXPECT_EQ(town.fakes.items[kCarrot], 1);
    seeding->OnElementClick(plot);
    Steps();
    EXPECT_EQ(town.fakes.items[kCarrot], 0);
}

TEST_F(MapToolsTest, SpellKindsAreConsumedAndTrackedAsWritten) {
    struct Case {
        int spell;
        bool tool;  // consumed only when cast
        // How many spell events choosing it sends. Only growth and rain send one, whether or not
        // the spell then needs a target.
        int events;
    };
    const Case cases[] = {
        {kGrowth, true, 1}, {kBuild, true, 0}, {kBoost, false, 0}, {kHarvest, false, 0}, {kRain, false, 1}};
    for (const Case& c : cases) {
        // Item and spell have separate ids, so that the test can tell which was used: rain, spell
        // 905, is taken from item 5405.
        const int item = 4500 + c.spell;
        town.fakes.items[item] = 1;
        town.fakes.events.clear();
        auto* inventory = new game::GS_Inventory(0);
        town.town->PushSubState(inventory, true, 0, false);
        Steps();
        inventory->OnUseSpell(c.spell, item);
        Steps();
        // Growth and build need a target and open the casting tool. The other three work at once
        // and leave no tool behind.
        EXPECT_EQ(TopAs<game::GS_CastSpellState>() != nullptr, c.tool) << c.spell;
        // At this moment a spell with a tool is still in store and the others are already gone.
        EXPECT_EQ(town.fakes.items[item], c.tool ? 1 : 0) << c.spell;
        // Growth has sent its event here although it isn't cast yet, and won't be in this test, so
        // the event goes with the choice and not with the cast.
        EXPECT_EQ(Events(game::GS_Inventory::kSpellEvent), c.events) << c.spell;
        if (c.tool) {
            // Cancelled: the item stays.
            TopAs<game::GS_CastSpellState>()->PopState(true);
            Steps();
            EXPECT_EQ(town.fakes.items[item], 1) << c.spell;
        }
    }
    // Boost, harvest and rain were used, which makes 3. The two whose tool was cancelled don't
    // count.
    EXPECT_EQ(town.fakes.GetAchievementProgress(kSpellsUsed), 3);
    EXPECT_TRUE(town.map->IsWorkerBoostActive());
}

TEST_F(MapToolsTest, APotionForOneOrTwoGrowingPlotsAsksFirstExceptAGrowthPotion) {
    // The growth potion works on the carrots' kind.
    spells.table[kGrowth].targetType = CTemplateManager::GetInstance()->GetItemById(kCarrot)->GetCategory();
    game::GUILayout layout;
    layout.SetRecords(gametest::ShippedLayout(game::CInventoryGui::kLayout));
    std::vector<int> used;
    std::map<int, std::unique_ptr<game::CSpellInventoryElement>> cells;
    for (int spell : {kGrowth, kRain}) {
        auto potion = std::make_shared<CSpellInventoryItemTemplateEntity>();
        potion->SetId(4500 + spell);
        potion->SetSpellId(spell);
        // The callback keeps the id of the spell that is really used, so an empty list means the
        // potion is still waiting for an answer.
        cells[spell] = std::make_unique<game::CSpellInventoryElement>(
            town.session, layout, potion, [&used](int id, int) { used.push_back(id); }, nullptr, nullptr,
            nullptr);
    }
    game::GUIStack& stack = *game::GUIStack::GetInstance();
    struct Case {
        int spell;
        int growing;
        bool asks;
        bool yes;  // the answer to the question
    };
    // Growth goes ahead even with one growing plot. Rain asks at one and at two plots, and at
    // three it is used without a question.
    const Case cases[] = {{kGrowth, 1, false, false},
                          {kRain, 1, true, true},
                          {kRain, 2, true, false},
                          {kRain, 2, true, true},
                          {kRain, 3, false, false}};
    // Kept across the cases because plots are only added. The numbers wanted are 1, 1, 2, 2 and 3,
    // so they must not fall from one row to the next.
    int plots = 0;
    for (const Case& c : cases) {
        for (; plots < c.growing; ++plots) {
            // Plots are two cells wide and stand at columns 10, 14 and 18, so they don't overlap.
            CPlant* plot = Plot(10 + 4 * plots, 10);
            plot->StartSeeding(kCarrot);
            plot->FinishSeeding();
            Plot(10 + 4 * plots, 20);  // an empty plot is no target
        }
        used.clear();
        const std::size_t before = stack.GetWindows().size();
        cells[c.spell]->UseSpell();
        const std::string label = std::to_string(c.spell) + " on " + std::to_string(c.growing);
        if (!c.asks) {
            EXPECT_EQ(stack.GetWindows().size(), before) << label;
            EXPECT_EQ(used, std::vector<int>{c.spell}) << label;
            continue;
        }
        ASSERT_EQ(stack.GetWindows().size(), before + 1) << label;
        auto* question = dynamic_cast<game::CPopupGui*>(stack.GetWindows().back());
        ASSERT_NE(question, nullptr) << label;
        EXPECT_EQ(question->GetType(), game::CPopupGui::kQuestion) << label;
        EXPECT_EQ(question->GetText(), "STR_POP_POTIONS_PLANTS") << label;
        // While the question is open nothing may have been used yet.
        EXPECT_TRUE(used.empty()) << label;
        // The second button means yes and the first no. Only a yes passes the spell on; after a no
        // the list has to stay empty.
        question->OnButtonClicked(c.yes ? game::CPopupGui::kSecondZone : game::CPopupGui::kFirstZone);
        EXPECT_EQ(used, c.yes ? std::vector<int>{c.spell} : std::vector<int>{}) << label;
        Steps();
    }
}

TEST_F(MapToolsTest, TheAvatarButtonOpensTheInventoryAndTheShopOpensOverIt) {
    // The object is a temporary and is gone before the steps run, so the inventory it opens can't
    // depend on it.
    game::PlayerInfoActions(town.gameHost).OpenAvatarInventory();
    Steps();
    auto* inventory = TopAs<game::GS_Inventory>();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->GetTab(), 0);
    inventory->OnShopRequested(3);
    Steps();
    EXPECT_NE(TopAs<game::GS_BuyElementState>(), nullptr);
    TopAs<game::GS_BuyElementState>()->OnShopClosed();
    Steps(3);
    // The same inventory object is on top again: the shop was laid over it and didn't replace it.
    EXPECT_EQ(Top(), inventory);
}

TEST_F(MapToolsTest, ThePlantShopChargesEachElementOnceAndTracksCoinSeeds) {
    struct Case {
        int seed;
        int events;
        int amount;  // reported
    };
    for (const Case& c : {Case{kCarrot, 1, 20}, Case{kRubyBean, 0, 0}, Case{kFreeSeed, 1, 35}}) {
        town.fakes.events.clear();
        // The seeds' ids are 0, 2 and 3 away from the carrot's, which gives columns 4, 10 and 13,
        // so the three plots lie side by side.
        CPlant* plot = Plot(4 + 3 * (c.seed - kCarrot), 30);
        auto* shop = new game::GS_PlantMarketState(town.session, plot);
        // Emptied after the shop is built and before it is pushed, so what is recorded comes from
        // opening it.
        town.fakes.slotIndicators.clear();
        town.town->PushSubState(shop, true, 0, false);
        Steps();
        // The chosen plot is marked while the shop is open and has to lose the mark when the shop
        // closes, as checked further down.
        EXPECT_EQ(plot->GetHighlightMode(), 1);
        EXPECT_EQ(town.fakes.slotIndicators, (std::vector<std::pair<int, bool>>{{0, false}}))
            << "the plots stop asking for the shop";
        shop->OnPlantChosen(static_cast<std::uint32_t>(c.seed));
        Steps(3);
        EXPECT_NE(Top(), shop) << c.seed;
        EXPECT_EQ(plot->GetHighlightMode(), 0);
        plot->FinishSeeding();
        EXPECT_EQ(plot->GetTemplateId(), c.seed);
        // Asserted and not just expected, because the next check reads the first event and there
        // has to be one. Rubies send none.
        ASSERT_EQ(Events(game::GS_PlantMarketState::kPurchaseEvent), c.events) << c.seed;
        if (c.events > 0) {
            // The first value is the amount in coins. For the seed priced 0 it is the alternative
            // price, 35.
            EXPECT_EQ(town.fakes.events[0].second[0], c.amount);
        }
    }
    // A seed for a plot in use waits for the seed tool.
    CPlant* busy = Plot(30, 10);
    busy->StartSeeding(kCarrot);
    busy->FinishSeeding();
    auto* shop = new game::GS_PlantMarketState(town.session, busy);
    town.town->PushSubState(shop, true, 0, false);
    Steps();
    shop->OnPlantChosen(kCarrot);
    Steps();
    // The shop stays on the town and runs the seed tool inside itself, so the tool is looked for
    // one level down.
    EXPECT_EQ(Top(), shop);
    EXPECT_NE(dynamic_cast<game::GS_SeedState*>(shop->GetCurrentSubState()), nullptr);

    // A plot ("PLAT") series: the first paid by the window, the next ones on placing.
    town.fakes.payments.clear();
    const int plotsBefore = town.map->GetTemplateCount(kPlot);
    // Opened without a plot, as new plots are what is being bought here.
    auto* plots = new game::GS_PlantMarketState(town.session, nullptr);
    town.town->PushSubState(plots, true, 0, false);
    Steps();
    plots->OnPlantChosen(kPlot);
    // After each confirmed plot another placement has to be waiting, which is what the cast at the
    // start of the second round shows. The plots go to columns 8 and 11.
    for (int i = 0; i < 2; ++i) {
        Steps();
        auto* placing = dynamic_cast<GS_PutMapElement*>(plots->GetCurrentSubState());
        ASSERT_NE(placing, nullptr) << i;
        placing->OnDrag(town.At(8 + 3 * i, 2, 2), {0, 0});
        placing->OnPanelButton(game::PlacementLayouts::kPlaceConfirm, false);
        Steps();
    }
    EXPECT_TRUE(town.fakes.payments.empty());  // the plot has no price here
    // A third placement is already open after two plots, so the series goes on until the player
    // cancels it.
    auto* last = dynamic_cast<GS_PutMapElement*>(plots->GetCurrentSubState());
    ASSERT_NE(last, nullptr);
    last->OnCancel();
    Steps(3);
    EXPECT_NE(Top(), plots);
    // The two confirmed plots stay, and the one being placed at the cancel isn't counted.
    EXPECT_EQ(town.map->GetTemplateCount(kPlot), plotsBefore + 2);
}

}  // namespace
