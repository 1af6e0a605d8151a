// The game object's calls into the subsystems around it, each recorded by a
// fake in one log: the order of the start-up, of an update step, of pause,
// resume, return to the foreground, terminate and shutdown; the tracking
// events of a resume and of a return from a notification; the retry of the
// social network every 30 s of step time; the update notice; the window
// countdown; and the language selection of a first start.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/ads/AdServices.h"
#include "game/application/Game.h"
#include "game/application/GameOptionsServices.h"
#include "game/application/answers/TownHudServices.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/FeatureServices.h"
#include "game/features/GameOptions.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/GuiServices.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PopupGui.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/map/GameMap.h"
#include "game/map/MapServices.h"
#include "game/online/notices/BlockGui.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/ServerTimeClient.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/pets/PetLocalPNManager.h"
#include "game/pets/PetServices.h"
#include "game/player/GameConfig.h"
#include "game/player/Player.h"
#include "game/player/PlayerServices.h"
#include "game/states/GS_LangSelection.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LangSelectionGui.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/zephra/source/OnlineClient.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "platform/alerts/AlertPresenter.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::common::SessionTrackingMgr;
using Log = std::vector<std::string>;

// Milliseconds of fake time. Time moves only where a test adds to it, so 17 here is one frame and
// 90'000 is a minute and a half.
std::int64_t g_now = 0;

// The time source is installed as the address of this function, with no object passed along, which
// is why the time it returns is a global and not a member of the fixture.
std::int64_t Clock() {
    return g_now;
}

using UserFolder = kesto_test::UserFolderShell;

// Every fake that derives from this writes to the same vector, so calls to different subsystems
// can be compared as one sequence. The log is held by reference and has to outlive the fakes.
struct Recorder {
    explicit Recorder(Log& log) : calls(log) {}
    void Note(const std::string& call) { calls.push_back(call); }
    Log& calls;
};

// Most calls are logged by name and the rest falls to the null base. The using line takes over the
// Recorder constructor, so the fake is built from the log alone while its interface base is
// default-constructed.
struct Features : Recorder, game::NullFeatureServices {
    using Recorder::Recorder;
    void LoadNotificationOptions() override { Note("features: notification options"); }
    void CreatePembThreadManager() override { Note("features: make pemb"); }
    void DestroyPembThreadManager() override { Note("features: delete pemb"); }
    void CountPeriodicStep(std::uint32_t) override { Note("features: periodic step"); }
    void PlanPushNotifications() override { Note("features: plan notifications"); }
    void SetScreenLayouts(bool tablet) override { Note(tablet ? "features: tablet" : "features: phone"); }
    // Answers true for the automatic sharing option alone, and only when the test turned it on;
    // any other index is off. The query is not logged, since the tests compare whole logs and a
    // question would show up as an extra step.
    bool IsOptionEnabled(int index) const override {
        return index == game::GameOptions::kAutoShare && sharing;
    }
    bool sharing = false;
};

// Networks where the player is logged in on Facebook, keeping the stories.
struct Stories : game::ISocialNetworks {
    // Every network counts as supported, but only Facebook is logged in; the fixed answers let a
    // test tell that they pass through the game's session unchanged.
    bool IsSupported(int) const override { return true; }
    bool IsLoggedIn(int network) const override { return network == game::kSocialFacebook; }
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    // Flattens a story into one string that can be compared as a whole: action 3, object 3 and the
    // value lvl=12 become "3 3 &lvl=12". Each value brings its own leading ampersand.
    void PostStory(int action, int object, const game::StoryValues& values) override {
        std::string query;
        for (const auto& [name, value] : values) query += "&" + name + "=" + value;
        posted.push_back(std::to_string(action) + " " + std::to_string(object) + " " + query);
    }
    std::vector<std::string> posted;
};

// The setters and commands log themselves; the getters return the fields at the bottom silently,
// so a test sets up the state of the town there without disturbing the expected sequences.
struct Map : Recorder, game::IMapServices {
    using Recorder::Recorder;
    void CreateWonderManager() override { Note("map: make wonders"); }
    void DestroyWonderManager() override { Note("map: delete wonders"); }
    void DestroyWorkerFairyManager() override { Note("map: delete fairies"); }
    void ProcessPendingClicks() override { Note("map: pending clicks"); }
    int GetPopulation() const override { return population; }
    int GetLastReportedPopulation() const override { return lastPopulation; }
    void ClearOnceShownFlag() override { Note("map: clear once shown"); }
    bool HasTownState() const override { return townState; }
    int GetTownSubStateType() const override { return subStateType; }
    // The two flags are written as digits, so a call with both set reads "map: sub-state flags 1
    // 1".
    void SetTownSubStateFlags(bool a, bool b) override {
        Note("map: sub-state flags " + std::to_string(a) + " " + std::to_string(b));
    }
    game::CGui* GetMinigameWindow() override { return minigameWindow; }
    void OfferMinigameResume() override { Note("map: offer minigame"); }
    game::CGui* GetCountdownWindow() override { return countdownWindow; }
    void SpawnMinigameGivers() override { Note("map: minigame givers"); }

    int population = 0;
    int lastPopulation = 0;
    bool townState = false;
    // Starts at -1, which is neither 0 nor 3, the two sub-states that make a pause do something
    // extra in the pause test.
    int subStateType = -1;
    game::CGui* minigameWindow = nullptr;
    game::CGui* countdownWindow = nullptr;
};

struct Gui : Recorder, game::IGuiServices {
    using Recorder::Recorder;
    void DestroyFlyingIconManager() override { Note("gui: delete flying icons"); }
    void ClearFlyingIcons() override { Note("gui: clear flying icons"); }
    void CreateNativePopupManager() override { Note("gui: make alerts"); }
    void SetScreenLayouts(bool tablet) override { Note(tablet ? "gui: tablet" : "gui: phone"); }
    void StartExternalQuestDownloads(int q) override { Note("gui: quest downloads " + std::to_string(q)); }
    void CatchUpExternalQuests(int q) override { Note("gui: quest catch-up " + std::to_string(q)); }
    // Stays out of the log. The save test sets the field to 644 and expects that number to turn up
    // in the player's town save reset.
    int GetGuidedItemId() const override { return guidedItem; }

    int guidedItem = -1;
};

struct Online : Recorder, game::IOnlineServices {
    using Recorder::Recorder;
    void SetSNSText(int kind, const std::string& text) override {
        Note("online: sns text " + std::to_string(kind) + " " + text);
    }
    void StartOnlineWorker() override { Note("online: start worker"); }
    void StopOnlineWorker() override { Note("online: stop worker"); }
    void StartPackWorker() override { Note("online: start pack worker"); }
    void CreateLocalNotificationManager() override { Note("online: make notifications"); }
    void StartLocalNotifications() override { Note("online: start notifications"); }
    void SaveLocalNotifications() override { Note("online: save notifications"); }
    void RefreshLocalNotifications() override { Note("online: refresh notifications"); }
    void CreatePurchaseManager() override { Note("online: make purchases"); }
    void UpdatePurchases() override { Note("online: purchases"); }
    void CreateOperationQueues() override { Note("online: make queues"); }
    // The digit at the end is the touchWork argument: "queues 1" in an ordinary update step,
    // "queues 0" while the game's touchLocked flag is set.
    void RunOperationQueues(bool touchWork) override { Note("online: queues " + std::to_string(touchWork)); }
    void OnReturnToForeground() override { Note("online: foreground"); }
    void CreateSNSManager() override { Note("online: make sns"); }
    // Answers from the field below and not from CreateSNSManager, which only logs. A test that
    // needs a manager has to set the field itself.
    bool HasSNSManager() const override { return snsManager; }
    void UpdateSNS() override { Note("online: sns"); }
    void DestroySNSManager() override { Note("online: delete sns"); }
    void CreateServerRewardDispatcher() override { Note("online: make rewards"); }
    void BuildUpdateNotice() override { Note("online: update notice"); }
    void ShowBlockWarning() override { Note("online: block warning"); }

