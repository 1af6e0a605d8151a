// The loading state on the headless game, with fake maps, loadables and game
// answers: its step table over the update steps, the hold, memory warnings,
// reload requests, the map state it pushes and stays under, and a loadable
// that never loads.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/core/framework/Loadable.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/ProgressBar.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_Loading.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LoadingMaps.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::GameState;
using game::GS_Loading;
using game::LoadingRequest;
using game::NamedLoadable;
using game::harness::HeadlessGame;

// What the fakes saw, in order, with the update step it happened in.
struct Journal {
    std::vector<std::string> events;
    std::vector<int> updates;
    // The fixture's Update raises this before it steps the game, so the first update is number 1.
    // Events from outside an update, such as those a push brings, carry the number of the last
    // one.
    int update = 0;
    void Add(const std::string& event) {
        events.push_back(event);
        updates.push_back(update);
    }
    // The first match decides, so for an event that repeats, such as "load grid", this tells when
    // it began.
    int UpdateOf(const std::string& event) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == event) return updates[i];
        // Update numbers start at 0, so -1 can't be mistaken for a real one.
        return -1;
    }
    int Count(const std::string& event) const {
        int n = 0;
        for (const std::string& e : events) n += e == event ? 1 : 0;
        return n;
    }
};

// Loaded after `loadsNeeded` calls of Load; never with a negative count.
struct FakeLoadable : game::CLoadable {
    FakeLoadable(Journal& j, std::string n, int needed)
        : journal(j), name(std::move(n)), loadsNeeded(needed) {}
    bool IsLoaded() const override { return loaded; }
    void Load() override {
        journal.Add("load " + name);
        // A negative loadsNeeded stops the test before the counter moves, so the loadable stays
        // unloaded for good. With 2, the first call compares 1 with 2 and changes nothing, and the
        // second sets loaded.
        if (loadsNeeded >= 0 && ++loads >= loadsNeeded) loaded = true;
    }
    // Only the flag is cleared; the count of loads goes on from where it was. A test that sets
    // loaded by hand leaves the count at 0, so a loadable needing one load still needs it after
    // this.
    void Unload() override {
        journal.Add("unload " + name);
        loaded = false;
    }
    Journal& journal;
    std::string name;
    int loadsNeeded;
    int loads = 0;
    bool loaded = false;
};

