// The town state on the demo town, with recording neighbours and a virtual
// clock: windows, touch routing, sub-states, departures, the intro story,
// the tutorial and the minigame island.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownActors.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownNeighbours.h"
#include "game/contracts/TownPlayer.h"
#include "game/contracts/TownProgress.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/features/StoryScript.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PlacementWindows.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TownWindows.h"
#include "game/input/TouchManager.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TownElementKinds.h"
#include "game/map/TownGroundMap.h"
#include "game/map/Worker.h"
#include "game/market/ShopWindow.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InputGameState.h"
#include "game/states/MinigameGameState.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownServices.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/PopupAnswers.h"
#include "game/states/testing/TownPlayerStandIn.h"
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
    // The log is held by reference and shared with the other fakes, so one list shows the order of
    // calls between them. It has to outlive the state, whose destructor still writes to it.
    RecordingSubState(std::string name, std::vector<std::string>& log, int type = 0)
        : m_name(std::move(name)), m_log(log), m_type(type) {}
    ~RecordingSubState() override { m_log.push_back(m_name + " deleted"); }
    void ResumeState() override { m_log.push_back(m_name + " resumed"); }
    void SuspendState() override { m_log.push_back(m_name + " suspended"); }
    // Counted and not logged, since an entry for each frame would get in the way of the exact log
    // comparisons.
    void UpdateState() override { ++updates; }
    void RenderState() override { m_log.push_back(m_name + " rendered"); }
    std::int32_t GetType() const override { return m_type; }
    // An idle tool gives way when asked; any other type just when forced. That lets one class play
    // both the tool and the windows that replace it.
    bool CanBeCancelled(bool force) override { return m_type == game::kStateTypeIdleTool || force; }
    // Returning false passes the press on to the map, and returning true keeps it. `takesPress`
    // chooses between the two.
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

// Hands out recording sub-states and remembers what was asked for, in order. The states belong to
// the town's sub-state machine once pushed, so the pointers in `states` and `last` may be followed
// just as long as the state is known to be there.
class FakeMakers : public game::ITownStateMakers {
public:
    explicit FakeMakers(std::vector<std::string>& log) : m_log(log) {}
    GameState* MakeDefaultTool() override { return Make("tool", game::kStateTypeIdleTool); }
    // The name carries the arguments: origin 25084 with category 1025 becomes "shop 25084 tab
    // 1025", and category 0 leaves the tab part out.
    GameState* MakeShop(int origin, int category) override {
        return Make(
            "shop " + std::to_string(origin) + (category != 0 ? " tab " + std::to_string(category) : ""), 0);
    }
    GameState* MakeEnterName(const std::string&) override { return Make("name", 0); }
    GameState* MakeInventory(int tab) override { return Make("inventory " + std::to_string(tab), 0); }
    GameState* MakeConnection(const std::string& friendId) override { return Make("connect " + friendId, 0); }
    // The single place where the fakes make a state, so `made`, `states` and `last` stay in step:
    // the name at an index of `made` belongs to the state at the same index of `states`.
    RecordingSubState* Make(const std::string& name, int type) {
        made.push_back(name);
        last = new RecordingSubState(name, m_log, type);
        states.push_back(last);
        return last;
    }
    std::vector<std::string> made;
    std::vector<RecordingSubState*> states;
    RecordingSubState* last = nullptr;

private:
    std::vector<std::string>& m_log;
};

// The host's flags as plain fields. The requests are answered from them and cleared in them, so a
// test can both raise a request and see that the town took it back.
class FakeTownHost : public game::ITownHost {
public:
    bool IsOpenShopRequested() const override { return openShop; }
    bool IsReturnToWorldRequested() const override { return returnToWorld; }
    void ClearReturnToWorld() override { returnToWorld = false; }
    bool IsMapInputActive() const override { return mapInputActive; }
    void SetMapInputActive(bool active) override { mapInputActive = active; }
    bool IsUpdateNoticePending() const override { return updateNotice; }
    void ClearUpdateNotice() override { updateNotice = false; }
    void SetLeftOwnTown(bool left) override { leftOwnTown = left; }
    void MarkIntroStoryFinished() override { introFinished = true; }
    void SaveGame() override { ++saves; }
    // Adds the steps up, so that time passed twice or skipped in a frame shows in the total.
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
    // The stub does not use the follow-up state, so it is deleted here instead of leaking. The
    // stored copy still has the old pointer, which a test must not follow.
    GameState* MakeLoadingState(const game::LoadingRequest& request) override {
        requests.push_back(request);
        delete request.followUp;
        return new LoadingStub();
    }
    std::vector<game::LoadingRequest> requests;
};

// Plain windows, but the player status counts its showings; the tutorial
// messages are recorded.
class RecordingWindows : public game::PlainTownWindowFactory {
public:
    // Each status window counts into the same field of the factory, so the number covers windows
    // made at different times.
    std::unique_ptr<game::IPlayerStatusWindow> MakePlayerStatus(game::Session&, bool) override {
        return std::make_unique<Status>(statusShows);
    }
    void ShowTutorial(int step, int pages) override { tutorials.emplace_back(step, pages); }
    std::vector<std::pair<int, int>> tutorials;
    int statusShows = 0;

private:
    // Marked as kept by its owner because it is a member of Status: it ends with that object, and
    // the window stack must not delete it.
    class CountingWindow : public game::CGui {
    public:
        explicit CountingWindow(int& shows) : CGui(18, false, false, false, 3), m_shows(shows) {
            SetOwnership(game::WindowOwnership::kOwner);
        }
        void Show() override {
            ++m_shows;
            CGui::Show();
        }

    private:
        int& m_shows;
    };
    class Status : public game::IPlayerStatusWindow {
    public:
        explicit Status(int& shows) : m_window(shows) {}
        game::CGui* GetWindow() override { return &m_window; }
        // A check inside a fake: in these tests the status window may be told just one thing, that
        // the player is in a town.
        void SetInTown(bool inTown) override { EXPECT_TRUE(inTown); }

    private:
        CountingWindow m_window;
    };
};

