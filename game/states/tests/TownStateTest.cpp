// The town state on the demo town, with recording neighbours and a virtual
// clock: windows, touch routing, sub-states, departures, the intro story,
// the tutorial and the minigame island.

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/core/input/TouchManager.h"
#include "game/features/StoryScript.h"
#include "game/features/TownFeatures.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TownWindows.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TownActors.h"
#include "game/map/TownGround.h"
#include "game/map/Worker.h"
#include "game/player/QuestEvents.h"
#include "game/player/TownPlayer.h"
#include "game/player/TownProgress.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InputGameState.h"
#include "game/states/LoadingStates.h"
#include "game/states/TownHost.h"
#include "game/states/TownNeighbours.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::GameState;
using game::GameStateMachine;
using game::GS_Shire;
using game::GUIStack;
using Position = game::InputGameState::Position;

// A sub-state that records what reaches it; its type and its answer to a
// press are set by the test.
class RecordingSubState : public game::InputGameState {
public:
    RecordingSubState(std::string name, std::vector<std::string>& log, int type = 0)
        : m_name(std::move(name)), m_log(log), m_type(type) {}
    ~RecordingSubState() override { m_log.push_back(m_name + " deleted"); }
    void ResumeState() override { m_log.push_back(m_name + " resumed"); }
    void SuspendState() override { m_log.push_back(m_name + " suspended"); }
    void UpdateState() override { ++updates; }
    void RenderState() override { m_log.push_back(m_name + " rendered"); }
    std::int32_t GetType() const override { return m_type; }
    bool CanBeCancelled(bool force) override { return m_type == game::kStateTypeIdleTool || force; }
    bool HandleTouchPress(std::int32_t, Position) override {
        m_log.push_back(m_name + " press");
        return takesPress;
    }
    void OnElementClick(game::CMapElement*) override { m_log.push_back(m_name + " element click"); }
    void OnMapClick(Position, Position) override { m_log.push_back(m_name + " map click"); }
    void OnTouchInputCancel() override { m_log.push_back(m_name + " cancel"); }
    bool takesPress = false;
    int updates = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    int m_type;
};

class FakeMakers : public game::ITownStateMakers {
public:
    explicit FakeMakers(std::vector<std::string>& log) : m_log(log) { game::SetTownStateMakers(this); }
    ~FakeMakers() override { game::SetTownStateMakers(nullptr); }
    GameState* MakeDefaultTool() override { return Make("tool", game::kStateTypeIdleTool); }
    GameState* MakeShop(int origin) override { return Make("shop " + std::to_string(origin), 0); }
    GameState* MakeEnterName() override { return Make("name", 0); }
    GameState* MakeInventory(int tab) override { return Make("inventory " + std::to_string(tab), 0); }
    GameState* MakeConnection(const std::string& friendId) override { return Make("connect " + friendId, 0); }
    RecordingSubState* Make(const std::string& name, int type) {
        made.push_back(name);
        last = new RecordingSubState(name, m_log, type);
        return last;
    }
    std::vector<std::string> made;
    RecordingSubState* last = nullptr;

private:
    std::vector<std::string>& m_log;
};

class FakeTownHost : public game::ITownHost {
public:
    FakeTownHost() { game::SetTownHost(this); }
    ~FakeTownHost() override { game::SetTownHost(nullptr); }
    bool IsOpenShopRequested() const override { return openShop; }
    bool IsReturnToWorldRequested() const override { return returnToWorld; }
    void ClearReturnToWorld() override { returnToWorld = false; }
    bool IsMapInputActive() const override { return mapInputActive; }
    bool IsUpdateNoticePending() const override { return updateNotice; }
    void ClearUpdateNotice() override { updateNotice = false; }
    void SetLeftOwnTown(bool left) override { leftOwnTown = left; }
    void SetIntroStoryFinished(bool finished) override { introFinished = finished; }
    void SaveGame() override { ++saves; }
    void AdvanceClocks(std::int32_t ms) override { clockMs += ms; }
    bool openShop = false;
    bool returnToWorld = false;
    bool mapInputActive = false;
    bool updateNotice = false;
    bool leftOwnTown = false;
    bool introFinished = false;
    int saves = 0;
    std::int64_t clockMs = 0;
};

// A loading state that only records its request.
class LoadingStub : public GameState {
public:
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
};

class FakeLoadingFactory : public game::ILoadingStateFactory {
public:
    FakeLoadingFactory() { game::SetLoadingStateFactory(this); }
    ~FakeLoadingFactory() override { game::SetLoadingStateFactory(nullptr); }
    GameState* MakeLoadingState(const game::LoadingRequest& request) override {
        requests.push_back(request);
        delete request.followUp;
        return new LoadingStub();
    }
    std::vector<game::LoadingRequest> requests;
};

