// The placement tool over a small town: the start cell, the drag over land,
// validity and its colours, the confirmation checks and popups, rotation,
// moving (the workers hear of a confirmed move), selling and the endings that
// give the element back.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/PopupGui.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/PathElement.h"
#include "game/map/Worker.h"
#include "game/market/ShopWindow.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GameStateMachine.h"
#include "game/states/tests/PlacementTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::CMapElement;
using game::GS_PutMapElement;
using game::GUIStack;
using placetest::TownFixture;

// The last popup on the window stack; null when none is shown.
game::CPopupGui* PlacementTopPopup() {
    // A later match replaces an earlier one, so with two popups open the one further along the
    // window list is returned.
    game::CPopupGui* found = nullptr;
    for (game::CGui* window : GUIStack::GetInstance()->GetWindows()) {
        if (auto* popup = dynamic_cast<game::CPopupGui*>(window)) found = popup;
    }
    return found;
}

// The town is declared before m_element, so plain member destruction would free the element first
// while a running tool still points to it. TearDown turns that order round.
class PlacementTest : public ::testing::Test {
protected:
    // The tools end first: they hold the test's element.
    void TearDown() override {
        town.game.reset();
        m_element.reset();
    }
    // A new element of the template in mode 0, current at once.
    GS_PutMapElement* StartPlacing(int templateId, bool freePlacement = false) {
        // Replacing m_element frees the element of an earlier call, so that earlier tool must have
        // ended before this runs again. The counters restart too: after a loop of cases they speak
        // of the last one.
        m_element = town.Make(templateId);
        placed = 0;
        cancelled = 0;
        auto* state = new GS_PutMapElement(
            town.session, GS_PutMapElement::kModePlace, m_element.get(),
            [this] {
                ++placed;
                // release() gives up ownership without deleting and leaves m_element null. A test
                // that needs the element after confirming must keep a raw pointer from before,
                // while after a cancel m_element still owns it.
                m_element.release();  // the map takes it when the tool ends
            },
            [this] { ++cancelled; }, false, freePlacement);
        town.town->GetSubStates().PushInLastPosition(state, false);
        return state;
    }
    // The element stays owned by the map, so the callbacks just count and nothing is released. The
    // counters are not reset here. The true flag goes with a second cancel report when the tool is
    // destroyed; StartPlacing passes false and sees one.
    GS_PutMapElement* StartMoving(CMapElement* element) {
        auto* state = new GS_PutMapElement(
            town.session, GS_PutMapElement::kModeMove, element, [this] { ++placed; }, [this] { ++cancelled; },
            true, false);
        town.town->GetSubStates().PushInLastPosition(state, false);
        return state;
    }
    void CameraOn(int column, int row) {
        town.map->GetCamera()->SetPosition(town.map->GetIsoRenderer()->TileToIso(column, row));
    }
    // The tests push no other sub-state on the town, so an empty list means the tool is gone.
    // Confirming or cancelling needs a Step afterwards before this turns true.
    bool ToolEnded() const { return town.town->GetSubStates().IsEmpty(); }

    TownFixture town;
    std::unique_ptr<CMapElement> m_element;
    int placed = 0;
    int cancelled = 0;
};

TEST_F(PlacementTest, MarkerFrameAndSizeFollowTheLargerFootprintSide) {
    struct Case {
        int side;
        int frame;
        int size;
    };
    // Sides 1 to 5 give frame side - 1 and size side + 2, so 3 gives 2 and 5. Side 6 jumps to size
    // 11, and 0 shares its result, which pins what happens outside the regular range.
    const Case cases[] = {{1, 0, 3}, {2, 1, 4}, {3, 2, 5}, {4, 3, 6}, {5, 4, 7}, {6, 5, 11}, {0, 5, 11}};
    for (const Case& c : cases) {
        int frame = -1;
        int size = -1;
        GS_PutMapElement::GetMarkerFrame(c.side, frame, size);
        EXPECT_EQ(frame, c.frame) << c.side;
        EXPECT_EQ(size, c.size) << c.side;
    }
}