// Postmen as plain workers; the rest recorded.
class RecordingActors : public game::ITownActors {
public:
    // Writes to the log that the sub-states use, so the drawing of particles can be placed between
    // the drawing of the others.
    explicit RecordingActors(std::vector<std::string>& renderLog) : log(renderLog) {}
    // The kind is used as an index into `accept`, so 0 and 1 are the values it can take: 0 is the
    // postman of the gifts and 1 that of the daily reward. The request and its callback are
    // recorded even when no postman is handed out.
    game::CWorker* MakePostman(game::CGameMap& map, int kind, std::function<void()> onAccept) override {
        postmen.push_back(kind);
        accept[kind] = std::move(onAccept);
        return withPostmen ? new game::CWorker(map.GetIsoRenderer()) : nullptr;
    }
    void SpawnMinigameGivers(game::CGameMap&) override { ++giverSpawns; }
    void RespawnIslandItems(game::CGameMap&, int islandId) override { respawns.push_back(islandId); }
    void HideEffects() override { ++effectsHidden; }
    void UpdateScreenParticles(int) override {}
    void RenderScreenParticles(int layer) override { log.push_back("particles " + std::to_string(layer)); }
    std::vector<int> postmen;
    bool withPostmen = true;
    std::function<void()> accept[2];
    int giverSpawns = 0;
    std::vector<int> respawns;
    int effectsHidden = 0;
    std::vector<std::string>& log;
};

// Gifts and daily reward as flags. While a flag stays set, the town is to see the notice as still
// due.
class FakeProgress : public game::NoTownProgress {
public:
    bool HasNewGifts() const override { return newGifts; }
    void ClearNewGifts() override { newGifts = false; }
    bool IsDailyRewardAvailable() const override { return rewardWaiting; }
    // With `collects`, as the daily rewards do: showing the window collects the reward.
    void ShowDailyRewardWindow() override {
        // Without `collects` the reward goes on waiting after its window was shown, which is how a
        // test makes the postman come back.
        ++rewardWindows;
        if (collects) rewardWaiting = false;
    }
    bool collects = false;
    bool newGifts = false;
    bool rewardWaiting = false;
    int rewardWindows = 0;
};

// Each event is kept as three numbers in the order kind, object, value, so a whole list can be
// compared at once.
class RecordingQuestEvents : public game::IQuestEvents {
public:
    void NotifyEvent(int kind, int object, int value) override { events.push_back({kind, object, value}); }
    std::vector<std::vector<int>> events;
};

// A story script that finishes after `lengthMs` and logs its drawing.
class FakeScript : public game::IStoryScript {
public:
    // Counts down from the given length, and reaching zero or passing it ends the script. With 100
    // ms and steps of 17 ms, five updates leave 15 and the sixth leaves -2, so it ends on the
    // sixth.
    FakeScript(int lengthMs, std::vector<std::string>& log) : m_left(lengthMs), m_log(log) {}
    void Update(int elapsedMs) override {
        m_left -= elapsedMs;
        ++updates;
    }
    bool IsFinished() const override { return m_left <= 0; }
    void Render() override { m_log.push_back("script rendered"); }
    int updates = 0;

private:
    int m_left;
    std::vector<std::string>& m_log;
};

// Notes the script files and story windows asked for. The script it returns is null until the test
// sets one, so that has to happen before a town is pushed in intro mode.
class FakeFeatures : public game::PlainTownFeatures {
public:
    std::shared_ptr<game::IStoryScript> LoadStoryScript(const std::string& file) override {
        scripts.push_back(file);
        return script;
    }
    void ShowStoryWindow(int step) override { storyWindows.push_back(step); }
    std::vector<std::string> scripts;
    std::shared_ptr<game::IStoryScript> script;
    std::vector<int> storyWindows;
};

// A minigame that logs its pauses.
class LoggingMinigame : public game::MinigameGameState {
public:
    // The base class takes the host because it sets the map input flag there when it is made and
    // clears it when it goes.
    LoggingMinigame(game::ITownHost& host, std::vector<std::string>& log)
        : MinigameGameState(host), m_log(log) {}
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    // Writes the two flags as digits in the order paused, ask, so pausing with a question reads
    // "minigame paused 1 1".
    void SetPaused(bool paused, bool ask) override {
        m_log.push_back(std::string("minigame paused ") + (paused ? "1 " : "0 ") + (ask ? "1" : "0"));
    }

private:
    std::vector<std::string>& m_log;
};

// A window that logs when it is drawn.
class LoggingWindow : public game::CGui {
public:
    // Kept by its owner because the test holds it as a local variable. For the same reason the
    // test must take it off the window stack before it ends.
    explicit LoggingWindow(std::vector<std::string>& log) : CGui(3, false, false, false, 9), m_log(log) {
        SetOwnership(game::WindowOwnership::kOwner);
    }
    void RenderBackground() override { m_log.push_back("window rendered"); }

private:
    std::vector<std::string>& m_log;
};

}  // namespace