class FakePlayer : public game::ITownPlayer {
public:
    FakePlayer() { game::SetTownPlayer(this); }
    ~FakePlayer() override { game::SetTownPlayer(nullptr); }
    int GetNextInstanceId() const override { return nextId; }
    void SetNextInstanceId(int id) override { nextId = id; }
    int GetTutorialStep() const override { return tutorialStep; }
    void SetTutorialStep(int step) override { tutorialStep = step; }
    bool IsIdRecorded(int) const override { return false; }
    int GetAchievementProgress(int) const override { return 0; }
    void AddAchievementProgress(int, int) override {}
    void SetAchievementProgress(int, int) override {}
    void SetPopulationValue(int) override {}
    void SetPopulationText(const std::string&) override {}
    int nextId = 100;
    int tutorialStep = 12;
};

// Plain windows; the tutorial messages are recorded.
class RecordingWindows : public game::PlainTownWindowFactory {
public:
    RecordingWindows() { game::SetTownWindowFactory(this); }
    ~RecordingWindows() override { game::SetTownWindowFactory(nullptr); }
    void ShowTutorial(int step, int pages) override { tutorials.emplace_back(step, pages); }
    std::vector<std::pair<int, int>> tutorials;
};

}  // namespace

class TownStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        WriteDemoTown();
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
    }
    void TearDown() override {
        m_game.reset();
        m_map.reset();
        game::CElementFactory::ResetForTests();
        game::SetTownGroundMaker(nullptr);
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    void WriteDemoTown() {
        std::string text;
        ASSERT_TRUE(larktool::ReadFileBytes(kesto_test::DataPath("towns/defaultisomap.json"), text));
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(text, json, error)) << error;
        tamsa::RecordDB db(m_data / "defaultisomap");
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        ASSERT_TRUE(db.Save());
    }

    // The headless game and the demo town on the island of `islandKind`.
    game::CGameMap& LoadTown(int islandKind = 3) {
        if (m_game == nullptr) m_game = std::make_unique<game::harness::HeadlessGame>();
        m_map.reset();
        GS_Shire::RegisterMapMakers();
        m_map = std::make_unique<game::CGameMap>(960.0f, 640.0f);
        m_map->SetTownFile("defaultisomap", true);
        m_map->SetIsland(1, islandKind);
        m_map->LoadTown();
        return *m_map;
    }

    // A town state pushed as the loading state would: made, visit mode set,
    // pushed, started.
    GS_Shire& PushTown(int introMode = 0, int visitMode = 0) {
        auto* town = new GS_Shire(introMode);
        if (visitMode != 0) town->SetVisitMode(visitMode);
        m_game->Machine().PushState(town);
        return *town;
    }

    bool Shown(const game::CGui* window) const {
        return window != nullptr && GUIStack::GetInstance()->Contains(window);
    }

    kesto_test::TempDir m_data;
    kesto_test::UserFolderShell m_shell{m_data.Path() + "/"};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    std::unique_ptr<game::CGameMap> m_map;
    std::vector<std::string> m_log;
    FakeMakers m_makers{m_log};
    FakeTownHost m_host;
    FakePlayer m_player;
    RecordingWindows m_windows;
};

TEST_F(TownStateTest, RunsTheDemoTownWithItsWindowsAndIdleTool) {
    game::CGameMap& map = LoadTown();
    ASSERT_FALSE(map.GetElements().empty()) << "the demo town has elements";
    GS_Shire& town = PushTown();

    ASSERT_NE(map.GetTownInput(), nullptr) << "the town state listens to the map";
    EXPECT_EQ(map.GetVisitMode(), 0) << "the map asks the state: the own town";
    EXPECT_EQ(GUIStack::GetInstance()->GetBackgroundReceiver(), static_cast<game::TouchReceiver*>(&town));
    EXPECT_TRUE(Shown(town.GetPlayerStatusWindow()));
    EXPECT_TRUE(Shown(town.GetHudWindow()));
    EXPECT_TRUE(Shown(town.GetShortcutWindow()));
    EXPECT_FALSE(Shown(town.GetFriendTownWindow()));
    EXPECT_FALSE(Shown(town.GetOptionsWindow()));
    ASSERT_EQ(m_makers.made, std::vector<std::string>{"tool"});
    EXPECT_EQ(town.GetCurrentSubState(), m_makers.last);

    for (int i = 0; i < 10; ++i) m_game->Frame();
    EXPECT_EQ(m_makers.last->updates, 10) << "the idle tool runs under the town";
    EXPECT_EQ(m_host.clockMs, 10 * game::harness::HeadlessGame::kStepMillis);
    EXPECT_EQ(m_makers.made.size(), 1u) << "no second idle tool while one runs";
}