    bool snsManager = false;
};

struct Tracking : Recorder, game::ITrackingServices {
    using Recorder::Recorder;
    void SetupEventParameters(const std::string&, const std::string&) override {}
    // Records each event twice: the id goes into the shared log, where its place among the other
    // calls counts, and the id with its values goes into events, where the content is checked.
    void SendEvent(int id, const std::vector<std::int64_t>& values) override {
        Note("event " + std::to_string(id));
        events.push_back({id, values});
    }
    void Update() override { Note("tracking: update"); }
    void OnApplicationPause() override { Note("tracking: application pause"); }

    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// One object stands behind two interfaces: MakeServices hands it to the game as the player
// services and SetUp hands it to the session as the player queries. Setting exists or network
// therefore changes both views at once.
struct Player : Recorder, game::IPlayerServices, game::IPlayerQueries {
    using Recorder::Recorder;
    // Coins and rubies are fixed, distinct numbers, so their positions in the value lists of the
    // tracking events can be recognised: 1234 comes first, 56 later.
    std::int64_t GetCoins() const override { return 1234; }
    std::int64_t GetRubies() const override { return 56; }
    bool IsNetworkAvailable() const override { return network; }
    void RefreshQuests() override { Note("player: refresh quests"); }
    void CatchUpQuests() override { Note("player: quest catch-up"); }
    bool HasPlayer() const override { return exists; }
    std::int16_t GetTutorialStep() const override { return 0; }

    bool network = false;
    bool exists = false;
};

// Four small interfaces share this object; MakeServices passes the same address for ads, pets,
// social and the online client. The prefix of each log entry tells which interface was called.
struct Others : Recorder,
                game::IAdServices,
                game::IPetServices,
                sociallib::ISocialLibrary,
                zephra::IOnlineClient {
    using Recorder::Recorder;
    void HideBanner() override { Note("ads: hide banner"); }
    void OnEnterForeground() override { Note("ads: foreground"); }
    void DestroyAdServerManager() override { Note("ads: delete ad server"); }
    void CreatePetNotificationManager() override { Note("pets: make notifications"); }
    void DestroyPetNotificationManager() override { Note("pets: delete notifications"); }
    void InitNetwork(int network) override { Note("social: init " + std::to_string(network)); }
    // Only the one network named by supported counts as available. The default of -1 matches none,
    // which is the condition under which the game keeps retrying network 6.
    bool IsNetworkSupported(int network) const override { return network == supported; }
    void CreateCommunityAdapter() override { Note("social: community adapter"); }
    void ApplicationBecameActive() override { Note("social: became active"); }
    // The text is written out in either case, and the return value says whether a version was set
    // at all, so a test switches the answer on by assigning the field.
    bool GetMinimumVersion(std::string& out) const override {
        out = minimum;
        return !minimum.empty();
    }
    bool GetLatestVersion(std::string& out) const override {
        out = latest;
        return !latest.empty();
    }
    void CancelConfigurationRequests() override { Note("client: cancel configuration"); }
    void CreateMarketingManager() override { Note("client: make marketing"); }
    // Name and data are logged word for word. The expected texts therefore depend on the order of
    // the keys inside the data as well as on their values.
    void TriggerPointcut(const std::string& name, const std::string& data) override {
        Note("client: pointcut " + name + " " + data);
    }
    bool IsMarketingReady() const override { return marketingReady; }

    int supported = -1;
    bool marketingReady = false;
    std::string minimum;
    std::string latest;
};

// The town's session hooks: what the game tells them.
struct TownHooks : Recorder, game::NoTownSessionHooks {
    using Recorder::Recorder;
    // The only hook that is recorded; the remaining ones keep the do-nothing behaviour of the
    // base.
    void LaunchPointcutReported() override { Note("town: launch reported"); }
};

// The town state a test's town map asks for its visit mode.
struct Maps : game::IMapQueries {
    bool HasTownMap() const override { return true; }
    bool HasWorldGrid() const override { return false; }
    int GetVisitMode() const override { return visitMode; }

