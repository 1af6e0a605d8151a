// The mine upgrade window on its layout with its stage cells and the upgrade
// table of the crystal mine: payments in coins and rubies (and the stock
// popups when money is short), the rows that pay nothing, its three ways of
// closing, and the list's arrows.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMineralSourceTemplateEntity.h"
#include "game/contracts/MineUpgradeRows.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/BuildingUpgradeGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MineralSourceUpgradeElement.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/states/testing/MineUpgradeTable.h"

namespace {

using game::BuildingUpgradeGui;
using game::GUIStack;
using game::IMineUpgradeRow;
using Cell = game::MineralSourceUpgradeElement;
using Point = kesto::core::TVector2D<float>;

constexpr int kMine = game::harness::kCrystalMine;
// These two ids are put into the mine's template and must come back as the second and third value
// of the tracking events.
constexpr int kBuildingUpgradeGuiTrackingId = 77;
constexpr int kBuildingUpgradeGuiTrackingType = 5;

const char* const kBuildingUpgradeGuiTexts =
    "STR_POP_NO_COINS_TITLE#$#No coins\n#$#STR_POP_NO_CASH_TITLE#$#No rubies\n#$#"
    "STR_UI_INSUFFICIENT_COINS#$#%d coins for %d rubies\n#$#STR_BUT_YES#$#Yes\n#$#STR_BUT_NO#$#No\n#$#"
    "STR_UI_MINE_UPGRADE0#$#Basic\n#$#STR_UI_MINE_UPGRADE1#$#One\n#$#STR_UI_MINE_UPGRADE2#$#Two\n#$#"
    "STR_UI_MINE_UPGRADE3#$#Three\n#$#STR_UI_MINE_COMPLETED#$#Done\n#$#STR_UI_MINE_LOCKED#$#Locked\n#$#"
    "STR_UI_MINE_REQUIRES#$#Needs\n#$#STR_UI_MINE_UPGRADE_FOR#$#For\n#$#STR_UI_MINE_UPGRADE_BAR#$#"
    "Upgrading\n";

// One object plays both the purse and the popup services, so money, shop calls and tracking of a
// case sit together. Money type 0 is coins and any other type is rubies.
struct BuildingUpgradeGuiWallet : game::IPurse, game::IPopupServices {
    std::int32_t GetMoney(std::int32_t type) const override { return type == 0 ? coins : rubies; }
    bool Apply(const game::PurseChange& change) override {
        // Anything but money is refused, so an unexpected item change cannot pass as a payment.
        if (change.entry != game::PurseEntry::kMoney) return false;
        (change.id == 0 ? coins : rubies) += change.amount;
        return true;
    }
    bool OpenShop(int category, int, int, int) override {
        shops.push_back(category);
        return true;
    }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        // Other events are dropped, which lets a test demand exactly one event per upgrade.
        if (id == BuildingUpgradeGui::kCoinsEvent || id == BuildingUpgradeGui::kRubiesEvent)
            events.emplace_back(id, values);
    }
    int coins = 0;
    int rubies = 0;
    std::vector<int> shops;
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

class BuildingUpgradeGuiTest : public guitest::WindowTest {
protected:
    BuildingUpgradeGuiTest() { m_texts = kBuildingUpgradeGuiTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        AddLayoutsUpTo(BuildingUpgradeGui::kLayout,
                       {BuildingUpgradeGui::kLayout, game::CPortraitPopupGui::kLayout});
        auto mine = std::make_shared<CMineralSourceTemplateEntity>();
        mine->SetId(kMine);
        mine->SetTrackingItemId(kBuildingUpgradeGuiTrackingId);
        mine->SetTrackingItemType(kBuildingUpgradeGuiTrackingType);
        CTemplateManager::CreateInstance()->Insert(kMine, mine);
        game::harness::MakeCrystalMineUpgradeTable();
        m_game->UseSession(m_session);
        // The cells' slots, with every frame the cells draw.
        m_canvas.sprites.resize(Cell::kIconSlot + 1);
        // The count is the highest frame index plus one, so that frame itself is still in range.
        m_canvas.sprites[Cell::kIconSlot].frames = Cell::kStageFrames.back() + 1;
        m_canvas.sprites[Cell::kButtonSlot].frames = Cell::kCoinHeldFrame + 1;
    }
    void TearDown() override {
        // The stack holds a plain pointer to the window that m_window owns, so it must be cleared
        // before the window is destroyed.
        GUIStack::GetInstance()->Clear();
        m_window.reset();
        MineralSourceUpgradeDataTemplateManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        WindowTest::TearDown();
    }
    // The window for a mine whose next upgrade is `level`, on the stack.
    BuildingUpgradeGui& Open(int level, bool ready) {
        const CTemplateEntity* mine = CTemplateManager::GetInstance()->GetItemById(kMine).get();
        // Assigning destroys any earlier window. Tests that open several clear the stack and reset
        // m_window first, or the stack would keep a pointer to a dead one. The callbacks record
        // the level of each upgrade and count the closings.
        m_window = std::make_unique<BuildingUpgradeGui>(
            m_session, mine, 3, ready, level,
            [this](const CMineralSourceUpgradeEntity* data) { upgraded.push_back(data->GetLevel()); },
            [this] { ++closed; });
        GUIStack::GetInstance()->AddGui(m_window.get());
        Steps(10);
        return *m_window;
    }
    // The screen centre of upgrade row `index`'s button.
    Point Button(int index) {
        BuildingUpgradeGui& window = *m_window;
        // List item 0 is the mine as built, so upgrade row 0 is item 1. The same shift by one
        // holds for GetRow.
        const Point offset = window.GetList().GetItemOffset(index + 1);
        float r[4] = {};
        EXPECT_TRUE(window.GetLayout()->GetElementRect(game::MineralSourceUpgradeElement::kButtonZone,
                                                       offset.x, offset.y, r));
        // The rectangle is x, y, width, height: half of each size leads to the centre.
        return {r[0] + r[2] / 2, r[1] + r[3] / 2};
    }
    void Tap(Point at) {
        m_game->Tap(3, at.x, at.y);
        Steps(2);
    }
    // The frames of the cells' sprites one step paints, in order.
    std::vector<int> PaintedIconFrames() {
        // Cleared before the step, so the list holds the paints of one frame, and then reduced to
        // the two slots that the cells use.
        m_canvas.paints.clear();
        Step();
        std::vector<int> frames;
        for (const auto& paint : m_canvas.paints)
            if (paint.slot == Cell::kIconSlot || paint.slot == Cell::kButtonSlot)
                frames.push_back(paint.frame);
        return frames;
    }
    // The cast is to a reference, so a row of another class throws instead of giving a null cell.
    Cell& CellOf(int row) const { return dynamic_cast<Cell&>(m_window->GetRow(row)); }
    // Null while no stock popup is open.
    game::CGui* Popup() const {
        return GUIStack::GetInstance()->FindGuiByLayout(game::CPortraitPopupGui::kLayout);
    }