// A map state: it records its life and whether it was resumed on its way out.
struct FakeMapState : GameState {
    FakeMapState(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
    // The journal entry comes from the destructor, so a test can see when the machine really lets
    // go of the state and not just that it left the stack.
    ~FakeMapState() override { journal.Add("destroyed " + name); }
    void ResumeState() override {
        // The machine is asked during the resume itself, because the answer holds only while
        // states are being removed. A state without a machine counts as plainly resumed.
        const bool leaving = GetMachine() != nullptr && GetMachine()->IsUnwinding();
        journal.Add((leaving ? "resumed leaving " : "resumed ") + name);
    }
    void UpdateState() override {}
    void RenderState() override {}
    Journal& journal;
    std::string name;
};

// Each piece of map work becomes one journal line and ends at once, so the tests see the order and
// timing the loading gives it, with no real map behind it.
struct FakeMaps : game::ILoadingMaps {
    // The pointers are borrowed from the test, which keeps the loadables as locals; nothing here
    // deletes them.
    FakeMaps(Journal& j, std::vector<FakeLoadable*> town) : journal(j), townLoadables(std::move(town)) {}
    void ResetMarketAndWorld() override { journal.Add("reset market and world"); }
    void ReleaseMaps(game::Session& /*session*/) override { journal.Add("release maps"); }
    void PurgeUnused() override { journal.Add("purge"); }
    void StartBackgroundTextures() override { journal.Add("background textures"); }
    // Null means the market brings no loadable to wait for, so only those named by the test take
    // up loading updates.
    std::unique_ptr<NamedLoadable> PrepareMarket(game::Session& /*session*/) override {
        journal.Add("market");
        return nullptr;
    }
    void PrepareWorld() override { journal.Add("world"); }
    void PreloadCommonSprites(game::Session& /*session*/) override { journal.Add("common sprites"); }
    std::unique_ptr<NamedLoadable> PrepareTownMap(game::Session& /*session*/,
                                                  const game::TownMapRequest& request) override {
        // The three parts of the request are folded into one string that tests compare whole. An
        // empty map name with a save gives "town map  save", with two spaces, since the name
        // between them is missing.
        journal.Add("town map " + request.mapName + (request.save != nullptr ? " save" : "") +
                    (request.noSave ? " nosave" : ""));
        // The town's loadables: the first through the map entry, the others
        // as further entries are not possible here, so one entry per town.
        if (townLoadables.empty()) return nullptr;
        auto entry = std::make_unique<NamedLoadable>();
        entry->loadable = townLoadables.front();
        entry->name = townLoadables.front()->name;
        return entry;
    }
    // Unlike the town, the world hands over the whole list in the order given, so a test that
    // needs two loadables in a row has to load the world.
    std::vector<NamedLoadable> PrepareWorldMap(game::Session& /*session*/) override {
        journal.Add("world map");
        std::vector<NamedLoadable> out;
        for (FakeLoadable* l : townLoadables) out.push_back({l, l->name});
        return out;
    }
    void PrepareFlyingIcons() override { journal.Add("flying icons"); }
    void PrepareFairies() override { journal.Add("fairies"); }
    // Both arguments go into the event as numbers, so an intro on a visited town reads "town state
    // intro 1 visit 2".
    GameState* MakeTownState(game::Session& /*session*/, bool intro, std::int32_t visitMode) override {
        journal.Add("town state intro " + std::to_string(intro) + " visit " + std::to_string(visitMode));
        return new FakeMapState(journal, "town");
    }
    GameState* MakeWorldState(game::Session& /*session*/) override {
        journal.Add("world state");
        return new FakeMapState(journal, "world");
    }
    void AnnouncePopulation() override { journal.Add("population"); }
    // Deleting a null followUp does nothing. The town is left alone, as the loading still puts it
    // on the machine: the mode 6 row of the map name test finds two states there afterwards.
    void StartWithState(GameState* town, GameState* followUp) override {
        journal.Add(std::string("start with ") + (town != nullptr ? "town" : "none"));
        delete followUp;
    }
    Journal& journal;
    std::vector<FakeLoadable*> townLoadables;
};

// Only the answers a test steers or checks are overridden; the rest come from the base. Requests
// are written down and have no further effect, so a stopped game still lets the test go on.
struct FakeHost : game::NoLoadingHost {
    explicit FakeHost(Journal& j) : journal(j) {}
    // Asking doesn't use the request up: it stands until the test clears the flag, so one setting
    // serves a whole table of cases.
    bool IsLoadingReloadSet() override { return reloadRequested; }
    void Reload(const std::string& mapName, std::int32_t mode) override {
        journal.Add("reload " + mapName + " " + std::to_string(mode));
    }
    // Each question that is answered with yes uses up one warning. With memoryWarnings at 1 the
    // first call returns true and the next false, so one warning can start one wait and no more.
    bool HasRecentMemoryWarning() override {
        const bool warned = memoryWarnings > 0;
        if (warned) --memoryWarnings;
        return warned;
    }
    void SetLoadingScreenActive(bool active) override { loadingScreenActive = active; }
    // True reports a profile that loaded, which lets the loading go on to its later steps.
    bool LoadPlayerProfile() override {
        journal.Add("player");
        return true;
    }
    void LoadQuests(std::int32_t mode) override { journal.Add("quests " + std::to_string(mode)); }
    void ShowLimitationScreens() override { journal.Add("limitation screens"); }
    game::LoadingLimits GetLoadingLimits() override { return limits; }
    // The message is kept in the journal with its prefix, so a test can check both that the game
    // was stopped and what the player was told.
    void StopGame(const std::string& message) override { journal.Add("stop: " + message); }
    Journal& journal;
    bool reloadRequested = false;
    int memoryWarnings = 0;
    bool loadingScreenActive = false;
    game::LoadingLimits limits;
};

// The fixture is also the factory in the session, so a loading that fails and asks for another one
// comes back to MakeLoadingState below, where the request is recorded.
class LoadingTest : public ::testing::Test, public game::ILoadingStateFactory {
protected:
    void SetUp() override {
        // Whether this is the first loading is static state of GS_Loading, shared by all tests in
        // the process. It is reset before and after each test, so the result doesn't depend on the
        // order they run in.
        GS_Loading::ResetForTests();
        m_game.UseSession(m_session);
    }
    void TearDown() override {
        // The states go first, while the journal, the host and the fakes they write to are still
        // there.
        m_game.Machine().PopAllStates();
        GS_Loading::ResetForTests();
        // The loading screen's pictures stay cached: a later test starts without them.
        game::SpriteCache::ResetForTests();
    }

