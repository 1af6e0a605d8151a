// The world map screen: the loading's world departure makes the world grid
// and this state; taps that no window takes reach the grid, and the islands
// chosen there become trips home or to a sample town.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/core/framework/Loadable.h"
#include "game/states/GS_World.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LoadingMaps.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/world/HexGrid.h"

namespace {

using game::CWorldGrid;
using game::GS_World;
using game::harness::HeadlessGame;
using kesto::core::Vector2f;

struct Loading : game::GameState {
    explicit Loading(const game::LoadingRequest& r) : request(r) {}
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    game::LoadingRequest request;
};

struct RecordingLoadings : game::ILoadingStateFactory {
    game::GameState* MakeLoadingState(const game::LoadingRequest& request) override {
        requests.push_back(request.mapName + " mode " + std::to_string(request.mode));
        return new Loading(request);
    }
    std::vector<std::string> requests;
};

class WorldStateTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_game.Machine().PopAllStates();
        CWorldGrid::DestroyInstance();
    }

    // The middle of a cell on the screen.
    static Vector2f CellPoint(int column, int row) {
        const game::CHexGrid& grid = CWorldGrid::GetInstance()->GetHexGrid();
        const float even = column % 2 == 0 ? 1.0f : 0.0f;
        const float gx = (static_cast<float>(column) + 0.7f) * grid.GetHexWidth();
        const float gy = (2.0f * static_cast<float>(row) + even + 1.0f) * grid.GetHexHeight() / 2.0f;
        return Vector2f(grid.GetOriginX() + grid.GetZoom() * gx, grid.GetOriginY() + grid.GetZoom() * gy);
    }
    void Tap(int column, int row) {
        const Vector2f at = CellPoint(column, row);
        m_game.Tap(1, at.x, at.y);
        m_game.Update();
        m_game.Update();
    }

    RecordingLoadings m_loadings;
    HeadlessGame m_game{[this] {
        HeadlessGame::Options options;
        options.loadingStates = &m_loadings;
        return options;
    }()};
};

TEST_F(WorldStateTest, TheWorldDepartureMakesTheGridAndTheWorldState) {
    std::unique_ptr<game::ILoadingMaps> maps = game::MakeGameLoadingMaps();
    const std::vector<game::NamedLoadable> loadables = maps->PrepareWorldMap(m_game.Machine().GetSession());
    ASSERT_EQ(loadables.size(), 1u);
    ASSERT_NE(CWorldGrid::GetInstance(), nullptr);
    EXPECT_FALSE(loadables[0].loadable->IsLoaded());
    loadables[0].loadable->Load();
    EXPECT_TRUE(CWorldGrid::GetInstance()->IsLoaded());

    std::unique_ptr<game::GameState> world(maps->MakeWorldState(m_game.Machine().GetSession()));
    ASSERT_NE(dynamic_cast<GS_World*>(world.get()), nullptr);
    EXPECT_EQ(world->GetType(), game::kStateTypeWorldMap);
    EXPECT_EQ(CWorldGrid::GetInstance()->GetOwnerState(), dynamic_cast<GS_World*>(world.get()));
    world.reset();
    EXPECT_EQ(CWorldGrid::GetInstance()->GetOwnerState(), nullptr);

    // Leaving for a town releases the grid: the next visit starts anew.
    maps->ReleaseMaps(game::NullSession());
    EXPECT_EQ(CWorldGrid::GetInstance(), nullptr);
}

TEST_F(WorldStateTest, ChosenIslandsTravelHomeOrToTheirSampleTown) {
    m_game.Machine().PushState(new GS_World(m_game.Machine().GetSession()));
    m_game.Update();
    ASSERT_NE(CWorldGrid::GetInstance(), nullptr);
    ASSERT_TRUE(CWorldGrid::GetInstance()->IsLoaded());

    // A tap on the dream island goes through the windows' background to the grid.
    Tap(5, 18);
    ASSERT_EQ(m_loadings.requests, (std::vector<std::string>{"dreamland mode 1"}));
    auto* world = dynamic_cast<GS_World*>(m_game.Machine().GetStates().front().get());
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->IsTravelling());
    // A second trip to a sample town on the same visit does nothing; home still works.
    world->TravelToIsland();
    EXPECT_EQ(m_loadings.requests.size(), 1u);
    game::CHexGrid& grid = CWorldGrid::GetInstance()->GetHexGrid();
    grid.SelectTile(grid.FindTile(3, 16));
    world->TravelToIsland();
    EXPECT_EQ(m_loadings.requests.back(), "gamemap1 mode 1");
    // The online islands wait for the online layer.
    grid.SelectTile(grid.FindTile(5, 14));
    world->TravelToIsland();
    EXPECT_EQ(m_loadings.requests.size(), 2u);

    const struct {
        int islandId;
        const char* town;
    } towns[] = {{2, "dreamland"},     {5, "fake_friend_0"}, {6, "fake_friend_1"}, {7, "fake_friend_2"},
                 {8, "fake_friend_3"}, {9, "fake_friend_4"}, {1, nullptr},         {3, nullptr},
                 {4, nullptr},         {-2, nullptr}};
    for (const auto& t : towns) {
        const char* town = GS_World::GetSampleTownName(t.islandId);
        EXPECT_STREQ(town, t.town) << t.islandId;
    }
}

}  // namespace
