// The town's idle tool on the headless game, over a small town: 40 x 40
// tiles of owned land from (0, 0) on a ground that reaches well past it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/PendingTownPopups.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownNeighbours.h"
#include "game/contracts/TownPlayer.h"
#include "game/gui/ExpansionPopupGui.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/ExpansionFx.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapZones.h"
#include "game/map/TerrainGrid.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_DefaultToolState.h"
#include "game/states/GS_EnterName.h"
#include "game/states/GS_Inventory.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/PlacementTestSupport.h"

namespace {

using game::CExpansionPopupGui;
using game::GS_DefaultToolState;
using game::GUIStack;
using game::harness::HeadlessGame;
using Block = std::pair<int, int>;

constexpr int kAchievement = 31;

// The town host: its sub-states first, then the windows.
struct TownHost : game::CompositeGameState, game::IMapQueries {
    void UpdateState() override {
        CompositeGameState::UpdateState();
        GUIStack::GetInstance()->Update(HeadlessGame::kStepMillis);
    }
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return visitMode; }
    // The field stands for the town's mode: 0 is the player's own town, where the tool may offer
    // land.
    int visitMode = 0;
};

struct PendingCount : game::IPendingTownPopups {
    void ShowPendingTownPopups() override { ++runs; }
    int runs = 0;
};

// Real player, map and tool in a small town. Tests tap tiles and look at the marker the tool
// holds, the effects on the map's layer and the player's record.
class DefaultToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GUIMgr::CreateInstance();
        m_game = std::make_unique<HeadlessGame>();
        m_player = std::make_unique<CPlayer>();
        // Step 12 counts as past the tutorial; at 11 the tool offers nothing.
        m_player->GetRecord().SetTutorialStep(12);
        m_player->GetRecord().SetRubies(1000);
        m_game->UseSession(m_session);
        auto* achievements = CAchievementEntityManager::CreateInstance();
        auto entry = std::make_shared<CAchievementEntity>();
        entry->SetId(kAchievement);
        entry->SetItemId(5);
        entry->SetKind(GS_DefaultToolState::kExpansionAchievementKind);
        // One purchase gives a progress of 1, below the first threshold of 3, so no tier is
        // reached.
        entry->m_tierThresholds = {3, 6, 9};
        achievements->Insert(kAchievement, entry);

        m_map = std::make_unique<game::CGameMap>(m_session, 960.0f, 640.0f);
        CMapStateEntity record;
        record.SetMapWidth(40);
        record.SetMapHeight(40);
        auto ground = placetest::MakeGround();
        // Taken before the move, which leaves ground empty; the map owns the grid afterwards.
        m_ground = ground.get();
        m_map->CreateMapObjects(record, std::move(ground), true);
        m_town = new TownHost();
        m_map->SetTownState(m_town);
        // The machine owns the town state from here, and the town's stack owns the tool, so both
        // pointers die with the game in TearDown.
        m_game->Machine().PushState(m_town);
        m_tool = new GS_DefaultToolState();
        m_town->GetSubStates().PushInLastPosition(m_tool, false);
    }
    void TearDown() override {
        // The game goes first, since its states hold a marker that lies on the map; the map and
        // the player follow when no state refers to them.
        m_game.reset();
        m_map.reset();
        CAchievementEntityManager::DestroyInstance();
        m_player.reset();
        game::GUIMgr::DestroyInstance();
    }
    // A tap in the middle of a tile, as the map reports it.
    void TapTile(int column, int row) {
        // The half keeps the tap away from the tile's edges, where rounding could pick a
        // neighbour.
        const auto at = m_map->GetIsoRenderer()->TileToIso(column + 0.5f, row + 0.5f);
        m_town->OnMapClick(at, at);
    }
    // Looks at the layer itself, not the tool's pointer, so a marker left behind on the map shows
    // up.
    std::vector<Block> MarkerOnLayer() const {
        std::vector<Block> markers;
        for (const game::CVisualMapObject* object : m_map->GetIsoRenderer()->GetObjects()) {
            if (object->GetObjectType() == game::CVisualMapObject::kMapEffect)
                markers.push_back(object->GetColumnAndRow());
        }
        return markers;
    }
    // No marker reads as the kNoBlock pair, so one comparison covers both outcomes.
    Block Marker() const {
        const game::CExpansionFx* marker = m_tool->GetMarker();
        return marker != nullptr ? marker->GetColumnAndRow() : Block{GS_DefaultToolState::kNoBlock, 0};
    }

    std::unique_ptr<HeadlessGame> m_game;
    // The session is built before SetUp creates the game, so it gets this host, which refers to
    // the pointer and not to a game.
    game::harness::LateGameHost m_gameHost{m_game};
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<game::CGameMap> m_map;
    game::CGroundMap* m_ground = nullptr;
    TownHost* m_town = nullptr;
    GS_DefaultToolState* m_tool = nullptr;
    PendingCount m_pending;
    game::Session m_session{.buyStateMaker = game::OwnBuyStateMaker(),
                            .gameHost = m_gameHost,
                            .pendingTownPopups = m_pending,
                            .playerQueries = game::ProfileQueries(),
                            .purse = game::ProfilePurse(),
                            .townStateMakers = game::TownOwnStateMakers(),
                            .townSessionHooks = game::GetTownSessions(),
                            .townPlayer = game::ProfileTownPlayer()};
};