    // A loading over fake maps whose town (or world) has these loadables.
    GS_Loading* Make(const LoadingRequest& request, std::vector<FakeLoadable*> loadables = {}) {
        // The state comes back unpushed, so a test can still attach a save game before the machine
        // starts it. Once pushed, it belongs to the machine.
        return new GS_Loading(m_game, request, std::make_unique<FakeMaps>(m_journal, std::move(loadables)));
    }
    // The short way for tests that need only a name and a mode; the state is already on the
    // machine when it returns, but no update has run.
    GS_Loading* Push(const std::string& mapName, int mode, std::vector<FakeLoadable*> loadables = {}) {
        LoadingRequest request;
        request.mapName = mapName;
        request.mode = mode;
        GS_Loading* loading = Make(request, std::move(loadables));
        m_game.Machine().PushState(loading);
        return loading;
    }
    void Update() {
        // Counted before the step, so events from within it carry its own number.
        ++m_journal.update;
        m_game.Update();
    }
    // Updates until the loading finished or failed (at most `limit`).
    void RunLoading(const GS_Loading* loading, int limit = 1000) {
        // The limit ends the run of a loading that does neither, so callers still have to assert
        // which outcome they got.
        for (int i = 0; i < limit && !loading->IsFinished() && !loading->HasFailed(); ++i) Update();
    }

    // The fallback loadings a failure asks for.
    GameState* MakeLoadingState(const LoadingRequest& request) override {
        // Kept as name and mode in one string, so a fallback to the own town reads "gamemap1 1".
        fallbacks.push_back(request.mapName + " " + std::to_string(request.mode));
        // The fallback gets no loadables, so it can't hang on the one that made the first loading
        // fail.
        return Make(request);
    }

