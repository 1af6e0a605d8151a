// The mine upgrade state over a real mine of the town map and the crystal
// mine's upgrade table: the window follows the mine's deliveries, switches
// its rows once when the upgrade finishes, applies a paid upgrade to the
// mine and ends; a payment popup left open does not outlive the window.

#include <gtest/gtest.h>

#include <memory>

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "datarecords/entities/types/CMineralSourceTemplateEntity.h"
#include "game/contracts/MineUpgradeRows.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/BuildingUpgradeGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MineralSourceUpgradeElement.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/map/MineralSource.h"
#include "game/map/WorkerBuildingKinds.h"
#include "game/states/GS_MineralUpgradeState.h"
#include "game/states/testing/MineUpgradeTable.h"
#include "game/states/tests/PlacementTestSupport.h"

namespace {

using game::BuildingUpgradeGui;
using game::CMineralSource;
using game::GS_MineralUpgradeState;
using game::GUIStack;
using game::IMineUpgradeRow;

// Opens the upgrade state on a mine placed in a town fixture and drives it through deliveries and
// the window's own handlers. SetUp fills the global managers with the mine template, the upgrade
// table and the layouts; a test then places a mine, opens the state and steps the town so that the
// state can react. What happened is read from the window's rows, the mine's record and the fakes'
// coins and rubies. TearDown here destroys just the upgrade table, so SetUp has to cope with
// layouts that are already loaded.
constexpr int kMine = game::harness::kCrystalMine;

class MineUpgradeStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::RegisterWorkerBuildingKinds();
        auto mine = std::make_shared<CMineralSourceTemplateEntity>();
        mine->SetId(kMine);
        mine->SetSizeX(3);
        mine->SetSizeY(3);
        mine->SetStepsPerCollection(100);
        mine->SetShort1(2);
        CTemplateManager::GetInstance()->Insert(kMine, mine);
        game::harness::MakeCrystalMineUpgradeTable();
        game::GUIMgr& layouts = *game::GUIMgr::GetInstance();
        // Layouts are found by their place in the list, so the loop starts at the present count: a
        // second test finds the list filled and adds nothing.
        for (int i = layouts.GetLayoutCount(); i <= BuildingUpgradeGui::kLayout; ++i) {
            auto layout = std::make_unique<game::GUILayout>();
            // The window and the payment popup are the two layouts with records; the others are
            // empty and keep the numbering right.
            if (i == BuildingUpgradeGui::kLayout || i == game::CPortraitPopupGui::kLayout)
                layout->SetRecords(gametest::ShippedLayout(i));
            layouts.AddLayout(std::move(layout));
        }
    }
    void TearDown() override { MineralSourceUpgradeDataTemplateManager::DestroyInstance(); }

    // A mine of the saved level and progress on the map, its level read.
    CMineralSource* PlaceMine(int level, int progress, int column = 10) {
        std::unique_ptr<game::CMapElement> element = town.Make(kMine, column, 10);
        auto& record = static_cast<CMineralSourceEntity&>(element->GetEntityForEdit());
        record.SetUpgradeLevel(level);
        record.SetUpgradeProgress(progress);
        // The map takes over the element, so the returned pointer is good as long as the map keeps
        // the mine.
        auto* mine = static_cast<CMineralSource*>(town.map->AddElement(std::move(element), false));
        mine->RefreshLevel();
        return mine;
    }
    GS_MineralUpgradeState* Open(CMineralSource& mine) {
        auto* state = new GS_MineralUpgradeState(town.session, mine);
        town.town->PushSubState(state, true, 0, false);
        Steps();
        return state;
    }
    void Steps(int n = 2) {
        for (int i = 0; i < n; ++i) town.Step();
    }
    // Compares addresses and does not look into the state, so it may be asked about a state that
    // has already ended.
    bool IsOpen(const GS_MineralUpgradeState* state) const {
        return town.town->GetCurrentSubState() == state;
    }

    placetest::TownFixture town{nullptr, nullptr, nullptr};
};

TEST_F(MineUpgradeStateTest, TheBarFollowsTheDeliveriesAndAFinishDuringTheVisitSwitchesTheRowsOnce) {
    // Three deliveries short of the end: 97, then 98 and 99 in the loop, then 100.
    CMineralSource* mine = PlaceMine(0, 97);
    GS_MineralUpgradeState* state = Open(*mine);
    ASSERT_TRUE(IsOpen(state));
    BuildingUpgradeGui& window = state->GetWindow();
    EXPECT_TRUE(GUIStack::GetInstance()->Contains(&window));
    EXPECT_EQ(mine->GetHighlightMode(), 1) << "the mine pulses";
    // A row's number is one above its level: row 1 is the mine's present level 0, row 3 is level
    // 2.
    IMineUpgradeRow& worked = window.GetRow(2);  // level 1
    EXPECT_EQ(worked.GetProgress(), 97);
    // Worked toward, finished early with rubies until the deliveries are in.
    EXPECT_EQ(worked.GetState(), IMineUpgradeRow::kFinished);
    for (int progress : {98, 99}) {
        mine->OnDwarfDelivery();
        Steps(1);
        EXPECT_EQ(worked.GetProgress(), progress);
        // Coin mode marks the finished upgrade, as kFinished already holds while deliveries are
        // missing.
        EXPECT_FALSE(worked.IsCoinMode());
    }
    mine->OnDwarfDelivery();
    Steps(1);
    EXPECT_TRUE(mine->IsUpgradeAvailable());
    EXPECT_EQ(worked.GetProgress(), 100);
    EXPECT_EQ(worked.GetState(), IMineUpgradeRow::kFinished);
    EXPECT_TRUE(worked.IsCoinMode());
    EXPECT_EQ(window.GetRow(1).GetState(), IMineUpgradeRow::kDone);
    EXPECT_EQ(window.GetRow(3).GetState(), IMineUpgradeRow::kNotYet);
    // Once: a row changed after the switch stays as it is.
    window.GetRow(3).SetState(IMineUpgradeRow::kDone);
    Steps(3);
    // A second refresh would put the row back to kNotYet, the state checked above.
    EXPECT_EQ(window.GetRow(3).GetState(), IMineUpgradeRow::kDone);
}