TEST_F(PlacementTest, TheStartCellIsTheCameraCellOrTheFirstFreeSpotOrASuggestion) {
    struct Case {
        const char* what;
        bool blockCameraCell;
        bool suggestion;
        int column;
        int row;
    };
    // Camera on (20, 20), 960 x 640 at zoom 1: k = 6, a window of 18 x 12
    // cells from (11, 14); columns outer, so the first free spot is (11, 14).
    const Case cases[] = {
        {"free camera cell", false, false, 20, 20},
        {"blocked camera cell", true, false, 11, 14},
        {"a suggestion wins", true, true, 30, 31},
    };
    for (const Case& c : cases) {
        TownFixture& t = town;
        t.map->ClearPresetSpots();
        CameraOn(20, 20);
        // In the last case the camera cell is blocked as well, so (30, 31) can come only from the
        // suggestion: the search through the window would give (11, 14), as in the case before.
        CMapElement* blocker = c.blockCameraCell ? t.Place(placetest::kSmallHouse, 20, 20) : nullptr;
        if (c.suggestion) t.map->AddPresetSpot({30, 31}, true);
        GS_PutMapElement* tool = StartPlacing(placetest::kSmallHouse);
        EXPECT_EQ(m_element->GetColumnAndRow(), (std::pair{c.column, c.row})) << c.what;
        EXPECT_TRUE(m_element->IsInPlacement()) << c.what;
        tool->OnCancel();
        town.Step();
        ASSERT_TRUE(ToolEnded()) << c.what;
        if (blocker != nullptr) t.map->RemoveElement(blocker, true);
    }
}

TEST_F(PlacementTest, ACameraOffLandStartsOnTheFirstLandCellAndScrollsThere) {
    // (-30, -30) is still on the ground, which starts at tile -40, but outside the owned cells 0
    // to 39.
    CameraOn(-30, -30);
    StartPlacing(placetest::kSmallHouse);
    // The ground's first cell of owned land is the town's corner cell.
    EXPECT_EQ(m_element->GetColumnAndRow(), (std::pair{0, 0}));
    EXPECT_TRUE(town.map->GetCamera()->IsScrolling());
}

TEST_F(PlacementTest, DraggingFollowsTheFingerButOnlyOverLand) {
    CameraOn(20, 20);
    GS_PutMapElement* tool = StartPlacing(placetest::kHouse);
    ASSERT_EQ(m_element->GetColumnAndRow(), (std::pair{20, 20}));
    // In place mode a drag counts only between a press on the element and the click that ends it.
    tool->OnElementPress(m_element.get());
    struct Case {
        int column;  // where the finger puts the footprint's centre
        int row;
        int expectColumn;
        int expectRow;
    };
    // The house is 2 x 2 and the land ends at column and row 39, so 38 is the last cell that keeps
    // the whole footprint on it: columns 38 and 39.
    const Case cases[] = {
        {25, 22, 25, 22},  // land: followed
        {45, 22, 38, 22},  // past the land's edge: the last land cell on the way back
        {30, 60, 30, 38},
        {-8, -8, 0, 8},  // the walk back reaches land in column 0
    };
    for (const Case& c : cases) {
        tool->OnDrag(town.At(c.column, c.row, 2), {0, 0});
        EXPECT_EQ(m_element->GetColumnAndRow(), (std::pair{c.expectColumn, c.expectRow}))
            << c.column << "," << c.row;
    }
    tool->OnElementClick(m_element.get());
    tool->OnDrag(town.At(10, 10, 2), {0, 0});
    EXPECT_EQ(m_element->GetColumnAndRow(), (std::pair{0, 8})) << "a drag without the finger on it";
    tool->OnMapClick(town.At(12, 14, 2), {0, 0});
    EXPECT_EQ(m_element->GetColumnAndRow(), (std::pair{12, 14})) << "a tap moves it";
}