    // The tests move this between 0, the player's own town, and 1, a friend's town. It starts as
    // neither.
    int visitMode = 2;
};

// The device's alert box: what it showed; Press taps its only button.
struct Alerts : platform::AlertPresenter {
    // Messages pile up for the whole test while only the handler of the latest alert is kept, so a
    // test can count the alerts and still press the last one.
    void Show(const platform::AlertContent& alert, ButtonHandler handler) override {
        messages.push_back(alert.message);
        onButton = std::move(handler);
    }
    void Dismiss() override { onButton = nullptr; }
    bool IsShowing() const override { return static_cast<bool>(onButton); }
    // The handler is moved to a local before it runs, so a handler that shows another alert stores
    // the new one without destroying itself midway. The result is true only if there was a handler
    // to call.
    bool PressButton(int index) override {
        ButtonHandler handler = std::move(onButton);
        if (handler) handler(index);
        return static_cast<bool>(handler);
    }
    std::vector<std::string> messages;
    ButtonHandler onButton;
};

struct Fonts : game::IFontServices {
    // At most one language is missing at a time; with the default of -1 all of them count as
    // installed.
    bool HasLanguage(int language) override { return language != missing; }
    void LoadLanguageFonts(int, int) override {}
    // Keeps every switch in order, so a test can tell one switch to German from a passage through
    // English first.
    void SetLanguage(int language) override { switches.push_back(language); }
    void Update() override {}
    int missing = -1;
    std::vector<int> switches;
};

struct PausedMusic : game::NullSoundEngine {
    // Stores the group mask and the fade time of each pause; the rest of the engine stays silent
    // through its null base.
    void PauseGroup(std::uint32_t mask, float fade) override { pauses.push_back({mask, fade}); }
    std::vector<std::pair<std::uint32_t, float>> pauses;
};

// The online client's server time: initialised, it answers each request
// at once with `reply`.
struct ServerTime : game::IServerTimeClient {
    bool IsInitialized() const override { return true; }
    // The slot is filled before done runs, so the callback already finds the reply in it.
    // Everything happens inside the call, and a test can check the resulting offset straight after
    // the request without running a frame.
    int RequestServerTime(std::atomic<std::int32_t>& slot, std::function<void()> done) override {
        ++requests;
        slot.store(reply);
        done();
        return 0;
    }
    std::int32_t reply = 0;
    int requests = 0;
};

// Builds a game whose surroundings are all fakes held as members, so they live through the whole
// of TearDown, in which the game is destroyed. Tests steer it by changing the fakes' fields and by
// moving the time with FrameAfter.
class GameNeighboursTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_now = 5'000'000;
        // The fake time goes in first, so that the clock reset below and everything made after it
        // run on g_now and not on the real time.
        kesto::SystemImpl::SetTimeSource(&Clock);
        ResetGameClock();
        SessionTrackingMgr::ResetForTests();
        kesto::System::SetShell(&m_shell);
        // The pointer is not kept here: the manager is reached as a singleton and taken down with
        // DestroyInstance in TearDown. It gets the fake alert box, which is how a test sees the
        // alerts the game raises.
        new game::NativePopupMgr(&m_alerts, {});
        m_game = new Game();
        // The services come before the session and the state machine, so whatever those two ask of
        // the game is already answered by the fakes.
        m_game->SetServices(MakeServices());
        // The game is its own host in this session. Player queries, server time and town hooks are
        // replaced by fakes here because Game::Services has no fields set for them in
        // MakeServices.
        m_game->UseSession(game::Session{.gameHost = *m_game,
                                         .playerQueries = m_player,
                                         .serverTimeClient = m_serverTime,
                                         .townSessionHooks = m_townHooks});
        m_game->CreateStateMachine();
    }
    void TearDown() override {
        // The game goes first, while the singletons, the shell and the fake time it may still use
        // are in place. Each test makes only some of the singletons below, and a few are already
        // gone by now, so every DestroyInstance here must accept that there is no instance.
        Game::DestroyInstance();
        game::SoundMgr::DestroyInstance();
        game::TouchManager::DestroyInstance();
        game::GUIMgr::DestroyInstance();
        CLevelUpEntityManager::DestroyInstance();
        CGameConfig::DestroyInstance();
        kesto::stream::StreamManager::ResetForTests();
        SessionTrackingMgr::DestroyInstance();
        SessionTrackingMgr::ResetForTests();
        game::NativePopupMgr::DestroyInstance();
        game::GUIStack::ResetForTests();
        // The shell and the time source are handed over as plain pointers and the shell is a
        // member of this fixture, so both are taken out before the fixture itself is destroyed.
        kesto::System::SetShell(nullptr);
        ResetGameClock();
        kesto::SystemImpl::SetTimeSource(nullptr);
    }

    // The game time of the game's session.
    std::int64_t GameNow() { return m_game->GetSession().clock.GetGameTime(); }

    // The lambdas capture the fixture and read its members when they are called, not when they are
    // made. A test can therefore change m_network or m_notificationKind after SetServices, and the
    // fixture must outlive every game that got these services.
    Game::Services MakeServices() {
        Game::Services s;
        s.features = &m_features;
        s.map = &m_map;
        s.gui = &m_gui;
        s.online = &m_online;
        s.tracking = &m_tracking;
        s.player = &m_player;
        s.ads = &m_others;
        s.pets = &m_others;
        s.social = &m_others;
        s.onlineClient = &m_others;
        s.fonts = &m_fonts;
        s.soundEngine = &m_sound;
        s.preferredLanguage = [this] { return m_language; };
        s.isNetworkReachable = [this] { return m_network; };
        s.createKeyboard = [this] { m_log.push_back("shell: make keyboard"); };
        s.hideKeyboardForPause = [this] { m_log.push_back("shell: hide keyboard"); };
        s.setTrophyText = [this](const std::string& text) {
            m_log.push_back("shell: trophies '" + text + "'");
        };
        s.initWelcomeScreen = [this] { m_log.push_back("shell: welcome screen"); };
        s.isInWelcomeScreen = [this] { return m_welcomeScreenUp; };
        // The kind is written even when the answer is false, so the return value alone decides
        // whether there was a notification. The resume variant below works the same way with its
        // own flag.
        s.openedFromNotification = [this](int& kind) {
            kind = m_notificationKind;
            return m_openedFromNotification;
        };
        s.clearOpenedFromNotification = [this] { m_openedFromNotification = false; };
        s.resumedFromNotification = [this](int& kind) {
            kind = m_notificationKind;
            return m_resumedFromNotification;
        };
        // The flag really is cleared, so a test can tell a notification that was reported and
        // consumed from one that is still waiting.
        s.clearResumedFromNotification = [this] { m_resumedFromNotification = false; };
        return s;
    }
    // Time moves before the frame, so the frame sees the given milliseconds as elapsed. With 17
    // the tests get one update step for each call.
    void FrameAfter(std::int64_t ms) {
        g_now += ms;
        m_game->Frame();
    }
    // Everything a resume report needs: a player, the level table, the sessions.
    void MakeReportable() {
        // Each of these is a condition of its own: the resume test takes away the player and later
        // the level table and expects the event to disappear.
        m_player.exists = true;
        CLevelUpEntityManager::CreateInstance();
        m_game->LoadSessions();
    }
    std::string Path(const char* name) const { return m_folder / name; }

    // Members are built in the order they are declared: the folder precedes the shell that takes
    // its path, and the log precedes the fakes that keep a reference to it. Changing that order
    // would hand out objects that do not exist yet.
    kesto_test::TempDir m_folder;
    UserFolder m_shell{m_folder.Path() + "/"};
    Log m_log;
    Features m_features{m_log};
    Map m_map{m_log};
    Gui m_gui{m_log};
    Online m_online{m_log};
    Tracking m_tracking{m_log};
    Player m_player{m_log};
    Others m_others{m_log};
    TownHooks m_townHooks{m_log};
    Maps m_maps;
    Alerts m_alerts;
    Fonts m_fonts;
    PausedMusic m_sound;
    ServerTime m_serverTime;
    std::string m_language = "en";
    bool m_welcomeScreenUp = false;
    bool m_network = false;
    bool m_openedFromNotification = false;
    bool m_resumedFromNotification = false;
    int m_notificationKind = 0;
    // A plain pointer to the singleton. TearDown destroys whichever game is current through
    // Game::DestroyInstance, so a test that replaces the game destroys the old one the same way
    // and then assigns the new one here.
    Game* m_game = nullptr;
};

TEST_F(GameNeighboursTest, TheStartUpMakesAndStartsTheNeighboursInItsOrder) {
    const std::string trophies = "12,40";
    // The file has to be in the user folder before Init, because the start-up reads it and passes
    // its text on unchanged as one of the logged steps.
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(Path("trophies"), trophies.data(), trophies.size()));
    m_game->Init();
    // The whole log is compared, so a call that is added, dropped or moved in the start-up fails
    // here. A new start-up step that reaches a fake needs its entry at the right place in this
    // list.
    const Log expected = {
        "online: make notifications", "shell: make keyboard", "online: start notifications",
        "online: make purchases", "online: make queues", "online: make sns", "social: init 9",
        "social: init 6", "social: community adapter", "social: init 4", "social: init 10",
        // The screen class: a 960 x 640 phone.
        "gui: phone", "features: phone",
        // The data load.
        "features: notification options", "features: make pemb", "map: make wonders",
        "online: sns text 0 %player%", "online: start worker",
        // After the tables.
        "client: make marketing", "online: make rewards", "gui: make alerts",
        // The splash was pushed here.
        "tracking: update", "shell: trophies '12,40'", "pets: make notifications", "shell: welcome screen"};
    EXPECT_EQ(expected, m_log);
    EXPECT_NE(nullptr, dynamic_cast<game::GS_Splash*>(m_game->GetCurrentState()));

    // Without the file the store gets an empty text.
    kesto::stream::RemoveFile(Path("trophies"));
    m_log.clear();
    // Called on its own so that the log holds nothing but the hand-over of the text.
    m_game->LoadTrophies();
    EXPECT_EQ(Log{"shell: trophies ''"}, m_log);
}