// Puts the demo town and a headless game behind a session made of the fakes above. A test calls
// LoadTown first, since PushTown uses the game made there and the town state needs a map to work
// on. What the town does is then read from the fakes.
class TownStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        // The pack prompts and launch tracking have tests of their own.
        WriteDemoTown();
        // The town loader asks for "defaultisomap" by name and finds it in this folder, where it
        // was just written.
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
    }
    void TearDown() override {
        // The states go before the map they work on. Both go while the fakes and the log, which
        // the states still write to as they are deleted, are alive.
        m_game.reset();
        m_map.reset();
        game::CElementFactory::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    // Turns the demo town's JSON from the test data into the record format that the game loads,
    // and saves it in the temporary directory.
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
        // An existing game is kept together with its session. A test that wants the fake features
        // from the start can therefore call UseFakeFeatures first, and this method does not put
        // the plain session back.
        if (m_game == nullptr) {
            m_game = std::make_unique<game::harness::HeadlessGame>();
            m_game->UseSession(m_session);
        }
        // The old map is destroyed before the new one is made, so the two never exist side by
        // side. A test that loads a second town must first pop the town state of the first.
        m_map.reset();
        // The kinds have to be known before LoadTown makes the elements. They are registered on
        // each load, and TearDown empties the factory again.
        game::RegisterTownElementKinds();
        m_map = std::make_unique<game::CGameMap>(m_game->Machine().GetSession(), 960.0f, 640.0f);
        m_map->SetTownFile("defaultisomap", true);
        // Island 1 of the given kind. The same 1 comes back in `respawns` when a minigame island
        // puts its items out.
        m_map->SetIsland(1, islandKind);
        m_map->LoadTown();
        return *m_map;
    }

    // A town state pushed as the loading state would: made, visit mode set,
    // pushed, started.
    GS_Shire& PushTown(int introMode = 0, int visitMode = 0) {
        // The state takes the session that the machine holds now, so UseFakeFeatures has to run
        // before this. The machine owns the state from the push on.
        auto* town = new GS_Shire(m_game->Machine().GetSession(), introMode);
        // Set before the push, because the push resumes the town, and which windows come up then
        // depends on the mode.
        if (visitMode != 0) town->SetVisitMode(visitMode);
        m_game->Machine().PushState(town);
        return *town;
    }

    // Accepts null, since a town does not make each kind of window in each mode: a window that
    // does not exist is not shown.
    bool Shown(const game::CGui* window) const {
        return window != nullptr && GUIStack::GetInstance()->Contains(window);
    }

    // The fake features answer the town state and its windows from now on.
    FakeFeatures& UseFakeFeatures() {
        if (m_game == nullptr) m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_featuresSession);
        return m_features;
    }

    kesto_test::TempDir m_data;
    kesto_test::UserFolderShell m_shell{m_data.Path() + "/"};
    FakeFeatures m_features;
    RecordingWindows m_windows;
    // Declared ahead of the actors, the game and the makers. Members are destroyed in reverse
    // order, so the log is still there while they go.
    std::vector<std::string> m_log;
    RecordingActors m_actors{m_log};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    game::harness::LateGameHost m_gameHost{m_game};
    std::unique_ptr<game::CGameMap> m_map;
    FakeMakers m_makers{m_log};
    FakeTownHost m_host;
    game::harness::TownPlayerStandIn m_player;
    FakeProgress m_progress;
    RecordingQuestEvents m_questEvents;
    FakeLoadingFactory m_loading;
    game::NoTownSessionHooks m_sessionHooks;
    // What the states and windows answer through; the second has the fake features.
    game::Session m_session{.buyStateMaker = game::OwnBuyStateMaker(),
                            .gameHost = m_gameHost,
                            .loadingStateFactory = m_loading,
                            .placementWindowFactory = game::PlainPlacementWindows(),
                            .questEvents = m_questEvents,
                            .shopWindowFactory = game::PlainShopWindows(),
                            .townActors = m_actors,
                            .townGroundMaker = game::TownGroundMaps(),
                            .townHost = m_host,
                            .townStateMakers = m_makers,
                            .townSessionHooks = m_sessionHooks,
                            .townPlayer = m_player,
                            .townProgress = m_progress,
                            .townWindowFactory = m_windows};
    // Differs from m_session in the features alone. The other fakes are the same objects, so a
    // test reads m_host, m_loading and the rest no matter which session is in use.
    game::Session m_featuresSession{.buyStateMaker = game::OwnBuyStateMaker(),
                                    .gameHost = m_gameHost,
                                    .loadingStateFactory = m_loading,
                                    .placementWindowFactory = game::PlainPlacementWindows(),
                                    .questEvents = m_questEvents,
                                    .shopWindowFactory = game::PlainShopWindows(),
                                    .townActors = m_actors,
                                    .townFeatures = m_features,
                                    .townGroundMaker = game::TownGroundMaps(),
                                    .townHost = m_host,
                                    .townStateMakers = m_makers,
                                    .townSessionHooks = m_sessionHooks,
                                    .townPlayer = m_player,
                                    .townProgress = m_progress,
                                    .townWindowFactory = m_windows};
};

TEST_F(TownStateTest, RunsTheDemoTownWithItsWindowsAndIdleTool) {
    game::CGameMap& map = LoadTown();
    ASSERT_FALSE(map.GetElements().empty()) << "the demo town has elements";
    GS_Shire& town = PushTown();

    ASSERT_NE(map.GetTownInput(), nullptr) << "the town state listens to the map";
    // The mode is kept in the town state and not in the map, so this also shows that the two are
    // connected.
    EXPECT_EQ(map.GetVisitMode(), 0) << "the map asks the state: the own town";
    // The background receiver gets the touches that no window takes, which is how the town hears
    // of them.
    EXPECT_EQ(GUIStack::GetInstance()->GetBackgroundReceiver(), static_cast<game::TouchReceiver*>(&town));
    EXPECT_TRUE(Shown(town.GetPlayerStatusWindow()));
    EXPECT_TRUE(Shown(town.GetHudWindow()));
    EXPECT_TRUE(Shown(town.GetShortcutWindow()));
    EXPECT_FALSE(Shown(town.GetFriendTownWindow()));
    EXPECT_FALSE(Shown(town.GetOptionsWindow()));
    // Compared as a whole list, so a second tool or an unexpected window at the start would fail
    // here.
    ASSERT_EQ(m_makers.made, std::vector<std::string>{"tool"});
    EXPECT_EQ(town.GetCurrentSubState(), m_makers.last);

    for (int i = 0; i < 10; ++i) m_game->Frame();
    // Equal to the number of frames: the tool is updated once a frame, not skipped and not run
    // twice.
    EXPECT_EQ(m_makers.last->updates, 10) << "the idle tool runs under the town";
    EXPECT_EQ(m_host.clockMs, 10 * game::harness::HeadlessGame::kStepMillis);
    EXPECT_EQ(m_makers.made.size(), 1u) << "no second idle tool while one runs";
}

TEST_F(TownStateTest, TouchesGoToTheSubStateThenToTheMap) {
    game::CGameMap& map = LoadTown();
    GS_Shire& town = PushTown();
    RecordingSubState* tool = m_makers.last;
    ASSERT_NE(tool, nullptr);
    const Position where(480.0f, 320.0f);

    // First the case in which the sub-state keeps the press: the town names itself as receiver,
    // and the map must not count a touch.
    tool->takesPress = true;
    EXPECT_EQ(town.OnTouchPress(0, where), static_cast<game::TouchReceiver*>(&town));
    EXPECT_EQ(map.GetActiveTouches(), 0) << "a press the sub-state took never reaches the map";

    tool->takesPress = false;
    m_log.clear();
    // Now the press falls through to the map, which becomes the receiver. Its later release
    // therefore goes straight to the map and not through the town.
    EXPECT_EQ(town.OnTouchPress(0, where), static_cast<game::TouchReceiver*>(&map));
    EXPECT_EQ(map.GetActiveTouches(), 1);
    map.OnTouchRelease(0, where);
    // The click comes back to the tool by way of the map, which first has to find that there is no
    // element under the point.
    EXPECT_EQ(m_log, (std::vector<std::string>{"tool press", "tool map click"}))
        << "the map reports the click on empty ground back to the sub-state";

    // The whole way: the window stack hands the press to the town, the map
    // takes it and its release becomes a map click for the tool.
    m_log.clear();
    // The tap spans two frames, as the log shows: the press comes before the first draw, and the
    // click, made from the release, before the second.
    m_game->Tap(1, where.x, where.y);
    m_game->Frame();
    m_game->Frame();
    EXPECT_EQ(m_log, (std::vector<std::string>{"tool press", "tool rendered", "particles 0", "tool map click",
                                               "tool rendered", "particles 0"}));
}