TEST_F(PlacementTest, ValidityShowsInTintMarkerAndOutline) {
    town.Place(placetest::kHouse, 10, 10);
    CameraOn(20, 20);
    GS_PutMapElement* tool = StartPlacing(placetest::kHouse);
    struct Case {
        int column;
        int row;
        bool valid;
    };
    // The standing house covers columns and rows 10 to 11. A house at (11, 11) shares one tile
    // with it, and one at (9, 10) overlaps it in column 10. Valid and invalid cells alternate, so
    // the colours must change back as well.
    for (const Case& c : {Case{20, 20, true}, Case{11, 11, false}, Case{15, 15, true}, Case{9, 10, false}}) {
        tool->OnMapClick(town.At(c.column, c.row, 2), {0, 0});
        EXPECT_EQ(tool->IsValid(), c.valid) << c.column;
        EXPECT_EQ(m_element->GetHighlightMode(), c.valid ? 1 : 2) << c.column;
        EXPECT_EQ(tool->GetMarkerColour(), c.valid ? 0xff7df9ffu : 0xffe34234u) << c.column;
        EXPECT_TRUE(town.map->GetIsoRenderer()->IsShadeVisible());
    }
    EXPECT_EQ(tool->GetMarkerFrame(), 1) << "a 2 x 2 footprint";
    tool->UpdateState();
    EXPECT_EQ(tool->GetGridMarker()->GetColumnAndRow(), m_element->GetColumnAndRow());
}

TEST_F(PlacementTest, ConfirmingAnInvalidSpotExplainsAndKeepsTheTool) {
    struct Case {
        const char* what;
        int forbiddenMask;  // the grass is terrain kind 0
        bool occupied;
        const char* text;
    };
    // Bit 0 of the mask forbids the grass. Mask 1 sets just that bit and gets the closer text;
    // mask 3 adds bit 1 and gets the confirm text, the same as an occupied cell.
    const Case cases[] = {
        {"forbidden terrain with bit 1", 3, false, "STR_POP_PLACE_CONFIRM"},
        {"other forbidden terrain", 1, false, "STR_POP_PLACE_CLOSER"},
        {"occupied", 0, true, "STR_POP_PLACE_CONFIRM"},
    };
    for (const Case& c : cases) {
        auto t = std::dynamic_pointer_cast<CMapTemplateEntity>(
            CTemplateManager::GetInstance()->GetItemById(placetest::kSmallHouse));
        // This changes the shared template, so the element made next by StartPlacing is judged by
        // this mask, and so would be those of later cases if it were not set back to 0 below.
        t->SetByte1(static_cast<std::int8_t>(c.forbiddenMask));
        CameraOn(20, 20);
        CMapElement* blocker = nullptr;
        GS_PutMapElement* tool = StartPlacing(placetest::kSmallHouse);
        // The blocker is set down after the tool has started and the element is then tapped onto
        // it, so the search for a start cell cannot avoid the spot.
        if (c.occupied) {
            blocker = town.Place(placetest::kSmallHouse, 5, 5);
            tool->OnMapClick(town.At(5, 5, 1), {0, 0});
        }
        tool->OnPanelButton(5, false);
        game::CPopupGui* popup = PlacementTopPopup();
        ASSERT_NE(popup, nullptr) << c.what;
        EXPECT_EQ(popup->GetText(), c.text) << c.what;
        EXPECT_EQ(placed, 0) << c.what;
        town.Step();
        EXPECT_FALSE(ToolEnded()) << c.what;
        t->SetByte1(0);
        tool->OnCancel();
        town.Step();
        // Otherwise the next case's PlacementTopPopup could find this popup and pass without a new
        // one.
        game::CPopupGui::RemoveOpenPopups();
        if (blocker != nullptr) town.map->RemoveElement(blocker, true);
    }
}