TEST_F(GameNeighboursTest, TheTextTablesSwitchTheNumberFormatWithTheirLanguage) {
    m_game->Init();
    StringMgr* texts = StringMgr::GetInstance();
    ASSERT_NE(texts, nullptr);
    texts->SetLanguage(StringMgr::LANG_DE);
    // German groups the digits by threes with dots.
    EXPECT_EQ(game::FormatNumber(1234567), "1.234.567");
    texts->SetLanguage(StringMgr::LANG_FR);
    // The French case covers the sign and a short number: -2500 gets a space after the minus and
    // no separator between its four digits.
    EXPECT_EQ(game::FormatSignedNumber(-2500), "- 2500");
    // Takes the French format off again, so that it is not left selected when the test ends.
    game::SetNumberFormatForLanguage(-1);
}

TEST_F(GameNeighboursTest, ShutdownTearsDownInItsOrderAndStopsThePackWorker) {
    m_game->Init();
    // A copy, because m_log is cleared before the shutdown and both sequences are needed for the
    // comparison below.
    const Log started = m_log;
    // This reference keeps the worker object alive beyond the shutdown, so it can still be asked
    // whether a stop was requested after the game has let go of it.
    const std::shared_ptr<game::DLC::DLCThreadManager> worker = game::DLC::DLCThreadManager::GetShared();
    ASSERT_NE(nullptr, worker);
    m_log.clear();
    m_game->Shutdown();
    // What the states made (the ad server, the fairies, the reward icons)
    // goes first, then what the start-up made, in the reverse order.
    EXPECT_EQ((Log{"ads: delete ad server", "map: delete fairies", "gui: delete flying icons",
                   "pets: delete notifications", "online: stop worker", "map: delete wonders",
                   "features: delete pemb", "online: delete sns"}),
              m_log);
    // Each neighbour the start-up made goes in the reverse order of its making.
    const std::pair<const char*, const char*> pairs[] = {
        {"online: make sns", "online: delete sns"},
        {"features: make pemb", "features: delete pemb"},
        {"map: make wonders", "map: delete wonders"},
        {"online: start worker", "online: stop worker"},
        {"pets: make notifications", "pets: delete notifications"},
    };
    // Returns an iterator into the log it was given. Positions may only be compared within the
    // same log, and a missing entry comes back as the end, which is later than everything else.
    const auto at = [](const Log& log, const char* call) { return std::find(log.begin(), log.end(), call); };
    // Compares each pair with the next one only. That is enough for all five: if the first is made
    // before the second and the second before the third, the first also precedes the third, and
    // likewise backwards for the deletions.
    for (std::size_t i = 0; i + 1 < std::size(pairs); ++i) {
        SCOPED_TRACE(std::string(pairs[i].first) + " before " + pairs[i + 1].first);
        // Without this check a missing start-up entry would compare as the end of the log and
        // could pass for a late one.
        ASSERT_NE(at(started, pairs[i].first), started.end());
        EXPECT_LT(at(started, pairs[i].first), at(started, pairs[i + 1].first));
        EXPECT_GT(at(m_log, pairs[i].second), at(m_log, pairs[i + 1].second));
    }
    EXPECT_TRUE(worker->IsStopRequested());
    // The shared access is empty although the local pointer above still holds the object: the
    // game's side has released the worker.
    EXPECT_EQ(nullptr, game::DLC::DLCThreadManager::GetShared());
    EXPECT_FALSE(game::SoundMgr::HasInstance());
    EXPECT_FALSE(game::TouchManager::HasInstance());
    EXPECT_FALSE(game::GUIMgr::HasInstance());
    EXPECT_FALSE(SessionTrackingMgr::HasInstance());
    // The shutdown writes the play sessions before their manager goes; the file is the only trace
    // left of them.
    EXPECT_TRUE(kesto::stream::FileExists(Path("sessions")));
    // The game object itself survives Shutdown and can still be read here; TearDown is what
    // destroys it.
    EXPECT_EQ(nullptr, m_game->stateMachine);
}

// Without pet services of its own the game makes the reminder registry at
// start-up; its session's member (CurrentPetReminders) reaches it while it lives.
TEST_F(GameNeighboursTest, TheGamesOwnPetServicesMakeTheRemindersTheSessionReaches) {
    Game::Services services = MakeServices();
    // The null pointer makes the game fall back on its own pet services, so the real reminder
    // registry takes part and the fake's two log entries do not.
    services.pets = nullptr;
    m_game->SetServices(services);
    ASSERT_FALSE(CPetLocalPNManager::HasInstance());
    m_game->Init();
    ASSERT_TRUE(CPetLocalPNManager::HasInstance());
    // Taken while the registry exists and used again after the shutdown, so the object behind this
    // reference must outlive the registry and cope with its absence.
    game::IPetReminders& reminders = game::CurrentPetReminders();
    // Game time counts in seconds: the entry is due 90 s from now, and as the fake time stands
    // still the search below returns exactly 90 together with the key and the text.
    reminders.SetEntry(7, static_cast<std::uint64_t>(GameNow() + 90), "Rex", false);
    std::uint64_t key = 0;
    std::string text;
    EXPECT_EQ(CPetLocalPNManager::GetInstance()->FindNextEntry(key, text, false, GameNow()), 90);
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(text, "Rex");
    m_game->Shutdown();
    EXPECT_FALSE(CPetLocalPNManager::HasInstance());
    EXPECT_FALSE(reminders.HasPetEntries()) << "the registry went with the game";
}

TEST_F(GameNeighboursTest, AnUpdateStepRunsTheNeighboursInItsOrder) {
    // One frame is spent beforehand, so the cases measure an ordinary step and not the first one.
    g_now += 17;
    m_game->Frame();  // the step the game starts with
    // A locked touch keeps the operation queues running but with 0 as their argument, while a
    // paused game leaves the queues out altogether. Purchases, tracking, the social manager and
    // the periodic count run in all three cases.
    const struct {
        bool touchLocked, paused;
        Log expected;
    } cases[] = {
        {false,
         false,
         {"online: queues 1", "online: purchases", "tracking: update", "online: sns",
          "features: periodic step"}},
        {true,
         false,
         {"online: queues 0", "online: purchases", "tracking: update", "online: sns",
          "features: periodic step"}},
        {false, true, {"online: purchases", "tracking: update", "online: sns", "features: periodic step"}},
    };
    for (const auto& c : cases) {
        // Both flags are assigned on every pass because the game is the same throughout and would
        // otherwise carry over the previous case.
        m_game->touchLocked = c.touchLocked;
        m_game->paused = c.paused;
        m_log.clear();
        FrameAfter(17);
        EXPECT_EQ(c.expected, m_log) << c.touchLocked << c.paused;
    }
}