TEST_F(TownStateTest, IntroModeHasNoWindowsDrawsTheScriptLastAndLoadsTheOwnTown) {
    LoadTown();
    // Has to come before PushTown, because the intro script is asked for through the session given
    // to the town.
    FakeFeatures& features = UseFakeFeatures();
    auto script = std::make_shared<FakeScript>(100, m_log);
    features.script = script;
    // A window of the test's own, so that the drawing order has a window to compare the script
    // with.
    LoggingWindow window(m_log);
    GUIStack::GetInstance()->AddGui(&window);
    GS_Shire& town = PushTown(1);

    EXPECT_EQ(features.scripts, std::vector<std::string>{"introscript.xml"});
    EXPECT_EQ(town.GetPlayerStatusWindow(), nullptr);
    EXPECT_EQ(town.GetHudWindow(), nullptr);
    EXPECT_EQ(town.GetShortcutWindow(), nullptr);
    EXPECT_EQ(GUIStack::GetInstance()->GetWindows().size(), 1u) << "only the test's window";
    EXPECT_TRUE(m_makers.made.empty()) << "no sub-state in the intro";
    // Null means that nobody takes the press: neither the map nor a sub-state can be touched
    // during the intro.
    EXPECT_EQ(town.OnTouchPress(0, Position(480.0f, 320.0f)), nullptr);

    // Drops what was logged while the town was set up, so the list below is exactly one draw.
    m_log.clear();
    m_game->Render();
    EXPECT_EQ(m_log, (std::vector<std::string>{"window rendered", "particles 0", "script rendered"}));

    while (m_loading.requests.empty() && script->updates < 20) m_game->Update();
    // The loop before this line stops at the first request or after 20 script updates, so a town
    // that never departs fails here and does not hang.
    ASSERT_EQ(m_loading.requests.size(), 1u);
    const game::LoadingRequest& request = m_loading.requests[0];
    EXPECT_EQ(request.mapName, "gamemap1");
    EXPECT_EQ(request.mode, 1);
    EXPECT_FALSE(request.resetMarketAndWorld);
    EXPECT_TRUE(request.stopSounds);
    EXPECT_TRUE(request.stopMusic);
    EXPECT_TRUE(m_host.introFinished);
    // 5 × 17 = 85 ms is not enough and 6 × 17 = 102 ms is. The departure comes in the update that
    // ends the script, since no seventh update was made.
    EXPECT_EQ(script->updates, 6) << "100 ms of 17 ms steps";
    // Compares addresses and does not look into the town.
    EXPECT_NE(m_game->Machine().GetCurrentState(), &town) << "the loading state is current";
    // The window is a local variable, so the stack must let go of it before the function returns.
    GUIStack::GetInstance()->RemoveGui(&window);
}

TEST_F(TownStateTest, ThePlainIntroScriptFinishesAtOnce) {
    // Stays with m_session, which names no features, so the script comes from the session's
    // default. One update is enough to end it and ask for the own town.
    LoadTown();
    PushTown(1);
    m_game->Update();
    ASSERT_EQ(m_loading.requests.size(), 1u);
    EXPECT_EQ(m_loading.requests[0].mapName, "gamemap1");
    EXPECT_TRUE(m_host.introFinished);
}

TEST_F(TownStateTest, TutorialMessageFollowsTheStep) {
    // One tutorial step with the messages and story windows it must bring, and the step that must
    // stand afterwards.
    struct Case {
        int step;
        std::vector<std::pair<int, int>> tutorials;  // step, pages
        std::vector<int> storyWindows;
        int stepAfter;
    };
    // Steps 0, 1, 3, 6, 7 and 8 bring a message, step 0 with 8 pages and step 7 with 1. Step 11
    // shows nothing and moves on to 12; the other steps stay as they are. Of the negative ones, -5
    // and -3 open a story window and -2 and -6 do nothing.
    const Case cases[] = {
        {0, {{0, 8}}, {}, 0}, {1, {{1, 0}}, {}, 1}, {2, {}, {}, 2},       {3, {{3, 0}}, {}, 3},
        {6, {{6, 0}}, {}, 6}, {7, {{7, 1}}, {}, 7}, {8, {{8, 0}}, {}, 8}, {9, {}, {}, 9},
        {10, {}, {}, 10},     {11, {}, {}, 12},     {12, {}, {}, 12},     {-5, {}, {-5}, -5},
        {-3, {}, {-3}, -3},   {-2, {}, {}, -2},     {-6, {}, {}, -6},
    };
    // Called before LoadTown, which then keeps the session with the fake features for both
    // islands.
    FakeFeatures& features = UseFakeFeatures();
    for (int islandKind : {3, 1}) {
        LoadTown(islandKind);
        for (const Case& c : cases) {
            SCOPED_TRACE("step " + std::to_string(c.step) + " island kind " + std::to_string(islandKind));
            m_windows.tutorials.clear();
            features.storyWindows.clear();
            m_player.tutorialStep = c.step;
            // Called directly, with no town state pushed: what it needs comes from the session and
            // the loaded map.
            game::ShowTutorialForCurrentLevel(m_game->Machine().GetSession());
            if (islandKind == 1) {
                EXPECT_TRUE(m_windows.tutorials.empty()) << "nothing on a minigame island";
                EXPECT_TRUE(features.storyWindows.empty());
                // Nothing at all happens here, so step 11 stays 11 on a minigame island, while it
                // becomes 12 on the other.
                EXPECT_EQ(m_player.tutorialStep, c.step);
                continue;
            }
            EXPECT_EQ(m_windows.tutorials, c.tutorials);
            EXPECT_EQ(features.storyWindows, c.storyWindows);
            EXPECT_EQ(m_player.tutorialStep, c.stepAfter);
        }
    }
}