TEST_F(PlacementTest, AConfirmedElementJoinsTheMapWhenTheToolEnds) {
    CameraOn(20, 20);
    GS_PutMapElement* tool = StartPlacing(placetest::kDecoration);
    CMapElement* element = m_element.get();
    ASSERT_NE(GUIStack::GetInstance()->FindGuiByLayout(game::PlacementLayouts::kPlace), nullptr);
    // Button 5 confirms in place mode. The callback runs inside this call, but the save waits for
    // the step that ends the tool.
    tool->OnPanelButton(5, false);
    EXPECT_EQ(placed, 1);
    // Saved once the town holds it, so the save that keeps the purchase
    // keeps the element too.
    EXPECT_EQ(town.fakes.saves, 0);
    town.Step();
    ASSERT_TRUE(ToolEnded());
    EXPECT_EQ(town.fakes.saves, 1);
    EXPECT_EQ(town.map->GetElementById(element->GetEntity().GetElementId()), element);
    EXPECT_TRUE(town.IsOccupied(20, 20));
    EXPECT_EQ(element->GetHighlightMode(), 0);
    EXPECT_FALSE(element->IsInPlacement());
    EXPECT_EQ(town.fakes.quests, (std::vector<std::vector<int>>{{0, placetest::kDecoration, 1}}));
    EXPECT_EQ(GUIStack::GetInstance()->FindGuiByLayout(game::PlacementLayouts::kPlace), nullptr);
}

TEST_F(PlacementTest, RepeatItemsCheckThePriceOnlyOnButtonFiveWithoutFreePlacement) {
    TownFixture::AddPrice(placetest::kFence, 0, 50, 0, 50);
    town.fakes.coins = 10;
    struct Case {
        int button;
        bool freePlacement;
        bool placed;
    };
    // Button 5 checks the price and refuses; button 7 places without asking, and so does button 5
    // with free placement, though 10 coins never cover the price of 50.
    for (const Case& c : {Case{5, false, false}, Case{7, false, true}, Case{5, true, true}}) {
        town.map->ClearPresetSpots();  // a repeat item suggests the next spot
        CameraOn(20, 20);
        GS_PutMapElement* tool = StartPlacing(placetest::kFence, c.freePlacement);
        const std::size_t windows = GUIStack::GetInstance()->GetWindows().size();
        tool->OnPanelButton(c.button, c.freePlacement);
        EXPECT_EQ(placed == 1, c.placed) << c.button << c.freePlacement;
        EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size() > windows, !c.placed)
            << "the not-enough-money popup";
        town.Step();
        // Too little money ends the tool as well, unlike an invalid spot, which keeps it running.
        EXPECT_TRUE(ToolEnded());
        EXPECT_EQ(town.IsOccupied(20, 20), c.placed);
        if (c.placed) town.map->RemoveElement(town.map->FindElementAt(20, 20), true);
        game::CPopupGui::RemoveOpenPopups();
        town.Step();
    }
    EXPECT_TRUE(town.fakes.payments.empty()) << "the tool never charges";
}

TEST_F(PlacementTest, RotationSwapsTheFootprintAndIsKeptByAMove) {
    town.Place(placetest::kHouse, 10, 10);
    CameraOn(20, 20);
    GS_PutMapElement* tool = StartPlacing(placetest::kHouse);
    tool->OnPanelButton(6, false);
    EXPECT_EQ(m_element->GetEntity().GetOrientation(), 1);
    tool->OnMapClick(town.At(25, 25, 2), {0, 0});
    EXPECT_EQ(m_element->GetEntity().GetOrientation(), 1) << "re-applied after the move";
    tool->OnPanelButton(4, false);
    tool->OnPanelButton(10, false);
    EXPECT_EQ(placed, 0) << "indices outside 5 to 9 are ignored";
}

TEST_F(PlacementTest, ACancelledMoveRestoresCellAndOrientation) {
    CMapElement* house = town.Place(placetest::kHouse, 10, 10);
    GS_PutMapElement* tool = StartMoving(house);
    // The tiles are freed as soon as the move starts, with no step in between, so the element is
    // not in its own way.
    EXPECT_FALSE(town.IsOccupied(10, 10)) << "lifted";
    EXPECT_EQ(town.session.placementWindowFactory.MakeMapTool(false, {})->GetHintText(), "");
    EXPECT_EQ(tool->GetToolWindow()->GetHintText(), "STR_UI_MOVE_ROTATE_SELL");
    tool->OnDrag(town.At(20, 20, 2), {0, 0});
    tool->OnPanelButton(8, false);
    tool->OnCancel();
    EXPECT_EQ(cancelled, 1);
    town.Step();
    ASSERT_TRUE(ToolEnded());
    EXPECT_EQ(cancelled, 2) << "cancel-on-destroy reports again";
    EXPECT_EQ(house->GetColumnAndRow(), (std::pair{10, 10}));
    EXPECT_EQ(house->GetEntity().GetOrientation(), 0);
    EXPECT_TRUE(town.IsOccupied(10, 10));
    // (21, 21) is the far tile of a house at (20, 20), so this shows that the spot it was dragged
    // to was not claimed.
    EXPECT_FALSE(town.IsOccupied(21, 21));
    EXPECT_EQ(town.map->GetTemplateCount(placetest::kHouse), 1);
}