TEST_F(GameNeighboursTest, PauseRunsItsStepsInOrderAndTheTownStateDecidesTheMinigameQuestion) {
    // Set by hand because no profile is loaded in this test.
    m_game->profileLoading = false;
    m_game->LoadSessions();
    // A town in sub-state 0 is the situation in which a pause offers to resume the minigame. It is
    // set up already for the first pause, to show that the offer also depends on the window stack.
    m_map.townState = true;
    m_map.subStateType = 0;
    m_player.exists = true;
    m_game->Pause();
    // No window stack yet: no question either.
    EXPECT_EQ((Log{"client: cancel configuration", "map: pending clicks", "gui: clear flying icons",
                   "event 13035", "shell: hide keyboard", "features: plan notifications",
                   "online: save notifications", "ads: hide banner"}),
              m_log);
    // The first town load has not finished: nothing was saved.
    EXPECT_FALSE(kesto::stream::FileExists(Path("sessions")));

    // Sub-state 3 gets its flags set; sub-state 0 gets the minigame offer unless that window is
    // already on the stack. The last case also removes the player, which drops the planning of
    // push notifications but neither the event nor the offer.
    const struct {
        int subState;
        bool minigameShown;
        bool hasPlayer;
        Log townSteps;
    } cases[] = {
        {3, false, true, {"map: sub-state flags 1 1"}},
        {0, true, true, {}},
        {0, false, false, {"map: offer minigame"}},
    };
    game::GUIMgr::CreateInstance()->AddLayout(std::make_unique<game::GUILayout>());
    // The window is a local whose address goes onto the stack. The last case removes it again, so
    // the stack no longer refers to it when the test function ends.
    game::CGui minigame(0, false, false, false, 1);
    m_map.minigameWindow = &minigame;
    game::GUIStack* windows = game::GUIStack::GetInstance();
    for (const auto& c : cases) {
        m_map.subStateType = c.subState;
        if (c.minigameShown) {
            windows->AddGui(&minigame);
        } else {
            // Also runs in the first case, before the window was ever added, so removing an absent
            // window has to be harmless.
            windows->RemoveGui(&minigame);
        }
        m_player.exists = c.hasPlayer;
        m_log.clear();
        m_game->Pause();
        Log expected = {"client: cancel configuration", "map: pending clicks", "gui: clear flying icons",
                        "event 13035", "shell: hide keyboard"};
        // The expectation is put together in the order of the steps: the planning stands between
        // hiding the keyboard and saving the notifications, and the town's own steps stand before
        // the banner.
        if (c.hasPlayer) expected.push_back("features: plan notifications");
        expected.push_back("online: save notifications");
        expected.insert(expected.end(), c.townSteps.begin(), c.townSteps.end());
        expected.push_back("ads: hide banner");
        EXPECT_EQ(expected, m_log) << c.subState << c.minigameShown;
    }

    // The loading state ends the wait through the game host: pauses save from then on.
    m_game->SetFirstLoadingPending(false);
    m_game->Pause();
    EXPECT_TRUE(kesto::stream::FileExists(Path("sessions")));
}

TEST_F(GameNeighboursTest, ResumeForegroundAndTerminateRunTheirStepsInOrder) {
    for (bool refresh : {false, true}) {
        // With the flag off a resume only refreshes the local notifications and catches up on the
        // quests. With it on, three more steps are inserted between the two, so the quests are
        // refreshed before the catch-up.
        m_game->refreshOnResume = refresh;
        m_log.clear();
        m_game->Resume();
        Log expected = {"online: refresh notifications"};
        if (refresh)
            expected.insert(expected.end(),
                            {"player: refresh quests", "gui: quest downloads -1", "map: clear once shown"});
        expected.insert(expected.end(), {"player: quest catch-up", "gui: quest catch-up -1"});
        EXPECT_EQ(expected, m_log) << refresh;
    }

    // The launch the ready marketing engine heard takes the place of the start's, if it still waits;
    // a marketing page still up stands for the launch.
    for (bool welcomeUp : {false, true})
        for (bool marketingReady : {false, true}) {
            // All four combinations run on one game. The social library is told first and the ads
            // last in each; what lies between is skipped completely while the welcome screen is
            // up, even if marketing is ready.
            m_welcomeScreenUp = welcomeUp;
            m_others.marketingReady = marketingReady;
            m_log.clear();
            m_game->OnEnterForeground();
            Log expected = {"social: became active"};
            if (!welcomeUp)
                expected.insert(expected.end(),
                                {"online: foreground",
                                 "client: pointcut launch {\"resumed\":true,\"first_time\":false}"});
            // The town hears of the launch only when the pointcut was sent and the marketing
            // engine was ready for it.
            if (!welcomeUp && marketingReady) expected.push_back("town: launch reported");
            expected.push_back("ads: foreground");
            EXPECT_EQ(expected, m_log) << welcomeUp << marketingReady;
        }
    m_others.marketingReady = false;

    m_player.exists = true;
    m_game->LoadSessions();
    m_log.clear();
    // Unlike a pause, a terminate sends no event, leaves keyboard and banner alone and tells the
    // tracking about an application pause as its last step.
    m_game->OnTerminate();
    EXPECT_EQ((Log{"map: pending clicks", "gui: clear flying icons", "features: plan notifications",
                   "tracking: application pause"}),
              m_log);
    // Nothing in this test ended the wait for the first loading, which keeps a pause from saving,
    // yet a terminate writes the sessions.
    EXPECT_TRUE(kesto::stream::FileExists(Path("sessions")));
}

// A return to the foreground asks the session's online client for the
// server's time; the clock keeps the offset.
TEST_F(GameNeighboursTest, TheForegroundAsksTheSessionsClientForTheServerTime) {
    // The reply lies 40 s ahead of the game's own time. The clock stands still during the call, so
    // the offset kept afterwards is exactly 40.
    m_serverTime.reply = static_cast<std::int32_t>(GameNow()) + 40;
    m_game->OnEnterForeground();
    EXPECT_EQ(m_serverTime.requests, 1);
    EXPECT_EQ(GetServerTimeOffset(), 40);
}