TEST_F(TownStateTest, NamePromptComesOncePerResumeAtStepNine) {
    LoadTown();
    m_player.tutorialStep = 9;
    GS_Shire& town = PushTown();
    // Counts the name prompts among everything made so far. The list is not cleared in between, so
    // the expected number grows from 1 to 2.
    auto count = [this]() { return std::count(m_makers.made.begin(), m_makers.made.end(), "name"); };
    for (int i = 0; i < 5; ++i) m_game->Frame();
    // One prompt in five frames: it uses up the resume flag, and the later frames find it down.
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(town.IsJustResumed());
    EXPECT_EQ(town.GetPushFlag(), 1);

    // Covered by another screen and back: one more prompt.
    m_game->Machine().PushState(new LoadingStub());
    m_game->Machine().PopState(false);
    EXPECT_TRUE(town.IsJustResumed());
    for (int i = 0; i < 5; ++i) m_game->Frame();
    EXPECT_EQ(count(), 2);

    // At another step the resume flag stays.
    m_player.tutorialStep = 12;
    m_game->Machine().PushState(new LoadingStub());
    m_game->Machine().PopState(false);
    for (int i = 0; i < 3; ++i) m_game->Frame();
    EXPECT_EQ(count(), 2);
    // The prompt is what takes the flag down here. With none to show, the flag is still up after
    // three frames.
    EXPECT_TRUE(town.IsJustResumed());
}

TEST_F(TownStateTest, DepartureWaitsOutAQuestCongratulation) {
    for (bool congratsOnTop : {true, false}) {
        SCOPED_TRACE(congratsOnTop ? "congratulation current" : "congratulation under a popup");
        LoadTown();
        // The fakes outlive the rounds, so the requests and the flag of the first would otherwise
        // be taken for those of the second.
        m_loading.requests.clear();
        m_host.leftOwnTown = false;
        GS_Shire& town = PushTown();
        // The congratulation replaces the idle tool, as quest windows do.
        auto* congrats = new RecordingSubState("congrats", m_log, game::kStateTypeQuestCongrats);
        town.PushSubState(congrats, true, 0, false);
        // Lets the idle tool go, so the congratulation is alone before the popup is put over it.
        m_game->Update();
        RecordingSubState* popup = nullptr;
        if (!congratsOnTop) {
            // Of type 0, so it does not hold up a departure by itself. What is tested is that the
            // town looks below the top sub-state.
            popup = new RecordingSubState("popup", m_log);
            town.PushSubState(popup, false, 0, true);
        }
        m_game->Frame();

        town.PushLoadingState();
        // The departure is remembered and not refused. The town tries again in its updates, so
        // nobody has to ask a second time.
        EXPECT_TRUE(town.IsLeavePending());
        for (int i = 0; i < 3; ++i) m_game->Frame();
        EXPECT_TRUE(m_loading.requests.empty()) << "no departure while the congratulation shows";

        if (popup != nullptr) {
            popup->PopState(true);
            for (int i = 0; i < 3; ++i) m_game->Frame();
            // With the popup gone the congratulation is on top again, which brings the second
            // round to the situation of the first.
            EXPECT_TRUE(m_loading.requests.empty()) << "the congratulation still shows";
        }
        congrats->PopState(true);
        // Two updates are needed: a departure is held as long as the congratulation is there, and
        // it leaves during the first.
        m_game->Update();  // the congratulation leaves
        m_game->Update();  // only the idle tool is left: the departure goes
        ASSERT_EQ(m_loading.requests.size(), 1u);
        EXPECT_EQ(m_loading.requests[0].mapName, "world");
        EXPECT_EQ(m_loading.requests[0].mode, 2);
        EXPECT_FALSE(m_loading.requests[0].stopSounds);
        EXPECT_TRUE(m_loading.requests[0].stopMusic);
        EXPECT_TRUE(m_host.leftOwnTown);
        EXPECT_FALSE(town.IsLeavePending());
        EXPECT_FALSE(Shown(town.GetPlayerStatusWindow())) << "the covered town keeps its windows off";
        // The town has to go before the next round's LoadTown destroys the map under it.
        m_game->Machine().PopAllStates();
    }
}

TEST_F(TownStateTest, ShopRequestOpensTheShopAndHoldsTheReturnToTheWorld) {
    LoadTown();
    // Both requests are raised before the town is pushed, so its first resume already finds them.
    m_host.openShop = true;
    m_host.returnToWorld = true;
    GS_Shire& town = PushTown();
    ASSERT_FALSE(m_makers.made.empty());
    EXPECT_EQ(m_makers.made[0], "shop 25084 tab 1025") << "opened on the resume, on the rubies";
    m_game->Update();
    EXPECT_EQ(town.GetCurrentSubState(), m_makers.states[0]) << "the shop runs over the idle tool";
    // The return to the world is still asked for and stays waiting, because the shop request
    // stands.
    m_game->Update();
    EXPECT_TRUE(m_loading.requests.empty()) << "the shop is open";
    // The host's flag is still up after two updates. The town must not open a new shop in each
    // update because of that.
    EXPECT_EQ(std::count(m_makers.made.begin(), m_makers.made.end(), "shop 25084 tab 1025"), 1)
        << "one shop for the standing request";

    // The shop clears its request; a level-up window still holds the return.
    m_host.openShop = false;
    // Found by its layout, so a plain window with the level-up layout will do. It is a local
    // variable and is therefore kept by its owner.
    game::CGui levelUp(GS_Shire::kLevelUpLayout, false, false, false, 4);
    levelUp.SetOwnership(game::WindowOwnership::kOwner);
    GUIStack::GetInstance()->AddGui(&levelUp);
    m_game->Update();
    EXPECT_TRUE(m_loading.requests.empty());
    GUIStack::GetInstance()->RemoveGui(&levelUp);
    // With the shop request cleared and the level-up window gone, nothing holds the return any
    // more, and the next update departs.
    m_game->Update();
    ASSERT_EQ(m_loading.requests.size(), 1u);
    EXPECT_EQ(m_loading.requests[0].mapName, "world");
    // Cleared by the departure, so coming back to the town does not send the player straight out
    // again.
    EXPECT_FALSE(m_host.returnToWorld);
}