    // Declared first and so destroyed last: the host holds a reference to it, and map states still
    // write to it when they are destroyed with the game.
    Journal m_journal;
    FakeHost m_host{m_journal};
    HeadlessGame m_game;
    // The session refers to the game, the host and this fixture, so it stands after the members it
    // names.
    game::Session m_session{.gameHost = m_game, .loadingHost = m_host, .loadingStateFactory = *this};
    std::vector<std::string> fallbacks;
};

TEST_F(LoadingTest, StepsRunOnePerUpdateAfterTheHold) {
    // Taken before the push, so it is no later than the moment the loading starts its own clock.
    const std::int64_t created = m_game.NowMillis();
    GS_Loading* loading = Push("gamemap1", 1);
    int heldUntil = -1;
    std::int64_t heldAt = 0;
    std::int64_t before = 0;
    for (int i = 0; i < 200 && !loading->IsFinished(); ++i) {
        // The step is read before the update and again after it, which is how the one update that
        // ends the hold, from step 1 to step 2, is found.
        const int step = loading->GetStep();
        before = m_game.NowMillis();
        Update();
        if (step == 1 && loading->GetStep() == 2) {
            heldUntil = m_journal.update;
            heldAt = m_game.NowMillis();
            // Together with the check after the loop this pins the hold to a single update. At 17
            // ms an update, 41 of them make 697 ms, still within 700, and the 42nd makes 714, so
            // that one has to end it.
            EXPECT_LE(before - created, GS_Loading::kHoldMillis) << "the step before already passed 700 ms";
        }
    }
    ASSERT_TRUE(loading->IsFinished());
    EXPECT_GT(heldAt - created, GS_Loading::kHoldMillis);
    // The bar went to the last step that ran.
    EXPECT_EQ(loading->GetProgressBar().GetTarget(), static_cast<float>(GS_Loading::kLastStep));
    // The map work, one step per update from the end of the hold on; step 8
    // takes three updates.
    const struct {
        const char* event;
        // Counted in updates from the one that ended the hold. If that was update 42, the maps are
        // released in 44, the town map is asked for in 48 and the fairies come in 52. Two events
        // with the same number belong to one step.
        int after;
    } steps[] = {{"release maps", 2}, {"purge", 3},   {"background textures", 4},
                 {"player", 5},       {"world", 5},   {"town map gamemap1", 6},
                 {"flying icons", 8}, {"fairies", 10}};
    for (const auto& step : steps) {
        EXPECT_EQ(m_journal.UpdateOf(step.event), heldUntil + step.after) << step.event;
    }
    // Pushed under nothing: the machine holds the loading and the town on top.
    ASSERT_EQ(m_game.Machine().GetStateCount(), 2u);
    // Index 0 is the bottom of the stack, so this shows the loading lying beneath the town it
    // made.
    EXPECT_EQ(m_game.Machine().GetStates()[0].get(), loading);
    // The marks of a running loading have to be gone by the time the map takes over, including the
    // one that says the game's first loading is still to come.
    EXPECT_FALSE(m_host.loadingScreenActive);
    EXPECT_FALSE(m_game.firstLoadingPending);
    EXPECT_FALSE(GS_Loading::IsFirstLoading());
}

TEST_F(LoadingTest, LoadablesLoadOnePerUpdateAndEachIsCheckedBeforeTheNext) {
    // Two loads are needed, so the test can see the loading come back to the same loadable before
    // it turns to the next.
    FakeLoadable grid(m_journal, "grid", 2);
    FakeLoadable online(m_journal, "online", 1);
    online.loaded = true;  // already loaded: unloaded when added
    GS_Loading* loading = Push("world", 2, {&grid, &online});
    RunLoading(loading);
    ASSERT_TRUE(loading->IsFinished());
    EXPECT_EQ(m_journal.Count("unload online"), 1);
    EXPECT_EQ(m_journal.Count("load grid"), 2);
    EXPECT_EQ(m_journal.Count("load online"), 1);
    // No two loads in one update, and the second starts after the first is done.
    std::vector<int> loadUpdates;
    for (std::size_t i = 0; i < m_journal.events.size(); ++i) {
        // This is a test for the prefix: "unload online" contains the word but doesn't start with
        // it, so it isn't counted as a load.
        if (m_journal.events[i].rfind("load ", 0) == 0) loadUpdates.push_back(m_journal.updates[i]);
    }
    // Two loads of the grid and one of the other. The assertion also guards the indexes used
    // below.
    ASSERT_EQ(loadUpdates.size(), 3u);
    EXPECT_LT(loadUpdates[0], loadUpdates[1]);
    // Adding 1 demands at least one update without a load in between. If the grid's second load
    // was in update 51, the other may load in 53 at the earliest.
    EXPECT_LT(loadUpdates[1] + 1, loadUpdates[2]) << "the grid's loaded check takes an update of its own";
    // The world state is made only when the last loadable is done, so it can't start on a map that
    // is still loading.
    EXPECT_GT(m_journal.UpdateOf("world state"), loadUpdates[2]);
}

TEST_F(LoadingTest, AMemoryWarningHoldsTheNextStepForOneHundredUpdates) {
    GS_Loading* loading = Push("gamemap1", 1);
    while (loading->GetStep() < 3) Update();
    // Set when step 3 is next but hasn't run, so the warning meets the step that releases the
    // maps.
    m_host.memoryWarnings = 1;
    // The warning is noticed in the coming update, hence the 1. Noticed in update 45, with a wait
    // of 100 updates, the release is due in 145.
    const int warnedAt = m_journal.update + 1;
    while (loading->GetStep() == 3) Update();
    EXPECT_EQ(m_journal.UpdateOf("release maps"), warnedAt + GS_Loading::kMemoryWaitUpdates);
}

TEST_F(LoadingTest, AReloadRequestRestartsExceptOnTheMinigameIslandAndAVisitedSave) {
    const struct {
        const char* map;
        int mode;
        // Whether the loading carries a save game. With one, a visited town ignores the request.
        bool save;
        bool reloads;
    } cases[] = {{"gamemap1", 1, false, true},
                 {"world", 2, false, true},
                 {"minigamecenter", 5, false, false},
                 {"online", 1, true, false}};
    m_host.reloadRequested = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        m_journal.events.clear();
        LoadingRequest request;
        request.mapName = c.map;
        request.mode = c.mode;
        GS_Loading* loading = Make(request);
        // This has to come before the push, as the very first update already decides about the
        // reload.
        if (c.save) loading->SetSaveGame(std::make_shared<COSPSaveGameEntity>());
        m_game.Machine().PushState(loading);
        Update();
        const std::string reload = std::string("reload ") + c.map + " " + std::to_string(c.mode);
        EXPECT_EQ(m_journal.Count(reload), c.reloads ? 1 : 0);
        // A loading that asks for the reload stays at step 0, while one that ignores the request
        // has moved on to step 1 in the same update.
        EXPECT_EQ(loading->GetStep(), c.reloads ? 0 : 1);
        m_game.Machine().PopAllStates();
    }
}