TEST_F(GameNeighboursTest, TheResumeEventCarriesItsValuesWhenEverythingItReportsExists) {
    MakeReportable();
    m_map.lastPopulation = 789;
    // The first frame settles the starting point; the jump that follows is then counted as time
    // played.
    FrameAfter(17);
    g_now += 90'000;
    FrameAfter(17);  // 90 s of play in the gameplay session
    // The session began 125 s ago, which the event reports as 3: two full minutes and a third that
    // has begun.
    SessionTrackingMgr::SetSessionStartTime(static_cast<std::uint32_t>(GameNow()) - 125);
    // Read before the resume because the event carries the count after it was raised, that is, one
    // more than this.
    const std::uint32_t resumes = SessionTrackingMgr::GetResumeCount();

    m_game->Resume();
    ASSERT_EQ(1u, m_tracking.events.size());
    EXPECT_EQ(game::kTrackingEventResume, m_tracking.events[0].first);
    // In order: coins, last reported population, rubies, resume count, seconds played, session
    // length in minutes, level value. The population is the 789 reported last, not the current
    // one.
    const std::vector<std::int64_t> values = {
        1234, 789, 56, resumes + 1, 90, 3, game::GetTrackingLevelValue()};
    EXPECT_EQ(values, m_tracking.events[0].second);

    // Opened from a notification, without a player, without the level table: no event, no count.
    const struct {
        // Each row takes away exactly one condition, so a missing event can be traced to that
        // condition.
        bool notification, player, levels;
    } cases[] = {{true, true, true}, {false, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        m_resumedFromNotification = c.notification;
        m_player.exists = c.player;
        // The level table is not made again afterwards, which is why the row without it has to
        // stay last.
        if (!c.levels) CLevelUpEntityManager::DestroyInstance();
        m_tracking.events.clear();
        m_game->Resume();
        EXPECT_TRUE(m_tracking.events.empty()) << c.notification << c.player << c.levels;
        // The count remains at the value left by the one successful resume: a resume that reports
        // nothing must not raise it either.
        EXPECT_EQ(resumes + 1, SessionTrackingMgr::GetResumeCount());
    }
}

TEST_F(GameNeighboursTest, AReturnFromANotificationIsReportedOnceWithTheValueOfItsKind) {
    MakeReportable();
    // A town map in the own town (the game deletes it with its maps).
    auto* town = new game::CGameMap(game::NullSession(), 960.0f, 640.0f);
    town->SetTownState(&m_maps);
    // Zero marks the player's own town, the only visit mode used here in which the return is
    // reported.
    m_maps.visitMode = 0;
    // This event reports the current population, 321, whereas the plain resume event uses the one
    // reported last.
    m_map.population = 321;
    // The launch's notification is the town's to report, not the resume's.
    m_openedFromNotification = true;
    // Maps each notification kind to the value expected in second place of the event. Kinds 1 and
    // 3 as well as those outside 0 to 7 send nothing, but the checks in the loop show that they
    // are still consumed.
    const struct {
        int kind;
        std::int64_t value;  // 0: no event
    } kinds[] = {{0, 13167}, {2, 33086}, {4, 108456}, {5, 20894}, {6, 21249},
                 {7, 41728}, {1, 0},     {3, 0},      {-1, 0},    {8, 0}};
    for (const auto& k : kinds) {
        // 61 s count as 2 minutes, one full and one begun. If the frame below crosses into the
        // next second, 62 s still give 2.
        SessionTrackingMgr::SetSessionStartTime(static_cast<std::uint32_t>(GameNow()) - 61);
        m_resumedFromNotification = true;
        m_notificationKind = k.kind;
        // Must appear in the event as 42 and be 0 afterwards, so the value is read before the
        // count starts over.
        m_game->sessionSeconds = 42;
        m_tracking.events.clear();
        const std::uint32_t resumes = SessionTrackingMgr::GetResumeCount();
        FrameAfter(17);
        EXPECT_FALSE(m_resumedFromNotification) << k.kind;
        // The launch flag is a separate one and has to survive every pass; a step that cleared
        // both would take away the town's report.
        EXPECT_TRUE(m_openedFromNotification) << k.kind;
        EXPECT_EQ(0, m_game->sessionSeconds) << k.kind;
        // The resume is counted for every kind, even for those without an event, so the count goes
        // up once for each pass through the loop.
        EXPECT_EQ(resumes + 1, SessionTrackingMgr::GetResumeCount()) << k.kind;
        if (k.value == 0) {
            EXPECT_TRUE(m_tracking.events.empty()) << k.kind;
            continue;
        }
        ASSERT_EQ(1u, m_tracking.events.size()) << k.kind;
        EXPECT_EQ(game::kTrackingEventResumeFromNotification, m_tracking.events[0].first);
        const std::vector<std::int64_t> values = {1234,        k.value, 321, 56,
                                                  resumes + 1, 42,      2,   game::GetTrackingLevelValue()};
        EXPECT_EQ(values, m_tracking.events[0].second) << k.kind;
    }

    // A friend's town is not the player's own: nothing is reported yet.
    m_maps.visitMode = 1;
    m_resumedFromNotification = true;
    m_tracking.events.clear();
    FrameAfter(17);
    // The flag stays set, so the report is postponed and not lost when the player comes back in a
    // friend's town.
    EXPECT_TRUE(m_resumedFromNotification);
    EXPECT_TRUE(m_tracking.events.empty());
}

// The session's networks post a story only while the player's automatic
// sharing option is on; the rest of what they answer is the shell's.
TEST_F(GameNeighboursTest, StoriesArePostedOnlyWhileAutomaticSharingIsOn) {
    Stories networks;
    Game::Services services = MakeServices();
    services.socialNetworks = &networks;
    // The old game is destroyed before the new one is made because the game is a singleton. The
    // new one gets only its services, so the session used below is its own and not the one from
    // SetUp.
    Game::DestroyInstance();
    m_game = new Game();
    m_game->SetServices(services);
    game::ISocialNetworks& session = m_game->GetSession().socialNetworks;
    for (const bool sharing : {false, true}) {
        m_features.sharing = sharing;
        // The level differs between the passes, 11 with sharing off and 12 with it on, so the
        // stored text shows which of the two calls got through.
        session.PostStory(3, 3, {{"lvl", sharing ? "12" : "11"}});
        // Asked in both passes: the option holds back stories only and must not change what the
        // player's login looks like.
        EXPECT_TRUE(session.IsLoggedIn(game::kSocialFacebook)) << sharing;
    }
    EXPECT_EQ(networks.posted, std::vector<std::string>{"3 3 &lvl=12"});
}

TEST_F(GameNeighboursTest, SocialNetwork6IsRetriedAfterEvery30000MsOfStepTime) {
    // A retry needs both a social manager and a network 6 that is not supported yet. The second
    // and third rows each break one of these conditions.
    const struct {
        bool snsManager;
        int supported;
        int retries;
    } cases[] = {{true, -1, 1}, {true, 6, 0}, {false, -1, 0}};
    for (const auto& c : cases) {
        // Every case starts with a new game, so the update count and the time gathered towards the
        // next retry begin at zero.
        Game::DestroyInstance();
        m_game = new Game();
        m_game->SetServices(MakeServices());
        m_online.snsManager = c.snsManager;
        m_others.supported = c.supported;
        m_log.clear();
        auto retries = [this] {
            return std::count(m_log.begin(), m_log.end(), std::string("social: init 6"));
        };
        // 1764 steps of 17 ms are 29 988 ms: not yet past 30 000.
        while (m_game->updateCount < 1764) FrameAfter(17);
        ASSERT_EQ(1764, m_game->updateCount);
        EXPECT_EQ(0, retries());
        // Step 1765 brings the sum to 30 005 ms, the first value beyond the limit, and so triggers
        // the retry.
        FrameAfter(17);
        EXPECT_EQ(c.retries, retries()) << c.snsManager << c.supported;
        // The count starts over: the next retry is 1765 steps later.
        while (m_game->updateCount < 2 * 1765 - 1) FrameAfter(17);
        EXPECT_EQ(c.retries, retries());
        // Step 3530 is 1765 steps after the first retry. Rows without a retry expect zero here
        // too, since twice nothing is nothing.
        FrameAfter(17);
        EXPECT_EQ(2 * c.retries, retries());
    }
}

TEST_F(GameNeighboursTest, TheUpdateNoticeIsAskedForByANewerMinimumAndBuiltOnceItCanBe) {
    m_others.minimum = "1.2.0";
    m_others.latest = "1.3.0";
    // The game's own version, from its configuration: its short version
    // (without the last character) is compared, as dotted numbers.
    auto files = std::make_shared<kestotest::MemoryFiles>();
    const std::string xml = R"(<?xml version="1.0"?><config gameversion="1.1.9a"/>)";
    // The configuration is served from memory under the name the game asks for. It has to be in
    // place before CGameConfig is created, which reads its version from there.
    files->files[kesto::String("gameconfig.xml")] = std::vector<std::uint8_t>(xml.begin(), xml.end());
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           files);
    CGameConfig::CreateInstance();
    // Checks the starting point: the trailing letter of 1.1.9a is gone. The comparisons with the
    // minimum versions below only mean something if this holds.
    ASSERT_EQ("1.1.9", CGameConfig::GetInstance()->GetShortGameVersion());
    // The minimum 1.2.0 is above the game's 1.1.9, so the resume only marks the notice as wanted;
    // building it is left to a later frame.
    m_game->Resume();
    EXPECT_TRUE(m_game->updateNoticePending);
    // Without a player or a network the notice waits.
    m_log.clear();
    // Neither player nor network yet; the frame after the next line has the player but still no
    // network. Both must leave the request standing.
    FrameAfter(17);
    m_player.exists = true;
    FrameAfter(17);
    EXPECT_EQ(0, std::count(m_log.begin(), m_log.end(), std::string("online: update notice")));
    EXPECT_TRUE(m_game->updateNoticePending);
    m_player.network = true;
    // Two frames, so that a notice built again on every frame would be counted twice.
    FrameAfter(17);
    FrameAfter(17);
    EXPECT_EQ(1, std::count(m_log.begin(), m_log.end(), std::string("online: update notice")));
    EXPECT_FALSE(m_game->updateNoticePending);

    // A minimum that is not newer, or no minimum, asks for nothing.
    for (const char* minimum : {"1.1.9", "1.0", "", "1.1.9.0"}) {
        m_others.minimum = minimum;
        m_game->Resume();
        EXPECT_FALSE(m_game->updateNoticePending) << minimum;
    }
}