TEST_F(TownStateTest, ShortcutButtonLeavesWhileTheMenuIsOpen) {
    game::CGameMap& map = LoadTown();
    GS_Shire& town = PushTown();
    ASSERT_TRUE(Shown(town.GetShortcutWindow()));
    // Set on the HUD without a touch. The town notices in its update, so the button goes one step
    // later and not in this call.
    town.GetHud()->SetMenuOpen(true);
    m_game->Update();
    EXPECT_FALSE(Shown(town.GetShortcutWindow()));
    // A second update with the menu open, to see that the button is not put back and taken off in
    // turns.
    m_game->Update();
    EXPECT_FALSE(Shown(town.GetShortcutWindow()));

    // A press on the map closes the menu; the button is back on the next update.
    ASSERT_NE(town.OnTouchPress(0, Position(480.0f, 320.0f)), nullptr);
    // Ends the touch without a click. The menu was closed by the press itself, as the next check
    // shows before any update.
    map.OnTouchCancel(0);
    EXPECT_FALSE(town.GetHud()->IsMenuOpen());
    m_game->Update();
    EXPECT_TRUE(Shown(town.GetShortcutWindow()));
}

TEST_F(TownStateTest, PostmenComeOncePerNotice) {
    game::CGameMap& map = LoadTown();
    PushTown();
    // The demo town may have workers of its own, so postmen are counted as a difference to this
    // number.
    const std::size_t workers = map.GetWorkers().size();
    m_progress.newGifts = true;
    m_progress.rewardWaiting = true;
    // Both notices stay up through five updates, yet each brings one postman: one already there
    // keeps a second from coming.
    for (int i = 0; i < 5; ++i) m_game->Update();
    EXPECT_EQ(m_actors.postmen, (std::vector<int>{0, 1}));
    EXPECT_EQ(map.GetWorkers().size(), workers + 2);

    // The callback handed over with postman 0, called as if the player had accepted. It clears the
    // notice, opens the inventory on tab 5 and takes that postman off the map.
    m_actors.accept[0]();
    EXPECT_FALSE(m_progress.newGifts) << "accepting clears the gift notice";
    EXPECT_EQ(m_makers.made.back(), "inventory 5");
    EXPECT_EQ(map.GetWorkers().size(), workers + 1);
    for (int i = 0; i < 3; ++i) m_game->Update();
    EXPECT_EQ(m_actors.postmen, (std::vector<int>{0, 1})) << "no gifts, no postman";

    // The notice had been cleared, so this counts as a new one; the postman of the reward is still
    // waiting and is not made again.
    m_progress.newGifts = true;
    m_game->Update();
    EXPECT_EQ(m_actors.postmen, (std::vector<int>{0, 1, 0})) << "a new gift brings a new postman";

    // `collects` is off here, so the reward is still due after its window was shown, and the next
    // update sends a new postman.
    m_actors.accept[1]();
    EXPECT_EQ(m_progress.rewardWindows, 1);
    m_game->Update();
    EXPECT_EQ(m_actors.postmen, (std::vector<int>{0, 1, 0, 1})) << "a waiting reward brings it back";

    // During the tutorial and in other towns no postman comes.
    m_actors.postmen.clear();
    // The old town must leave the machine before LoadTown replaces its map.
    m_game->Machine().PopAllStates();
    LoadTown();
    // Gifts and reward are both still due at this point, so it is the tutorial step that keeps the
    // postmen away.
    m_player.tutorialStep = 5;
    PushTown();
    for (int i = 0; i < 3; ++i) m_game->Update();
    // Back to a step past the tutorial, so that in the friend's town the visit mode is the one
    // thing left that can keep them away.
    m_player.tutorialStep = 12;
    m_game->Machine().PopAllStates();
    PushTown(0, 1);
    for (int i = 0; i < 3; ++i) m_game->Update();
    EXPECT_TRUE(m_actors.postmen.empty());
}

TEST_F(TownStateTest, WithoutAPostmanTheTownHandsTheDueRewardOutItself) {
    game::CGameMap& map = LoadTown();
    PushTown();
    // MakePostman now returns null. The town then has to show the reward window itself, or a
    // player without postmen would never get the reward.
    m_actors.withPostmen = false;
    // Showing the window clears the reward, as the real one does. Without this the reward would
    // stay due, and the count below could not show that it is given once.
    m_progress.collects = true;
    const std::size_t workers = map.GetWorkers().size();
    m_progress.newGifts = true;
    m_progress.rewardWaiting = true;
    for (int i = 0; i < 3; ++i) m_game->Update();
    EXPECT_EQ(m_progress.rewardWindows, 1) << "once, when due";
    // The two notices differ here: the reward is given without a postman, while the gift is kept
    // for one.
    EXPECT_TRUE(m_progress.newGifts) << "a gift waits for its postman";
    EXPECT_EQ(map.GetWorkers().size(), workers);
    // A reward that falls due again is handed out again, so the town does not hold on to having
    // given the first.
    m_progress.rewardWaiting = true;
    m_game->Update();
    EXPECT_EQ(m_progress.rewardWindows, 2) << "the next day's reward";
}

TEST_F(TownStateTest, MinigameIslandPausesOnEverySubStateAndAsksToResume) {
    game::CGameMap& map = LoadTown(GS_Shire::kMinigameIslandKind);
    GS_Shire& town = PushTown();
    game::CGui* panel = town.GetMinigamePanelWindow();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Shown(panel));
    EXPECT_FALSE(Shown(town.GetHudWindow())) << "the panel stands in for the HUD";
    // The island number given in LoadTown, once: the items are put out one time when the town
    // starts.
    EXPECT_EQ(m_actors.respawns, std::vector<int>{1});
    EXPECT_FALSE(map.IsPaused());

    // A plain sub-state of type 0 is enough; it needs no special type for the minigame to stop.
    town.PushSubState(new RecordingSubState("popup", m_log), true, 0, false);
    EXPECT_TRUE(map.IsPaused()) << "every sub-state pauses the minigame";
    EXPECT_TRUE(town.IsMinigamePaused());

    // With the first flag false the minigame simply goes on. With it true the minigame is paused,
    // and the second flag asks for the question that lets the player resume.
    town.AskResumeMinigame(false, false);
    EXPECT_FALSE(map.IsPaused());
    town.AskResumeMinigame(true, true);
    EXPECT_TRUE(map.IsPaused());
    auto* popup =
        dynamic_cast<game::CPopupGui*>(GUIStack::GetInstance()->FindGuiByLayout(game::CPopupGui::kLayout));
    ASSERT_NE(popup, nullptr) << "the resume question is shown";
    // The question has a single button, and pressing its zone is what lifts the pause.
    popup->OnButtonClicked(game::CPopupGui::kSingleZone);
    EXPECT_FALSE(map.IsPaused()) << "its button resumes the minigame";

    // Covered and back: the same panel, once on the stack.
    m_game->Machine().PushState(new LoadingStub());
    m_game->Machine().PopState(false);
    // The panel is kept over a suspend and a resume and is not made anew, so pointers to it stay
    // good. The count makes sure that the resume does not add it a second time.
    EXPECT_EQ(town.GetMinigamePanelWindow(), panel);
    EXPECT_EQ(std::count(GUIStack::GetInstance()->GetWindows().begin(),
                         GUIStack::GetInstance()->GetWindows().end(), panel),
              1);
}