    BuildingUpgradeGuiWallet wallet;
    // Declared after the wallet because its initialiser names it, and members are initialised in
    // order of declaration.
    game::Session m_session{
        .mineUpgradeRows = game::MineUpgradeStageCells(), .popupServices = wallet, .purse = wallet};
    std::unique_ptr<BuildingUpgradeGui> m_window;
    std::vector<int> upgraded;
    int closed = 0;
};

TEST_F(BuildingUpgradeGuiTest, TheWorkedRowPaysCoinsWhenFinishedAndRubiesWhileRunning) {
    // With 1500 coins stage 1 costs 1000 and leaves 500. With 600 the missing 400 cost 4 rubies,
    // so a yes leaves 0 coins and 16 rubies. Finished early, the same stage takes 5 rubies, 20
    // down to 15, and touches no coins. The free first stage still reports an upgrade, with price
    // 0. Levels 0, 1 and 2 report 13483, 13484 and 13485.
    const struct {
        const char* name;
        int level;
        bool ready;
        int coins, rubies;
        bool answerYes;  // the popup that opens is answered yes
        int coinsAfter, rubiesAfter;
        int event;  // 0: none, and no upgrade
        std::vector<std::int64_t> values;
    } cases[] = {
        {"coins with rubies on hand",
         1,
         true,
         1500,
         20,
         false,
         500,
         20,
         13062,
         {1000, kBuildingUpgradeGuiTrackingId, kBuildingUpgradeGuiTrackingType, 13484,
          game::GetTrackingLevelValue()}},
        {"the last level in coins",
         2,
         true,
         4000,
         0,
         false,
         0,
         0,
         13062,
         {4000, kBuildingUpgradeGuiTrackingId, kBuildingUpgradeGuiTrackingType, 13485,
          game::GetTrackingLevelValue()}},
        {"the first level, free",
         0,
         true,
         10,
         0,
         false,
         10,
         0,
         13062,
         {0, kBuildingUpgradeGuiTrackingId, kBuildingUpgradeGuiTrackingType, 13483,
          game::GetTrackingLevelValue()}},
        {"short of coins, the rest in rubies",
         1,
         true,
         600,
         20,
         true,
         0,
         16,
         13062,
         {1000, kBuildingUpgradeGuiTrackingId, kBuildingUpgradeGuiTrackingType, 13484,
          game::GetTrackingLevelValue()}},
        {"short of coins, declined", 1, true, 600, 20, false, 600, 20, 0, {}},
        {"finished early with rubies",
         1,
         false,
         5000,
         20,
         false,
         5000,
         15,
         13063,
         {15, kBuildingUpgradeGuiTrackingId, kBuildingUpgradeGuiTrackingType, 5, 13484,
          game::GetTrackingLevelValue()}},
        {"short of rubies", 2, false, 5000, 11, false, 5000, 11, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, not made anew, because the session keeps working with this same
        // object.
        wallet = BuildingUpgradeGuiWallet{};
        wallet.coins = c.coins;
        wallet.rubies = c.rubies;
        upgraded.clear();
        closed = 0;
        BuildingUpgradeGui& window = Open(c.level, c.ready);
        window.GetList().Step(true);  // every upgrade row in view
        Steps(30);
        // A finished stage asks for coins and a running one for rubies, which is what `ready`
        // decides.
        EXPECT_EQ(window.GetRow(c.level + 1).IsCoinMode(), c.ready);
        Tap(Button(c.level));
        // A popup opens when money is short. Both ruby and coin shortages come through here, and
        // each no must close the window once.
        if (Popup() != nullptr) {
            TapElement(game::CPortraitPopupGui::kLayout,
                       c.answerYes ? game::CPortraitPopupGui::kOkZone : game::CPortraitPopupGui::kCancelZone);
            // Declining the offer closes the window.
            EXPECT_EQ(closed, c.answerYes ? 0 : 1);
        }
        EXPECT_EQ(wallet.coins, c.coinsAfter);
        EXPECT_EQ(wallet.rubies, c.rubiesAfter);
        if (c.event == 0) {
            EXPECT_TRUE(upgraded.empty());
            EXPECT_TRUE(wallet.events.empty());
        } else {
            // The callback must have run once, for the stage that was tapped, and after the
            // payment checked above.
            EXPECT_EQ(upgraded, std::vector<int>{c.level});
            ASSERT_EQ(wallet.events.size(), 1u);
            EXPECT_EQ(wallet.events[0].first, c.event);
            EXPECT_EQ(wallet.events[0].second, c.values);
        }
        // The window leaves the stack before it is destroyed; the next case then opens on an empty
        // stack.
        GUIStack::GetInstance()->Clear();
        m_window.reset();
    }
}

TEST_F(BuildingUpgradeGuiTest, RowsOtherThanTheWorkedOnePayNothing) {
    // There is plenty of both kinds of money, so a refusal below can only come from the row's
    // state. The calls go straight to the handler, since such rows offer no button for a tap; -1
    // is the mine's own row and 3 lies past the three stages.
    wallet.coins = 10000;
    wallet.rubies = 100;
    BuildingUpgradeGui& window = Open(1, false);
    // The mine's row, a done row, a locked row, and one past the table.
    for (int index : {-1, 0, 2, 3}) window.OnUpgradeClicked(index, Point(0, 0));
    EXPECT_TRUE(upgraded.empty());
    EXPECT_EQ(wallet.coins, 10000);
    EXPECT_EQ(wallet.rubies, 100);
    EXPECT_EQ(window.GetRow(1).GetState(), IMineUpgradeRow::kDone);
    EXPECT_EQ(window.GetRow(3).GetState(), IMineUpgradeRow::kNotYet);
    // A finish reported by the owner: the worked row waits for coins.
    window.SetRowStates(1);
    // Stage 1 is still the one being worked on and sits in row 2; the rows before it are done and
    // the one after it is not yet open.
    EXPECT_EQ(window.GetRow(1).GetState(), IMineUpgradeRow::kDone);
    EXPECT_EQ(window.GetRow(2).GetState(), IMineUpgradeRow::kFinished);
    EXPECT_TRUE(window.GetRow(2).IsCoinMode());
    EXPECT_EQ(window.GetRow(3).GetState(), IMineUpgradeRow::kNotYet);
}

TEST_F(BuildingUpgradeGuiTest, TheCloseButtonTheBackKeyAndAPressOutsideCloseWithTheSound) {
    enum How { kButton, kBackKey, kOutside };
    // The button's click is itself a sound, so closing that way counts 2 and the other two ways
    // count 1.
    const struct {
        const char* name;
        How how;
        int sounds;  // the close sound, after the button's click
    } cases[] = {{"close button", kButton, 2}, {"back key", kBackKey, 1}, {"press outside", kOutside, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closed = 0;
        BuildingUpgradeGui& window = Open(1, false);
        // Taken after the window has opened, so sounds of the opening do not count.
        const int before = m_sound.started;
        if (c.how == kButton) {
            TapElement(BuildingUpgradeGui::kLayout, BuildingUpgradeGui::kCloseButton);
            Step();
        } else if (c.how == kBackKey) {
            // The key goes down in one step and up in the next, and the window is expected to be
            // closed after the release.
            m_game->Key(game::KeyEventManager::kKeyBack, 1);
            Step();
            m_game->Key(game::KeyEventManager::kKeyBack, 2);
            Steps(2);
        } else {
            // Outside the panel, released over it.
            m_game->TouchBegin(3, 40.0f, 300.0f);
            Step();
            m_game->TouchEnd(3, 480.0f, 300.0f);
            Steps(2);
        }
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(m_sound.started - before, c.sounds);
        // The window must have left the stack by itself; the Clear below would hide it if it had
        // not.
        EXPECT_FALSE(GUIStack::GetInstance()->Contains(&window));
        GUIStack::GetInstance()->Clear();
        m_window.reset();
    }
}

TEST_F(BuildingUpgradeGuiTest, FourItemsInAViewOfThreeShowTheForwardArrowThenTheBackArrow) {
    BuildingUpgradeGui& window = Open(1, false);
    game::GUILayout& layout = *window.GetLayout();
    // The mine as built and its three stages make four items, one more than fits, so a single step
    // forward reaches the end.
    ASSERT_EQ(window.GetRowCount(), 4);
    // The colour boxes' visible word.
    const auto shown = [&layout](int element) { return layout.GetWord(element, 11) != 0; };
    EXPECT_TRUE(layout.IsElementEnabled(BuildingUpgradeGui::kForwardArrow));
    EXPECT_TRUE(shown(BuildingUpgradeGui::kForwardShown));
    EXPECT_FALSE(layout.IsElementEnabled(BuildingUpgradeGui::kBackArrow));
    EXPECT_FALSE(shown(BuildingUpgradeGui::kBackShown));
    window.GetList().Step(true);
    // Gives the scroll time to come to rest before the arrows are read.
    Steps(30);
    EXPECT_TRUE(layout.IsElementEnabled(BuildingUpgradeGui::kBackArrow));
    EXPECT_TRUE(shown(BuildingUpgradeGui::kBackShown));
    EXPECT_FALSE(layout.IsElementEnabled(BuildingUpgradeGui::kForwardArrow));
    EXPECT_FALSE(shown(BuildingUpgradeGui::kForwardShown2));
}

TEST_F(BuildingUpgradeGuiTest, StageCellsShowTheirStatesFramesAndTexts) {
    // A mine at stage 1 of three, still delivering.
    BuildingUpgradeGui& window = Open(1, false);
    // Row 2 has the state kFinished although the stage is still running: the state marks the stage
    // being worked on, and coin mode tells whether it has ended.
    const std::vector<int> states = {window.GetRow(0).GetState(), window.GetRow(1).GetState(),
                                     window.GetRow(2).GetState(), window.GetRow(3).GetState()};
    EXPECT_EQ(states, (std::vector<int>{IMineUpgradeRow::kDone, IMineUpgradeRow::kDone,
                                        IMineUpgradeRow::kFinished, IMineUpgradeRow::kNotYet}));
    // Just the worked row has a bar, and the message after << names the row that differs.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(CellOf(row).HasProgressBar(), row == 2) << row;
    // Completed, completed, in progress with the ruby button, and the last
    // stage locked with its own backgrounds and the lock.
    EXPECT_EQ(PaintedIconFrames(), (std::vector<int>{167, 167, 166, Cell::kRubyFrame, 157, 160}));
    // Progress 40 against the stage's target of 100 gives the text "40/100" below.
    window.GetRow(2).SetProgress(40);
    const std::vector<std::string> texts = DrawnTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Upgrading");
    // The bar's caption is drawn after all cells, so it is checked on its own and cut off; what
    // remains is the cells' texts in row order.
    const std::vector<std::string> cells(texts.begin(), texts.end() - 1);
    EXPECT_EQ(cells, (std::vector<std::string>{"Basic", "Done",              // the mine as built
                                               "One", "Done",                // stage 0
                                               "Two", "5", "For", "40/100",  // stage 1
                                               "Three", "Locked", "Needs", "12", "Two"}));  // stage 2
    // A cell without a bar keeps no progress.
    window.GetRow(3).SetProgress(7);
    // The 7 set above is dropped, not stored for later.
    EXPECT_EQ(window.GetRow(3).GetProgress(), 0);
    // The last stage becomes current: coin price and button, still no bar.
    window.SetRowStates(2);
    // Reporting stage 2 as finished moves the work to the last row, which now asks for coins.
    EXPECT_TRUE(window.GetRow(3).IsCoinMode());
    EXPECT_EQ(CellOf(3).GetButtonFrame(), Cell::kCoinFrame);
    EXPECT_FALSE(CellOf(3).HasProgressBar());
    // Row 2 has turned into a done cell with 167. The last stage uses its own background, 155, in
    // place of the 166 that row 2 had, and the lock is gone.
    EXPECT_EQ(PaintedIconFrames(), (std::vector<int>{167, 167, 167, 155, Cell::kCoinFrame}));
    const std::vector<std::string> after = DrawnTexts();
    // The price of the last stage, 4000, with the default grouping by commas.
    EXPECT_NE(std::find(after.begin(), after.end(), "4,000"), after.end());
}

TEST_F(BuildingUpgradeGuiTest, TheProgressTextGroupsAsTheLanguageDoes) {
    const struct {
        int language;
        const char* text;
    } cases[] = {{0, "1,234/5,000"}, {4, "1.234/5.000"}, {1, "1234/5000"}};  // French leaves four digits
    // The target is raised in the shared upgrade table before a window reads it, so that both
    // numbers have four digits. SetUp builds the table again for each test, so the change stays
    // here.
    MineralSourceUpgradeDataTemplateManager::GetInstance()->GetUpgradeData(1, kMine)->SetUpgradeTarget(5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the window opens, so every text it makes uses this language's grouping.
        game::SetNumberFormatForLanguage(c.language);
        BuildingUpgradeGui& window = Open(1, false);
        // The window passes the progress on to the row being worked on.
        window.SetProgress(1234);
        const std::vector<std::string> texts = DrawnTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end());
        GUIStack::GetInstance()->Clear();
        m_window.reset();
    }
    // The number format is global; without this line later tests that expect "4,000" would depend
    // on the order of running.
    game::SetNumberFormatForLanguage(0);
}

TEST_F(BuildingUpgradeGuiTest, TheButtonShowsItsHoldWhileTheFingerIsOnItAndReportsTheStageOnce) {
    wallet.rubies = 20;
    BuildingUpgradeGui& window = Open(1, false);
    // Brings the worked row fully into view, so the touches below land on its button.
    window.GetList().Step(true);
    Steps(30);
    // Row 2 and button index 1 are the same stage, counted with and without the mine's own row.
    Cell& cell = CellOf(2);
    const Point on = Button(1);
    m_game->TouchBegin(3, on.x, on.y);
    Step();
    EXPECT_TRUE(cell.IsHeld());
    EXPECT_EQ(cell.GetButtonFrame(), Cell::kRubyHeldFrame);
    // 200 pixels down is off the button: the hold ends to the eye, but the gesture is not over.
    m_game->TouchMove(3, on.x, on.y + 200.0f);
    Step();
    EXPECT_FALSE(cell.IsHeld());
    EXPECT_EQ(cell.GetButtonFrame(), Cell::kRubyFrame);
    // Back on the button, 4 pixels aside from the first touch, the same finger holds it again
    // without a new press.
    m_game->TouchMove(3, on.x + 4.0f, on.y);
    Step();
    EXPECT_TRUE(cell.IsHeld());
    EXPECT_EQ(cell.GetButtonFrame(), Cell::kRubyHeldFrame);
    // Holding, leaving and coming back must not count as a click; that waits for the release.
    EXPECT_TRUE(upgraded.empty());
    m_game->TouchEnd(3, on.x + 4.0f, on.y);
    Steps(2);
    // Stage 1 finished early with its rubies, once.
    EXPECT_EQ(upgraded, std::vector<int>{1});
    // The stage costs 5 rubies, so 20 becomes 15; a second report would have taken more.
    EXPECT_EQ(wallet.rubies, 15);
}

}  // namespace