TEST_F(GameNeighboursTest, TheWindowCountdownShowsItsWindowOrSilencesTheGameWhenItIsUp) {
    new game::SoundMgr(&m_sound);
    game::GUIMgr::CreateInstance()->AddLayout(std::make_unique<game::GUILayout>());
    game::CGui window(0, false, false, false, 1);
    FrameAfter(17);
    m_map.countdownWindow = &window;
    // Each frame takes one off: 2 becomes 1 on the first frame, with nothing shown, and 0 on the
    // second, which opens the window.
    m_game->windowCountdown = 2;
    FrameAfter(17);
    EXPECT_FALSE(game::GUIStack::GetInstance()->Contains(&window));
    FrameAfter(17);  // reaches 0
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&window));
    EXPECT_TRUE(m_sound.pauses.empty());
    game::GUIStack::GetInstance()->RemoveGui(&window);
    // The countdown has passed 0. The window was removed just before, so its absence shows that
    // only reaching 0 opens it and not every later frame.
    FrameAfter(17);  // -1: nothing more
    EXPECT_FALSE(game::GUIStack::GetInstance()->Contains(&window));

    // Already shown: the music pauses at once instead.
    game::GUIStack::GetInstance()->AddGui(&window);
    // From 1 a single frame reaches 0, this time with the window already on the stack.
    m_game->windowCountdown = 1;
    FrameAfter(17);
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&window));
    ASSERT_EQ(1u, m_sound.pauses.size());
    // Group mask 1 with a fade of 0, so the music stops without fading out.
    EXPECT_EQ(1u, m_sound.pauses[0].first);
    EXPECT_EQ(0.0f, m_sound.pauses[0].second);
}

// Layout 2 of the demo content, with empty layouts 0 and 1 before it.
void LoadLanguageLayout() {
    Json::Value json;
    std::string error;
    // A failed ASSERT leaves only this helper and not the test that called it, so the caller wraps
    // the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath("gui/level3.json"), json, error)) << error;
    std::vector<game::LayoutRecord> records;
    ASSERT_TRUE(larktool::LayoutFromJson(json, records, error)) << error;
    game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
    // Layouts are numbered by the order in which they are added; the two empty ones make the
    // language layout number 2.
    layouts->AddLayout(std::make_unique<game::GUILayout>());
    layouts->AddLayout(std::make_unique<game::GUILayout>());
    auto layout = std::make_unique<game::GUILayout>();
    layout->SetRecords(std::move(records));
    layouts->AddLayout(std::move(layout));
}

TEST_F(GameNeighboursTest, AFirstStartInAnUnknownLanguageSelectsOneAndGoesOnToTheSplash) {
    ASSERT_NO_FATAL_FAILURE(LoadLanguageLayout());
    // The test taps buttons, and touches need the manager to exist before they are sent.
    game::TouchManager::CreateInstance();
    m_language = "xx";
    m_fonts.missing = 9;  // Russian is still to come
    m_game->LoadSettings();
    auto* selection = dynamic_cast<game::GS_LangSelection*>(m_game->GetCurrentState());
    ASSERT_NE(nullptr, selection);
    EXPECT_EQ(1, std::count(m_log.begin(), m_log.end(), std::string("online: start pack worker")));
    FrameAfter(17);
    // Exactly one switch, to language 0: the unknown device language leads to English as a
    // stand-by while the choice is open.
    EXPECT_EQ(std::vector<int>{0}, m_fonts.switches);  // English until one is chosen

    // Only the languages 6 to 9 that are missing wait for a download.
    for (int language = 0; language < 10; ++language)
        EXPECT_EQ(language == 9, selection->GetWindow().ShowsDownload(language)) << language;

    // The centre of a language's button, in screen pixels.
    game::GUILayout* layout = selection->GetWindow().GetLayout();
    // Looks up the touch zone that belongs to the language's button and taps its middle. Press and
    // release each get a frame of their own, so the game handles them as two separate touches and
    // not as one.
    auto tap = [&](int language) {
        int zone = -1;
        for (int z = 0; z < layout->GetZoneCount(); ++z)
            if (layout->GetZoneElementIndex(z) == game::CLangSelectionGui::kFirstLanguageButton + language)
                zone = z;
        // Inside the lambda a failed ASSERT ends only the tap; the checks after it would then fail
        // as well.
        ASSERT_GE(zone, 0) << language;
        const game::GUILayout::ZoneRect r = layout->GetZoneRect(zone);
        const int x = static_cast<int>((r.left + r.right) / 2);
        const int y = static_cast<int>((r.top + r.bottom) / 2);
        m_game->OnTouchBegan(1, x, y);
        FrameAfter(17);
        m_game->OnTouchEnded(1, x, y);
        FrameAfter(17);
    };

    // Russian is missing: the alert, English kept, the selection stays.
    m_fonts.switches.clear();
    tap(9);
    EXPECT_EQ(selection, m_game->GetCurrentState());
    EXPECT_EQ(9, selection->GetSelectedLanguage());
    ASSERT_EQ(1u, m_alerts.messages.size());
    // Some switch must have happened, otherwise the loop below would pass without checking
    // anything.
    EXPECT_FALSE(m_fonts.switches.empty());
    for (int language : m_fonts.switches) EXPECT_EQ(0, language);

    // German is installed: applied, and the splash follows.
    m_fonts.switches.clear();
    tap(4);
    // One switch only, straight to German: the installed language is applied without going through
    // English again.
    EXPECT_EQ(std::vector<int>{4}, m_fonts.switches);
    EXPECT_NE(nullptr, dynamic_cast<game::GS_Splash*>(m_game->GetCurrentState()));

    // The alert's button after the selection is gone does nothing.
    m_game->stateMachine->DiscardAllStates();
    m_fonts.switches.clear();
    // The handler still comes from the alert shown for Russian. The true result proves that it
    // ran, so the empty list below means it did nothing and not that it was never called.
    EXPECT_TRUE(m_alerts.PressButton(0));
    EXPECT_TRUE(m_fonts.switches.empty());
}

}  // namespace