TEST_F(TownStateTest, AWonExplorationAsksNoResumeAndItsPopupGoesHome) {
    game::CGameMap& map = LoadTown(GS_Shire::kMinigameIslandKind);
    GS_Shire& town = PushTown();
    EXPECT_FALSE(town.IsExplorationWon());
    // The map's listener is the town, seen through the interface that the map's elements use.
    game::ITownInput* input = map.GetTownInput();
    ASSERT_NE(input, nullptr);
    input->SetExplorationWon();
    EXPECT_TRUE(town.IsExplorationWon());
    // The same call as in the test before, where it brought the question. Now it pauses and asks
    // nothing.
    town.AskResumeMinigame(true, true);
    EXPECT_TRUE(map.IsPaused());
    EXPECT_EQ(GUIStack::GetInstance()->FindGuiByLayout(game::CPopupGui::kLayout), nullptr)
        << "no resume question after a won exploration";

    input->PushHomePopup("You won", 789);
    game::GS_PopupState* popup = nullptr;
    for (const auto& state : town.GetSubStates().GetStates()) {
        if (auto* found = dynamic_cast<game::GS_PopupState*>(state.get())) popup = found;
    }
    ASSERT_NE(popup, nullptr) << "the popup state joins the town's sub-states";
    // Answered on the state itself, with no update in between, so the departure has to come from
    // OnOk directly.
    popup->OnOk();
    ASSERT_EQ(m_loading.requests.size(), 1u);
    // Sets this apart from an ordinary departure, which asks for the map "world".
    EXPECT_NE(m_loading.requests[0].mapName, "world") << "its OK loads the own town";
}

TEST_F(TownStateTest, AWalkersQuestionIsAPopupStateWithTwoAnswers) {
    game::CGameMap& map = LoadTown();
    GS_Shire& town = PushTown();
    m_game->Update();
    game::ITownInput* input = map.GetTownInput();
    ASSERT_NE(input, nullptr);
    std::vector<std::string> answers;
    // Asks afresh for each answer. Both callbacks write to one list, which shows at the end how
    // often each was called and in which order.
    const auto ask = [&] {
        return input->PushQuestion(
            "Post", "Gifts?", "Yes", "Later", [&] { answers.push_back("yes"); },
            [&] { answers.push_back("later"); });
    };
    // Looks the popup state up again each time, since the one from the round before is deleted
    // once answered.
    const auto popupState = [&]() -> game::GS_PopupState* {
        game::GS_PopupState* popup = nullptr;
        for (const auto& state : town.GetSubStates().GetStates()) {
            if (auto* found = dynamic_cast<game::GS_PopupState*>(state.get())) popup = found;
        }
        return popup;
    };
    // The yes button (the first), the later button (the second), the corner
    // zone and the back key: only the yes button says yes.
    using game::harness::PopupAnswer;
    for (const PopupAnswer answer : {PopupAnswer::kFirstButton, PopupAnswer::kSecondButton,
                                     PopupAnswer::kCorner, PopupAnswer::kBackKey}) {
        SCOPED_TRACE(static_cast<int>(answer));
        ASSERT_TRUE(ask());
        game::GS_PopupState* popup = popupState();
        ASSERT_NE(popup, nullptr);
        // The state shows its window during an update, so there is no open popup to ask for before
        // this.
        m_game->Update();
        game::CPopupGui* window = popup->GetOpenPopup();
        ASSERT_NE(window, nullptr) << "the question shows";
        EXPECT_EQ(window->GetType(), game::CPopupGui::kQuestion);
        // A popup has no separate title here: the title becomes the first line of the text.
        EXPECT_EQ(window->GetText(), "Post\nGifts?") << "the title heads the text";
        EXPECT_EQ(window->GetFirstCaption(), "Yes");
        EXPECT_EQ(window->GetSecondCaption(), "Later");
        game::harness::Answer(*window, answer);
        // The answer only marks the question as done; the state leaves the sub-states in the
        // update that follows.
        m_game->Update();
        EXPECT_EQ(popupState(), nullptr) << "an answer ends the question";
    }
    // One entry for each round. An answer that called both callbacks, or one of them twice, would
    // make the list longer than four.
    EXPECT_EQ(answers, (std::vector<std::string>{"yes", "later", "later", "later"}));
}

TEST_F(TownStateTest, VisitModeOutsideTheKnownOnesReadsZero) {
    LoadTown();
    // Pairs of what is set and what is read. Modes 0, 1 and 2 come back unchanged; 3, -1 and 1000
    // lie outside and read as 0, the own town.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}, {1000, 0}};
    for (const auto& [stored, read] : cases) {
        // Made on the stack and never pushed, and yet the map answers with its mode. The tie
        // between the two therefore does not depend on the push.
        GS_Shire town(game::NullSession(), 0);
        town.SetVisitMode(stored);
        EXPECT_EQ(town.GetVisitMode(), read) << "stored " << stored;
        EXPECT_EQ(m_map->GetVisitMode(), read) << "the map asks the state";
    }
}

TEST_F(TownStateTest, SampleTownShowsTheFriendTownWindowAndSendsItsVisitOnce) {
    LoadTown();
    GS_Shire& town = PushTown(0, 2);
    ASSERT_NE(town.GetFriendTownWindow(), nullptr);
    EXPECT_TRUE(Shown(town.GetFriendTownWindow()));
    // Friend's and sample towns share one window slot and differ in the layout, so the layout is
    // what tells them apart.
    EXPECT_EQ(town.GetFriendTownWindow()->GetLayoutIndex(), game::TownWindowLayouts::kSampleTown);
    EXPECT_FALSE(Shown(town.GetPlayerStatusWindow()));
    EXPECT_FALSE(Shown(town.GetHudWindow()));
    for (int i = 0; i < 3; ++i) m_game->Update();
    // Three updates and one event, so the visit is reported once for the town and not in each
    // update.
    EXPECT_EQ(m_questEvents.events, (std::vector<std::vector<int>>{{15, -1, 1}}));
}