// Records what the map tells it of elements changing.
class Bystander : public game::CWorker {
public:
    using CWorker::CWorker;
    void OnElementRemoved(int kind, CMapElement* element) override { told.emplace_back(kind, element); }
    std::vector<std::pair<int, CMapElement*>> told;
};

TEST_F(PlacementTest, AConfirmedMoveStaysAndReportsTheQuestEvent) {
    CMapElement* house = town.Place(placetest::kHouse, 10, 10);
    auto* worker =
        static_cast<Bystander*>(town.map->AddWorker(std::make_unique<Bystander>(town.map->GetIsoRenderer())));
    GS_PutMapElement* tool = StartMoving(house);
    tool->OnDrag(town.At(20, 20, 2), {0, 0});
    EXPECT_TRUE(worker->told.empty()) << "told while the move goes on";
    // Button 7 confirms a move. The workers are told inside this call, before the step that ends
    // the tool, and once, although the drag went before.
    tool->OnPanelButton(7, false);
    EXPECT_EQ(worker->told, (std::vector<std::pair<int, CMapElement*>>{{0, house}}))
        << "the workers hear of the move";
    town.Step();
    ASSERT_TRUE(ToolEnded());
    // The tool was started with its cancel-on-destroy flag set, so a confirmation has to clear it,
    // or the step above would have reported a cancel.
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(house->GetColumnAndRow(), (std::pair{20, 20}));
    EXPECT_TRUE(town.IsOccupied(21, 21));
    EXPECT_FALSE(town.IsOccupied(10, 10));
    EXPECT_EQ(town.fakes.quests, (std::vector<std::vector<int>>{{12, placetest::kHouse, 1}}));
}

// A confirmed move saves the town alone; a town that cannot be written is
// said on the log, as the game's whole save says it.
TEST_F(PlacementTest, AConfirmedMoveSavesTheTownAndTellsAFailedWrite) {
    RegisterGameEntityReaders();
    const kesto_test::TempDir dir;
    kesto_test::UserFolderShell shell(dir.Path() + "/");
    kesto::System::SetShell(&shell);
    town.map->SetTownFile("gamemap1", false);
    town.map->Load();
    ASSERT_TRUE(town.map->IsSavedTown());
    CMapElement* house = town.Place(placetest::kHouse, 10, 10);
    // The first pass moves the house from (10, 10) to (20, 20) and the second back to (10, 10), so
    // each is a move to another cell.
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a folder the town can be written in" : "a folder where its check cannot go");
        std::filesystem::remove_all(dir / "gamemap1");
        std::filesystem::remove_all(dir / "gamemap1.check");
        // A folder holding a file where the check goes: no rename can replace it.
        if (!writable)
            std::filesystem::create_directories(std::filesystem::path(dir / "gamemap1.check") / "in-the-way");
        GS_PutMapElement* tool = StartMoving(house);
        tool->OnDrag(town.At(writable ? 20 : 10, writable ? 20 : 10, 2), {0, 0});
        // The capture spans the button and the step, so the message is caught whichever of the two
        // writes it. It ends before the next assertion, which could otherwise leave the test with
        // stderr still captured.
        testing::internal::CaptureStderr();
        tool->OnPanelButton(7, false);
        town.Step();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ToolEnded());
        EXPECT_EQ(std::filesystem::exists(dir / "gamemap1"), writable);
        EXPECT_EQ(log.find("the town could not be written") != std::string::npos, !writable) << log;
    }
    // The shell is a local object, so the global pointer is cleared before it goes out of scope.
    kesto::System::SetShell(nullptr);
}