TEST_F(LoadingTest, TheMapNameChoosesTheVisitModeTheTownAndTheStatePushed) {
    // The name decides the visit mode: 1 for online, 2 for dream, dreamland and a fake friend, and
    // 0 for the others. The two visited saves are requested with an empty map name, the other
    // visits by name and without a save.
    const struct {
        const char* map;
        int mode;
        const char* made;   // what the maps were asked to make
        const char* town;   // the town request; empty: none
        const char* extra;  // one more event the finish brings
    } cases[] = {
        {"gamemap1", 1, "town state intro 0 visit 0", "town map gamemap1", "quests 1"},
        {"online", 1, "town state intro 0 visit 1", "town map  save", "population"},
        {"dream", 1, "town state intro 0 visit 2", "town map  save", "population"},
        {"dreamland", 1, "town state intro 1 visit 2", "town map dreamland nosave", "population"},
        {"fake_friend_3", 1, "town state intro 0 visit 2", "town map fake_friend_3 nosave", "population"},
        {"minigamecenter", 5, "town state intro 0 visit 0", "town map minigamecenter nosave", "quests 5"},
        {"gamemap1", 6, "town state intro 0 visit 0", "town map gamemap1", "start with town"},
        {"world", 2, "world state", "", "world map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " mode " + std::to_string(c.mode));
        m_journal.events.clear();
        LoadingRequest request;
        request.mapName = c.map;
        request.mode = c.mode;
        // Only this row enters with an intro waiting. Its town is made with intro 1, and the check
        // further down shows that finishing has used the flag up.
        request.introPending = std::string(c.map) == "dreamland";
        GS_Loading* loading = Make(request);
        const bool visited = request.mapName == "online" || request.mapName == "dream";
        if (visited) loading->SetSaveGame(std::make_shared<COSPSaveGameEntity>());
        m_game.Machine().PushState(loading);
        RunLoading(loading);
        ASSERT_TRUE(loading->IsFinished());
        EXPECT_EQ(m_journal.Count(c.made), 1);
        // The world row has no town request, so there is nothing to count for it.
        if (*c.town != '\0') {
            EXPECT_EQ(m_journal.Count(c.town), 1);
        }
        EXPECT_EQ(m_journal.Count(c.extra), 1);
        EXPECT_FALSE(loading->IsIntroPending());
        EXPECT_EQ(m_game.Machine().GetStateCount(), 2u);
        // The loading is still among the two states, but the map lies on top of it and is the one
        // that runs.
        EXPECT_NE(m_game.Machine().GetCurrentState(), loading);
        m_game.Machine().PopAllStates();
    }
}

TEST_F(LoadingTest, TheLoadingStaysUnderTheMapUntilTheNextLoadingRemovesBoth) {
    GS_Loading* first = Push("gamemap1", 1);
    RunLoading(first);
    ASSERT_TRUE(first->IsFinished());
    m_journal.events.clear();

    // At this point three states are stacked: the finished loading, its town and the new loading.
    GS_Loading* second = Push("world", 2);
    while (second->GetStep() < 4) Update();
    // By step 4 the new loading has removed both states beneath it and is alone.
    ASSERT_EQ(m_game.Machine().GetStateCount(), 1u);
    EXPECT_EQ(m_game.Machine().GetCurrentState(), second);
    // The town was resumed only on its way out, and knew it.
    EXPECT_EQ(m_journal.Count("resumed leaving town"), 1);
    // A plain resume would mean the town was woken as if play went on in it, just before being
    // destroyed.
    EXPECT_EQ(m_journal.Count("resumed town"), 0);
    EXPECT_EQ(m_journal.Count("destroyed town"), 1);
    EXPECT_LT(m_journal.UpdateOf("destroyed town"), m_journal.UpdateOf("release maps"));
}

TEST_F(LoadingTest, TheFirstLoadingShowsTheSplashFrameAndLaterOnesTheClouds) {
    m_game.SetScreen(1136.0f, 640.0f);
    GS_Loading* first = Push("gamemap1", 1);
    EXPECT_EQ(first->GetPictureFrame(), game::kScreenWidePhone);
    EXPECT_EQ(first->GetStatusText(), "STR_LOADING_GAME");
    // The bar near the bottom, centred on 400 layout pixels; the balloon at
    // two thirds of the width, half the height.
    const float s = game::GUILayout::GetUIScale();
    // The bar's width grows with the layout scale, so the expected left edge does too: at a scale
    // of 1 it would be (1136 - 400) / 2 = 368. The top edge is 640 - 42.67 = 597.33, and the
    // tolerance of one pixel allows for rounding.
    EXPECT_NEAR(first->GetProgressBar().GetX(), (1136.0f - 400.0f * s) / 2.0f, 1.0f);
    EXPECT_NEAR(first->GetProgressBar().GetY(), 640.0f - 640.0f / 15.0f, 1.0f);
    EXPECT_NEAR(first->GetBalloon(1).x, 1136.0f * 2.0f / 3.0f, 0.01f);
    EXPECT_NEAR(first->GetBalloon(1).y, 320.0f, 0.01f);
    RunLoading(first);
    // Pushed after the first has finished, because the picture depends on the static flag that the
    // finish clears.
    GS_Loading* later = Push("world", 2);
    EXPECT_EQ(later->GetPictureFrame(), 0);
    EXPECT_FALSE(GS_Loading::IsFirstLoading());
}

TEST_F(LoadingTest, ALoadableThatNeverLoadsFailsOnceBothBoundsArePast) {
    // 20 updates, and 1000 ms: 17 ms a step makes the time the later bound.
    m_host.limits.maxUpdates = 20;
    m_host.limits.maxMillis = 1000;
    const struct {
        const char* map;
        int mode;
        bool stops;  // else: the own town is loaded instead
    } cases[] = {{"gamemap1", 1, true}, {"gamemap1", 6, true}, {"dreamland", 1, false}, {"world", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        m_journal.events.clear();
        fallbacks.clear();
        // The negative count makes Load run again and again without success, so only the limits
        // can end this loading.
        FakeLoadable stuck(m_journal, "stuck", -1);
        GS_Loading* loading = Push(c.map, c.mode, {&stuck});
        RunLoading(loading);
        ASSERT_TRUE(loading->HasFailed());
        EXPECT_FALSE(loading->IsFinished());
        // Not before both bounds were past.
        const int loads = m_journal.Count("load stuck");
        // Each try takes one update, so the number of tries stands for the updates spent. The 20
        // are passed after 340 ms, far short of the time limit, so passing them alone must not end
        // it.
        EXPECT_GT(loads, m_host.limits.maxUpdates);
        EXPECT_GT(loads * HeadlessGame::kStepMillis, m_host.limits.maxMillis);
        // This is the upper bound, with one step to spare. At 17 ms a try, 59 tries make 1003 ms
        // and are the first to pass 1000; 60 are still accepted, but for 61 the left side is 1020
        // against 1017.
        EXPECT_LE((loads - 1) * HeadlessGame::kStepMillis,
                  m_host.limits.maxMillis + HeadlessGame::kStepMillis);
        // A town's state is made before its loadables are done, the world's only after them, so a
        // world loading that failed has made none.
        EXPECT_EQ(m_journal.Count("town state intro 0 visit 0") + m_journal.Count("world state") +
                      m_journal.Count("town state intro 0 visit 2"),
                  c.mode == 2 ? 0 : 1);
        if (c.stops) {
            EXPECT_EQ(m_journal.Count("stop: Your town could not be loaded."), 1);
            EXPECT_TRUE(fallbacks.empty());
        } else {
            // Any place but the own town can be given up for it, so the game goes on with an
            // ordinary loading of gamemap1 in mode 1.
            EXPECT_EQ(fallbacks, std::vector<std::string>{"gamemap1 1"});
            EXPECT_NE(m_game.Machine().GetCurrentState(), loading);
        }
        // Nothing more happens to the failed loading.
        const std::size_t seen = m_journal.events.size();
        // Checked only where the game was stopped. In the other cases an update would run the
        // fallback loading, which writes events of its own.
        if (c.stops) {
            Update();
            EXPECT_EQ(m_journal.events.size(), seen);
        }
        // The stuck loadable is a local of this round, so the states that know it have to go
        // before the round ends.
        m_game.Machine().PopAllStates();
    }
}

}  // namespace

namespace {

// A save kept aside as damaged is told once, when the loading hands over.
TEST_F(LoadingTest, ASaveKeptAsideIsToldOnceWhenTheLoadingEnds) {
    const kesto_test::TempDir dir;
    const std::string bytes = "damaged";
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(dir / "gameplayer", bytes.data(), bytes.size()));
    // The result is dropped on purpose: saves noted before this test must not add to the alerts it
    // counts.
    game::save::TakeKeptAsideSaves();
    ASSERT_FALSE(game::save::KeepDamagedSave(dir / "gameplayer", "does not decode").empty());
    // The second round is a complete loading with nothing new to report, so a notice that wasn't
    // used up would show as a second alert.
    for (int loading = 0; loading < 2; ++loading) {
        GS_Loading* state = Push("gamemap1", 1);
        RunLoading(state);
        ASSERT_TRUE(state->IsFinished());
        m_game.Machine().PopAllStates();
    }
    // One alert, for the first loading only; the file stays where it went.
    ASSERT_EQ(m_game.alertBox.shown.size(), 1u);
    EXPECT_EQ(m_game.alertBox.shown[0].message, "A damaged save was kept aside.");
    std::string kept;
    // The damaged file lives on under a new name with its bytes unchanged, so telling the player
    // about it must not delete or rewrite it.
    ASSERT_TRUE(kesto::stream::ReadWholeFile(dir / "gameplayer.damaged", kept));
    EXPECT_EQ(kept, bytes);
}

}  // namespace