TEST_F(TownStateTest, AResumeThatOnlyPrecedesRemovalDoesNoMapWork) {
    game::CGameMap& map = LoadTown();
    GS_Shire& town = PushTown();
    EXPECT_EQ(m_actors.giverSpawns, 1);
    // The music plan is made during updates. It must be other than zero before it can show whether
    // a later resume changed it.
    m_game->Update();
    m_game->Update();
    const std::int64_t nextMusic = map.GetNextMusicTime();
    ASSERT_NE(nextMusic, 0) << "the music step planned its next track";
    // Starting numbers for the checks below. The counters go on from the setup, so it is the
    // difference that matters.
    const int shows = m_windows.statusShows;
    // A loading state on top; the town is covered.
    m_game->Machine().PushState(new LoadingStub());
    ASSERT_FALSE(Shown(town.GetPlayerStatusWindow()));
    const std::size_t made = m_makers.made.size();
    m_windows.tutorials.clear();
    // Step 0 brings a message with 8 pages on a normal resume, so an unwanted one could not pass
    // unnoticed.
    m_player.tutorialStep = 0;

    // The loading state removes the states under it: the town is resumed
    // and suspended on its way out, and shows nothing of itself meanwhile.
    m_game->Machine().PopAllPrevStates();
    EXPECT_EQ(m_game->Machine().GetStateCount(), 1u);
    EXPECT_EQ(m_actors.giverSpawns, 1) << "no giver spawn";
    EXPECT_EQ(m_makers.made.size(), made) << "no new idle tool";
    EXPECT_TRUE(m_windows.tutorials.empty()) << "no tutorial message over the loading screen";
    EXPECT_EQ(m_windows.statusShows, shows) << "no window put back";
    EXPECT_EQ(map.GetNextMusicTime(), nextMusic) << "the map was not resumed";
    // The town took itself off as listener while it went. Otherwise the map would keep the address
    // of a deleted state.
    EXPECT_EQ(map.GetTownInput(), nullptr) << "the map is left without a listener";
}

TEST_F(TownStateTest, AMinigameStateHoldsTheMinigameFlagAndPausesWithTheGame) {
    LoadTown();
    GS_Shire& town = PushTown();
    auto* minigame = new LoggingMinigame(m_session.townHost, m_log);
    // Already set before the minigame is pushed: the constructor does it.
    EXPECT_TRUE(m_session.townHost.IsMapInputActive()) << "set from its making";
    EXPECT_EQ(minigame->GetType(), game::kStateTypeMinigame);
    EXPECT_FALSE(minigame->HandleTouchPress(1, {10.0f, 10.0f})) << "map touches are not its";
    EXPECT_FALSE(minigame->CanBeCancelled(false));
    town.PushSubState(minigame, true, 0, false);
    // The minigame takes the idle tool's place in this update. Before it, the tool may still be
    // among the sub-states.
    m_game->Update();  // the idle tool it replaces goes

    // The services reach the town through the game, as the map code does, and not through the
    // pointer the test holds.
    game::TownMapServices services(*m_game);
    EXPECT_EQ(services.GetTownSubStateType(), game::kStateTypeMinigame);
    m_log.clear();
    services.SetTownSubStateFlags(true, true);
    EXPECT_EQ(m_log, std::vector<std::string>{"minigame paused 1 1"});

    // Not a count: the last one made or gone decides.
    { LoggingMinigame other(m_session.townHost, m_log); }
    EXPECT_FALSE(m_session.townHost.IsMapInputActive());
    // Raised again by hand, since the flag is already down and the next check would otherwise
    // prove nothing.
    m_host.mapInputActive = true;
    town.GetSubStates().PopState(false);
    EXPECT_FALSE(m_session.townHost.IsMapInputActive()) << "cleared when it goes";

    // The top is no minigame: nothing to pause.
    town.PushSubState(new RecordingSubState("popup", m_log), true, 0, false);
    m_log.clear();
    services.SetTownSubStateFlags(true, true);
    // The call looks at the current sub-state alone and does nothing when that is no minigame.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(TownStateTest, TheMinigamePanelsMenuIsTheExplorationMenuAndItsExitGoesHome) {
    game::CGameMap& map = LoadTown(GS_Shire::kMinigameIslandKind);
    GS_Shire& town = PushTown();
    GUIStack& stack = *GUIStack::GetInstance();
    // The menu must not be there from the start, or finding it below would not show that the
    // sub-state opened it.
    EXPECT_EQ(stack.FindGuiByLayout(game::GetMinigameMenuLayout().layout), nullptr);
    // A sub-state over the minigame opens the menu, which pauses it.
    town.PushSubState(new RecordingSubState("popup", m_log), true, 0, false);
    auto* menu =
        dynamic_cast<game::CMinigameMenuGui*>(stack.FindGuiByLayout(game::GetMinigameMenuLayout().layout));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(map.IsPaused());

    menu->OnButtonClicked(game::GetMinigameMenuLayout().optionsButton);
    EXPECT_TRUE(Shown(town.GetOptionsWindow())) << "the town's options window";
    // The options window is taken off again, so it does not stand in the way of the question that
    // the exit button opens.
    stack.RemoveGui(town.GetOptionsWindow());

    menu->OnButtonClicked(game::GetMinigameMenuLayout().exitButton);
    auto* question = dynamic_cast<game::CPopupGui*>(stack.FindGuiByLayout(game::CPopupGui::kLayout));
    ASSERT_NE(question, nullptr);
    // The exit button only asks. Nothing may be loaded until the player has answered.
    EXPECT_TRUE(m_loading.requests.empty());
    // In this question the second button is the yes, and the request follows at once, with no
    // update needed.
    question->OnButtonClicked(game::CPopupGui::kSecondZone);
    ASSERT_EQ(m_loading.requests.size(), 1u) << "yes loads the home town";
    EXPECT_NE(m_loading.requests[0].mapName, "world");
}