TEST_F(PlacementTest, ADestroyedToolPutsALiftedElementBack) {
    CMapElement* house = town.Place(placetest::kHouse, 10, 10);
    {
        // The tool lives on the stack and has empty callbacks, so leaving the block is the only
        // thing that ends it: no cancel, no confirmation and no cancel-on-destroy.
        GS_PutMapElement tool(town.session, GS_PutMapElement::kModeMove, house, {}, {}, false, false);
        tool.ResumeState();
        tool.OnDrag(town.At(20, 20, 2), {0, 0});
        EXPECT_FALSE(town.IsOccupied(10, 10));
    }
    EXPECT_EQ(house->GetColumnAndRow(), (std::pair{10, 10}));
    EXPECT_TRUE(town.IsOccupied(10, 10));
    const auto& drawn = town.map->GetIsoRenderer()->GetObjects();
    // One entry means the element is neither missing from the draw list nor added a second time by
    // being put back.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), house), 1);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

TEST_F(PlacementTest, SaleValuesComeFromTheAlternativePrice) {
    struct Case {
        int templateId;
        int regularCurrency;
        int regularAmount;
        int value;
    };
    // The charged price of the house is 1, so 300 can come only from the alternative 1000, as 30
    // percent. The decoration's 7 gives 2.1, cut to 2. Five of currency 1 give 450, so that
    // currency is worth more per unit. The fence has no price record and still sells for 2.
    TownFixture::AddPrice(placetest::kHouse, 0, 1, 0, 1000);
    TownFixture::AddPrice(placetest::kSmallHouse, 0, 1, 1, 5);
    TownFixture::AddPrice(placetest::kDecoration, 1, 3, 0, 7);
    for (const Case& c : {Case{placetest::kHouse, 0, 1000, 300}, Case{placetest::kSmallHouse, 1, 5, 450},
                          Case{placetest::kDecoration, 0, 7, 2}, Case{placetest::kFence, 0, 0, 2}}) {
        EXPECT_EQ(GS_PutMapElement::GetSaleValue(c.templateId), c.value) << c.templateId;
    }
}

TEST_F(PlacementTest, SellingPaysTracksAndRemovesTheElement) {
    TownFixture::AddPrice(placetest::kHouse, 0, 10, 0, 1000);
    CMapElement* house = town.Place(placetest::kHouse, 10, 10);
    // The sold house is lifted and held over this one. If the sale cleared the tiles under the
    // dragged position, this house would lose its own.
    town.Place(placetest::kHouse, 20, 20);
    GS_PutMapElement* tool = StartMoving(house);
    tool->OnDrag(town.At(20, 20, 2), {0, 0});  // over the other house
    tool->OnPanelButton(9, false);
    ASSERT_NE(tool->GetSellPopup(), nullptr);
    EXPECT_EQ(tool->GetSellPopup()->GetType(), game::CPopupGui::kQuestion);
    // Opening the question already switches cancel-on-destroy off, so ending the tool after the
    // sale reports no cancel; cancelled stays 0 below.
    EXPECT_FALSE(tool->GetCancelOnDestroy());
    tool->OnSellConfirmed();
    EXPECT_EQ(tool->GetElement(), nullptr);
    EXPECT_EQ(town.fakes.coins, 1300);
    ASSERT_EQ(town.fakes.events.size(), 1u);
    EXPECT_EQ(town.fakes.events[0].first, 13924);
    EXPECT_EQ(town.fakes.events[0].second.front(), 300);
    EXPECT_EQ(placed, 1);
    town.Step();
    EXPECT_TRUE(ToolEnded());
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(town.map->GetElements().size(), 1u);
    EXPECT_TRUE(town.IsOccupied(21, 21)) << "the other house keeps its tiles";
    EXPECT_FALSE(town.IsOccupied(10, 10));
}

TEST_F(PlacementTest, PlacingTheGuidedItemMovesTheTutorialOn) {
    town.shop.guidedItem = placetest::kSmallHouse;
    town.fakes.tutorialStep = 2;
    CameraOn(20, 20);
    GS_PutMapElement* tool = StartPlacing(placetest::kSmallHouse);
    // Starting the tool with the guided item already takes the step from 2 to 3, and the placement
    // takes it to 4. Two advances make two calls to show the tutorial, counted at the end.
    EXPECT_EQ(town.fakes.tutorialStep, 3);
    tool->OnPanelButton(5, false);
    town.Step();
    EXPECT_EQ(town.fakes.tutorialStep, 4);
    EXPECT_EQ(town.fakes.tutorials, 2);
}

TEST_F(PlacementTest, APathTemplateShowsNoRotateButton) {
    for (int templateId : {placetest::kPath, placetest::kSmallHouse}) {
        CameraOn(20, 20);
        GS_PutMapElement* tool = StartPlacing(templateId);
        EXPECT_EQ(tool->GetPanel()->IsRotateShown(), templateId != placetest::kPath);
        tool->OnCancel();
        town.Step();
    }
    // StartPlacing resets the counter, so this is the last case alone: one cancel and no second
    // report when the tool was destroyed.
    EXPECT_EQ(cancelled, 1);
}

// The paths beside a path the tool moves join to it, and every ending of
// the tool gives the selection up.
TEST_F(PlacementTest, AMovedPathIsTheSelectedPathUntilTheToolEnds) {
    enum Ending { kConfirm, kCancel, kSell };
    struct Case {
        int mode;
        Ending ending;
    };
    for (const Case& c :
         {Case{GS_PutMapElement::kModePlace, kConfirm}, Case{GS_PutMapElement::kModePlace, kCancel},
          Case{GS_PutMapElement::kModeMove, kConfirm}, Case{GS_PutMapElement::kModeMove, kCancel},
          Case{GS_PutMapElement::kModeMove, kSell}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " ending " << c.ending);
        placetest::TownFixture& t = town;
        auto* neighbour = dynamic_cast<game::CPathElement*>(t.Place(placetest::kPath, 21, 20));
        ASSERT_NE(neighbour, nullptr);
        CMapElement* path = nullptr;
        GS_PutMapElement* tool = nullptr;
        if (c.mode == GS_PutMapElement::kModePlace) {
            CameraOn(20, 20);
            tool = StartPlacing(placetest::kPath);
            path = m_element.get();
        } else {
            path = t.Place(placetest::kPath, 20, 20);
            tool = StartMoving(path);
        }
        t.Step();
        tool->OnMapClick(t.At(20, 20, 1), {0, 0});  // past any cell the last case suggested
        ASSERT_EQ(path->GetColumnAndRow(), (std::pair{20, 20}));
        EXPECT_EQ(game::CPathElement::GetSelectedPath(), path);
        // The neighbour stands at (21, 20), so the moved path at (20, 20) is on its left and must
        // set that bit. Dragged to (25, 20), the path is four columns away on the other side, and
        // the bit has to clear.
        EXPECT_NE(neighbour->GetNeighbourMask() & game::CPathElement::kLeft, 0u) << "joined while moved";
        tool->OnElementPress(path);
        tool->OnDrag(t.At(25, 20, 1), {0, 0});
        ASSERT_EQ(path->GetColumnAndRow(), (std::pair{25, 20}));
        EXPECT_EQ(neighbour->GetNeighbourMask() & game::CPathElement::kLeft, 0u) << "left behind";
        if (c.ending == kConfirm) tool->OnPanelButton(c.mode == GS_PutMapElement::kModePlace ? 5 : 7, false);
        if (c.ending == kCancel) tool->OnCancel();
        if (c.ending == kSell) tool->OnSellConfirmed();
        t.Step();
        ASSERT_TRUE(ToolEnded());
        // The selected path is static and outlives the tool; a pointer kept here would point to an
        // element the code below is about to free.
        EXPECT_EQ(game::CPathElement::GetSelectedPath(), nullptr);
        // The next case starts on an empty map.
        while (!t.map->GetElements().empty()) t.map->RemoveElement(t.map->GetElements().front().get(), true);
        m_element.reset();
    }
}

}  // namespace