// Land is offered in blocks of 20 by 20 tiles, named by their lowest corner. Tile 45, 5 lies in
// block 40, 0. Negative tiles round down: -5 gives -20, where plain integer division would give 0,
// the town's own block.
TEST_F(DefaultToolTest, ATapOffersOnlyUnownedBlocksBesideTheTown) {
    constexpr Block kNone{GS_DefaultToolState::kNoBlock, 0};
    // Land beyond the town's top corner, so a block past it lies out of reach.
    m_ground->ApplyExpansion(-20, -40, 20, 20);
    // The added land covers columns -20 to -1 and rows -40 to -21. Tile -30, -30 is in block -40,
    // -40, which borders that land, so the refusal there comes from the camera's reach and not
    // from missing neighbours.
    const struct {
        const char* name;
        int column, row;  // the tile tapped
        Block marker;
    } cases[] = {
        {"beside the town's far side", 45, 5, {40, 0}},
        {"below the town", 5, 47, {0, 40}},
        {"a negative column rounds down to -20", -5, 3, {-20, 0}},
        {"a negative row rounds down to -20", 3, -7, {0, -20}},
        {"the town's own land", 5, 5, kNone},
        {"the expansion's land", -10, -30, kNone},
        {"touching the town only at a corner", 45, 45, kNone},
        {"a negative block touching the town diagonally", -5, 45, kNone},
        {"two blocks away", 65, 5, kNone},
        {"beside land but mostly out of the camera's reach", -30, -30, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Block 40, 20 is in no case, so the tap under test is always a first tap on another
        // block, and a refused tap has a marker to take away.
        TapTile(45, 25);  // a marker shown before goes with any tap
        ASSERT_EQ(Marker(), Block(40, 20));
        TapTile(c.column, c.row);
        EXPECT_EQ(Marker(), c.marker);
        EXPECT_EQ(MarkerOnLayer().size(), c.marker == kNone ? 0u : 1u) << "one marker on the map at most";
        EXPECT_EQ(m_tool->GetExpansionGui(), nullptr);
    }
}

TEST_F(DefaultToolTest, NoOfferBeforeTheTutorialEndsOrWhileVisiting) {
    m_player->GetRecord().SetTutorialStep(11);
    TapTile(45, 5);
    EXPECT_EQ(m_tool->GetMarker(), nullptr);
    m_player->GetRecord().SetTutorialStep(12);
    m_town->visitMode = 1;
    // Twice, because at home the second tap on a block opens the window.
    TapTile(45, 5);
    TapTile(45, 5);
    EXPECT_EQ(m_tool->GetMarker(), nullptr);
    EXPECT_EQ(m_tool->GetExpansionGui(), nullptr);
    m_town->visitMode = 0;
    TapTile(45, 5);
    EXPECT_NE(m_tool->GetMarker(), nullptr);
}

TEST_F(DefaultToolTest, TheSecondTapOpensTheWindowAndBuyingGrowsTheLand) {
    TapTile(45, 5);
    EXPECT_EQ(Marker(), Block(40, 0));
    EXPECT_EQ(m_tool->GetExpansionGui(), nullptr) << "the first tap only shows the marker";
    // 55 and 15 round down to 40 and 0, so a different tile still counts as the second tap.
    TapTile(55, 15);  // the same block
    CExpansionPopupGui* window = m_tool->GetExpansionGui();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(GUIStack::GetInstance()->Contains(window));
    // The window names the land by one id packed from the block's corner; the same id marks it as
    // owned and goes into the town record.
    const int block = game::ComposeZoneId(40, 0, 0);
    EXPECT_EQ(window->GetAreaId(), block);
    EXPECT_TRUE(m_tool->GetMarker()->IsSelected());
    EXPECT_EQ(window->GetRubyPrice(), 10);

    // Buying acts within the click: marker, ownership, count and rubies, 1000 less 10, are checked
    // before a frame runs.
    window->OnButtonClicked(CExpansionPopupGui::kRubyZone);
    EXPECT_EQ(m_tool->GetMarker(), nullptr);
    EXPECT_TRUE(MarkerOnLayer().empty());
    EXPECT_EQ(m_player->IsExpansionOwned(block), 1);
    EXPECT_EQ(m_player->GetRecord().GetExpansionCount(), 1);
    EXPECT_EQ(m_player->GetMoney(1), 990);
    EXPECT_EQ(m_map->GetTownRecord().GetInt1(), block) << "the map reveals the block at its next update";
    // Counted by the profile (the session's town view of it).
    EXPECT_EQ(m_player->GetAchievementProgress(kAchievement), 1);

    // The count so far is not fixed by this test, so the two frames are measured against it.
    const int runs = m_pending.runs;
    m_game->Frame();
    m_game->Frame();
    EXPECT_EQ(m_pending.runs, runs + 2) << "the pending windows are checked every frame";
    EXPECT_EQ(m_tool->GetExpansionGui(), nullptr) << "the closed window is let go";

    // Closing instead: the marker goes, nothing is bought.
    TapTile(5, 47);
    TapTile(5, 47);
    ASSERT_NE(m_tool->GetExpansionGui(), nullptr);
    m_tool->GetExpansionGui()->OnButtonClicked(CExpansionPopupGui::kCloseZone);
    EXPECT_EQ(m_tool->GetMarker(), nullptr);
    // The 1 is the purchase made above; closing added none.
    EXPECT_EQ(m_player->GetRecord().GetExpansionCount(), 1);
}

TEST_F(DefaultToolTest, TheTownMakesThisToolUnlessAnotherMakerIsRegistered) {
    // The makers return plain pointers that the caller owns, so unique_ptr frees states that go on
    // no stack.
    std::unique_ptr<game::GameState> tool(game::TownOwnStateMakers().MakeDefaultTool());
    EXPECT_NE(dynamic_cast<GS_DefaultToolState*>(tool.get()), nullptr);
    std::unique_ptr<game::GameState> shop(game::TownOwnStateMakers().MakeShop(0, 0));
    EXPECT_NE(dynamic_cast<game::GS_BuyElementState*>(shop.get()), nullptr) << "and the shop";
    std::unique_ptr<game::GameState> names(game::TownOwnStateMakers().MakeEnterName("Oakby"));
    EXPECT_NE(dynamic_cast<game::GS_EnterName*>(names.get()), nullptr) << "and the name entry";
    std::unique_ptr<game::GameState> inventory(game::TownOwnStateMakers().MakeInventory(3));
    auto* made = dynamic_cast<game::GS_Inventory*>(inventory.get());
    ASSERT_NE(made, nullptr) << "and the inventory";
    EXPECT_EQ(made->GetTab(), 3);
}

TEST_F(DefaultToolTest, AToolThatReplacesItTakesMarkerAndWindowAway) {
    EXPECT_EQ(m_tool->GetType(), game::kStateTypeIdleTool);
    EXPECT_TRUE(m_tool->CanBeCancelled(false));
    EXPECT_TRUE(m_tool->CanShowNotifications());
    TapTile(45, 5);
    TapTile(45, 5);
    CExpansionPopupGui* window = m_tool->GetExpansionGui();
    ASSERT_NE(window, nullptr);
    m_town->PushSubState(new game::GS_WorldIdleState(), true, 0, false);
    m_game->Frame();
    EXPECT_NE(m_town->GetCurrentSubState(), m_tool);
    // By now the window may be deleted; the pointer serves as a key to look for, not to read
    // through.
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(window));
    // The marker must leave the layer with the tool, or the renderer would keep a pointer to a
    // deleted effect.
    EXPECT_TRUE(MarkerOnLayer().empty());
}

}  // namespace