// At progress 100 the rows are in coin mode from the start. The hand-set row 3 shows that later
// steps do not take the old finish for a new one.
TEST_F(MineUpgradeStateTest, AMineFinishedBeforeTheWindowOpensIsNotRefreshedAgain) {
    CMineralSource* mine = PlaceMine(0, 100);
    ASSERT_TRUE(mine->IsUpgradeAvailable());
    GS_MineralUpgradeState* state = Open(*mine);
    BuildingUpgradeGui& window = state->GetWindow();
    EXPECT_TRUE(window.GetRow(2).IsCoinMode());
    window.GetRow(3).SetState(IMineUpgradeRow::kDone);
    Steps(3);
    EXPECT_EQ(window.GetRow(3).GetState(), IMineUpgradeRow::kDone);
}

TEST_F(MineUpgradeStateTest, APaidUpgradeIsAppliedToTheMineAndEndsTheState) {
    // The coins and rubies columns are what should remain in the purse that pays, on top of a
    // price of 1000 coins or 5 rubies.
    const struct {
        const char* name;
        int progress;  // 100: finished, paid in coins; else finished early in rubies
        int coins, rubies;
        int column;
    } cases[] = {{"coins", 100, 700, 3, 10}, {"rubies", 60, 300, 2, 20}};
    // Both cases share one town, so the second mine stands at column 20, clear of the first, which
    // is 3 cells wide from column 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        town.fakes.coins = 1000 + c.coins;
        town.fakes.rubies = 5 + c.rubies;
        CMineralSource* mine = PlaceMine(0, c.progress, c.column);
        GS_MineralUpgradeState* state = Open(*mine);
        // The price and the upgrade are one save: both made when it is written.
        int levelSaved = -1;
        // Drops payments noted earlier, so the list compared below holds this case's payment
        // alone.
        town.fakes.paidHeld.clear();
        // Notes the mine's level at the moment the held save is let go. It refers to a local of
        // this pass, so the callback is cleared before the pass ends.
        town.fakes.released = [&levelSaved, mine] { levelSaved = mine->Record().GetUpgradeLevel(); };
        state->GetWindow().OnUpgradeClicked(1, {0, 0});
        Steps();
        town.fakes.released = nullptr;
        // A value of -1 would mean that the save was not released, 0 that it was released before
        // the upgrade.
        EXPECT_EQ(levelSaved, 1) << "not saved with the upgrade";
        EXPECT_EQ(town.fakes.paidHeld, std::vector<bool>{true}) << "the price saved before the upgrade";
        EXPECT_FALSE(IsOpen(state));
        EXPECT_EQ(mine->Record().GetUpgradeLevel(), 1);
        EXPECT_FALSE(mine->IsUpgradeAvailable());
        EXPECT_EQ(mine->GetHighlightMode(), 0);
        EXPECT_EQ(mine->Record().GetUpgradeProgress(), c.progress) << "the upgrade keeps the deliveries";
        // Coins case: 1700 falls to 700 and the 8 rubies stay. Rubies case: 7 falls to 2 and the
        // 1300 coins stay.
        EXPECT_EQ(town.fakes.coins, c.progress == 100 ? c.coins : 1000 + c.coins);
        EXPECT_EQ(town.fakes.rubies, c.progress == 100 ? 5 + c.rubies : c.rubies);
    }
}

TEST_F(MineUpgradeStateTest, APaymentPopupLeftOpenGoesWithTheWindowAndChangesNothing) {
    // The price is 1000 coins, so 600 fall short and the click opens the popup instead of paying.
    town.fakes.coins = 600;
    town.fakes.rubies = 20;
    CMineralSource* mine = PlaceMine(0, 100);
    GS_MineralUpgradeState* state = Open(*mine);
    state->GetWindow().OnUpgradeClicked(1, {0, 0});
    Steps();
    game::CGui* popup = GUIStack::GetInstance()->FindGuiByLayout(game::CPortraitPopupGui::kLayout);
    ASSERT_NE(popup, nullptr) << "the missing coins are offered for rubies";
    float yes[4] = {};
    // The button's place is read now because the popup is gone by the time of the tap.
    ASSERT_TRUE(popup->GetLayout()->GetElementRect(game::CPortraitPopupGui::kOkZone, yes));
    state->GetWindow().OnButtonClicked(BuildingUpgradeGui::kCloseButton);
    Steps();
    EXPECT_FALSE(IsOpen(state));
    EXPECT_EQ(GUIStack::GetInstance()->FindGuiByLayout(game::CPortraitPopupGui::kLayout), nullptr);
    // Taps the middle of where the button was, from left, top, width and height. A popup still
    // listening there would spend rubies and raise the level.
    town.game->Tap(1, yes[0] + yes[2] / 2, yes[1] + yes[3] / 2);
    Steps();
    EXPECT_EQ(town.fakes.coins, 600);
    EXPECT_EQ(town.fakes.rubies, 20);
    EXPECT_EQ(mine->Record().GetUpgradeLevel(), 0);
    EXPECT_TRUE(mine->IsUpgradeAvailable());
}

}  // namespace