namespace {

TEST_F(GameNeighboursTest, TheProfileReachesTheGameTheTownAndTheWindowsThroughItsHost) {
    CEntityRWRegistry::ResetForTests();
    RegisterGameEntityReaders();
    // The state of the energy offer is kept outside any object the fixture owns, so it is cleared
    // at the start and again at the end of the test.
    game::CPopupGui::ResetEnergyOffer();
    CPlayer::ResetForTests();
    CPlayer* player = m_game->LoadPlayer();
    ASSERT_NE(player, nullptr);
    // The temporary folder holds no profile, so loading one makes a new player whose tutorial is
    // still open.
    EXPECT_TRUE(m_game->newPlayer);
    EXPECT_FALSE(m_game->tutorialFinished);

    EXPECT_FALSE(player->IsNetworkAvailable());
    // The player is not told about the change. It asks the game on each call, and the game asks
    // the lambda that reads this member.
    m_network = true;
    EXPECT_TRUE(player->IsNetworkAvailable()) << "the device's network";

    m_log.clear();
    // One update without the ban and one with it. The single warning counted below can therefore
    // only come from the second.
    player->Update(17);
    player->SetBannedFromGame(true);
    player->Update(17);
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "online: block warning"), 1);

    m_log.clear();
    // Reaching step 12 finishes the tutorial, which sets the game's flag, sends the pointcut and
    // asks for the minigame givers. The last of these is held back as long as there is no town
    // map.
    player->SetTutorialStep(12);
    EXPECT_TRUE(m_game->tutorialFinished);
    EXPECT_NE(std::find(m_log.begin(), m_log.end(),
                        R"(client: pointcut launch {"first_time":true,"resumed":false})"),
              m_log.end())
        << "the profile's pointcuts reach the online client";
    auto givers = [this] { return std::count(m_log.begin(), m_log.end(), "map: minigame givers"); };
    EXPECT_EQ(givers(), 0) << "no town map to place them on";

    // A save at step 5 names the guided house for the town written with it.
    m_gui.guidedItem = 644;
    // Written straight into the record, which puts the tutorial back to step 5 for the save and
    // for the second run up to step 12 further down.
    player->GetRecord().SetTutorialStep(5);
    m_game->SaveGame();
    EXPECT_EQ(player->GetTownSaveReset(), 644);
    EXPECT_EQ(player->GetTutorialStep(), 5);

    // The out-of-energy offer opens on the town map, unless a town loads.
    player->GetRecord().SetCurrency2(0);
    // The question about energy is also what opens the offer: with the currency at 0 it fails, and
    // where allowed the offer opens as part of the same call.
    EXPECT_FALSE(player->HasEnoughEnergy(1));
    EXPECT_FALSE(game::CPopupGui::IsEnergyOfferOpen()) << "no town map";
    {
        game::CGameMap map(game::NullSession(), 960.0f, 640.0f);
        // Runs over the addresses of the two flags, so each one is raised alone and lowered again.
        // Either is enough to hold the offer back.
        for (bool* loading : {&m_game->touchLocked, &m_game->loadingScreenActive}) {
            *loading = true;
            EXPECT_FALSE(player->HasEnoughEnergy(1));
            EXPECT_FALSE(game::CPopupGui::IsEnergyOfferOpen()) << "a town is loading";
            *loading = false;
        }
        // The same call with the map present and both flags down; only now does the offer open.
        EXPECT_FALSE(player->HasEnoughEnergy(1));
        EXPECT_TRUE(game::CPopupGui::IsEnergyOfferOpen());
        player->SetTutorialStep(12);
        // The log was not cleared since the first time step 12 was reached, so a total of 1 means
        // that this second time alone placed the givers.
        EXPECT_EQ(givers(), 1);
    }
    game::CPopupGui::ResetEnergyOffer();
    CEntityRWRegistry::ResetForTests();
}

// The HUD's social entries and the options window's social rows ask whether
// the player is blocked from social features and then show the social block
// warning; a player without the flag is not blocked.
TEST_F(GameNeighboursTest, TheSocialEntriesShowTheSocialBlockWarningToABlockedPlayer) {
    game::GUIMgr::CreateInstance();
    // Fills every number below the window's own with an empty layout, so the shipped one added
    // next lands at the index the window asks for.
    for (int i = 0; i < game::sns::CBlockGui::kLayout; ++i) apptest::AddLayout(apptest::kEmptyLayout);
    apptest::AddLayout(apptest::ShippedLayout(game::sns::CBlockGui::kLayout));
    // Neither the HUD nor the options get this object handed to them. That both follow its flag
    // shows that they ask the current player each time.
    CPlayer player;
    GameTownHud hud(*m_game);
    game::GameOptionsServices options{game::OptionsHost()};
    for (const bool banned : {false, true}) {
        player.SetBannedFromSocial(banned);
        EXPECT_EQ(hud.IsAccountBlocked(), banned);
        EXPECT_EQ(options.IsSociallyBanned(), banned);
    }
    game::sns::CBlockGui& warning = game::sns::CBlockGui::GetInstance();
    // Both entries lead to the same window, so it is closed after the first pass; otherwise the
    // second would find it on the stack without having opened it.
    for (const bool fromHud : {true, false}) {
        SCOPED_TRACE(fromHud ? "the HUD" : "the options window");
        if (fromHud) {
            hud.ShowBlockWarning();
        } else {
            options.ShowBlockedWarning();
        }
        EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&warning));
        // The window also has a form for a total block; the social entries must bring up the other
        // one.
        EXPECT_FALSE(warning.IsTotal());
        warning.Close();
        EXPECT_FALSE(game::GUIStack::GetInstance()->Contains(&warning));
    }
    // The window is a singleton that TearDown does not take down, so the test removes it itself.
    game::sns::CBlockGui::DestroyInstance();
}

}  // namespace
