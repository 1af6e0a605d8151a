// The town's content-pack prompts and its launch tracking: which prompt a
// town state decides once (the worker, a message, the download permission,
// the new-content flag or nothing), how the worker's messages become popups
// and flags, and the launch, snapshot, loading-time and departure events with
// the values the game answers.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownPlayer.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/testing/PackTestSupport.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/PopupAnswers.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "game/states/testing/TownVisit.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"

namespace {

using game::GS_Shire;
using game::TownSessions;
using game::DLC::DLCThreadManager;
using game::DLC::PackWorkerMessage;
using Values = std::vector<game::TrackingValue>;

// One TrackTownEvent call as it was received. The values keep the order they were sent in, because
// the tests compare them by position.
struct Event {
    int id;
    Values values;
};

// Stands in for the program around the town. The public fields are both the answers a test sets
// and the record of what the town did, and calls not overridden here fall to NoTownHost. One host
// lives through a whole test, so a test that loops over cases must put the fields it checks back
// by hand, for example events.clear() and pointcuts = 0.
class FakeHost : public game::NoTownHost {
public:
    bool IsReloadRequested() const override { return reloadRequested; }
    void ClearReloadRequest() override { reloadRequested = false; }
    void SetRestartPending() override { restartPending = true; }
    bool IsChildProtectionLimited() const override { return limited; }
    bool AreAllPacksReady() const override { return packsReady; }
    game::TownPlayerValues GetPlayerValues() const override { return player; }
    bool IsLaunchReportPending() const override { return launchReport; }
    void ClearLaunchReport() override { launchReport = false; }
    // Reads and zeroes in one step, so 95 seconds are handed out once and a second call gives 0.
    // The launch test relies on this to see that the counter was taken.
    std::int32_t TakePlaySeconds() override { return std::exchange(playSeconds, 0); }
    // Taken like the play time: the first call answers what the test set, later ones false, until
    // the test sets it again.
    bool TakeNewPlayer() override { return std::exchange(newPlayer, false); }
    // The type is written even when there is none; the return value tells the two apart. Zero is a
    // valid type, so the check is against negative numbers and not against zero.
    bool GetLaunchNotification(int& type) override {
        type = notification;
        return notification >= 0;
    }
    void ClearLaunchNotification() override { notification = -1; }
    // Succeeds whatever the test set, so in these tests a loading-time event that does not come is
    // due to another condition, such as newPlayer being false.
    bool GetLaunchTimes(game::LaunchTimes& out) const override {
        out = times;
        return true;
    }
    // The launch event is expected to carry this name split in two, "fr" and "CA", without the
    // encoding.
    std::string GetDeviceLocaleName() const override { return "fr_CA.UTF-8"; }
    void GetQuestCounts(std::int32_t& running, std::int32_t& total) const override {
        running = 2;
        total = 7;
    }
    std::int32_t CountAvailableShopItems() const override { return 30; }
    // Kept in call order: the launch is looked for at index 0, the snapshot at 1 and the loading
    // time at 2.
    void TrackTownEvent(int id, const Values& values) override { events.push_back({id, values}); }
    bool IsMarketingReady() const override { return marketingReady; }
    void TriggerLaunchPointcut() override { ++pointcuts; }
    void RequestServerTime() override { ++serverTimeRequests; }
    void TrackFiredNotifications() override { ++firedNotificationReports; }

    // Starts set, unlike the other flags. A worker message of kind 7 clears it, so the message
    // test sets it again before each case.
    bool reloadRequested = true;
    bool restartPending = false;
    bool limited = false;
    bool packsReady = false;
    game::TownPlayerValues player;
    bool launchReport = false;
    std::int32_t playSeconds = 0;
    bool newPlayer = false;
    // The type of the notification that started the program; -1 means that none did.
    int notification = -1;
    game::LaunchTimes times;
    bool marketingReady = false;
    std::vector<Event> events;
    int pointcuts = 0;
    int serverTimeRequests = 0;
    int firedNotificationReports = 0;
};

// Holds two small towns on disk, one that needs packs and one that does not, and a headless game
// that answers through the fakes below. The town sessions, the session tracking, the worker
// manager and the stream manager are shared by the whole process, so they are reset around each
// test; otherwise a launch reported by one test would count as done in the next.
class TownSessionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, so that whatever asks for the user folder from here on gets the temporary
        // directory and not a real one.
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        // No templates are loaded: every element of a town is one whose pack is missing.
        WriteTown("packtown", R"([{"tag": "DECO", "fields": {"ElementId": 1, "TemplateId": 1001, "TileX": 5,
                                   "TileY": 5}}])");
        // No elements, so no placeholders: the counterpart to "packtown", whose one element refers
        // to a template that is not loaded.
        WriteTown("plaintown", "[]");
        // Makes the two towns just written reachable by their bare names, which is how Enter asks
        // for them.
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::stream::StreamManager::GetMainGroup(), m_data.Path(), ""));
        game::GetTownSessions().ResetForTests();
        game::common::SessionTrackingMgr::ResetForTests();
        // Worker() dereferences the shared manager without a check, so one has to exist before any
        // test body runs.
        DLCThreadManager::Create();
        // The game is made last, over shared state that is already reset. Filling m_game also
        // gives m_gameHost something to answer with.
        m_game = std::make_unique<game::harness::HeadlessGame>();
        m_game->UseSession(m_session);
    }
    void TearDown() override {
        // The game goes before the map, since its machine still holds the town state that works on
        // that map.
        m_game.reset();
        m_map.reset();
        DLCThreadManager::GetShared().reset();
        game::GetTownSessions().ResetForTests();
        game::common::SessionTrackingMgr::ResetForTests();
        game::CElementFactory::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
        // The shell is a member of the fixture and ends with it, so the system must let go of its
        // address here.
        kesto::System::SetShell(nullptr);
    }

    // Builds a town document around the given element list, turns it into records and saves them
    // under the given name in the temporary directory. It returns void because the ASSERT macros
    // need that.
    void WriteTown(const std::string& name, const std::string& elements) {
        const std::string text =
            R"({"town": {"TownName": "T", "MapWidth": 40, "MapHeight": 40, "Population": 17},
                                     "elements": )" +
            elements + "}";
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(text, json, error)) << error;
        // The database is bound to its file by the path given here; nothing reaches the disk
        // before Save.
        tamsa::RecordDB db(m_data / name);
        ASSERT_TRUE(larktool::TownFromJson(json, db, error)) << error;
        ASSERT_TRUE(db.Save());
    }

    // The town loaded and its town state current, in the visit mode.
    GS_Shire& Enter(const std::string& townName, int visitMode = 0) {
        // The helper puts the map of the entered town into m_map. A test that enters a second town
        // therefore reads the second map through m_map afterwards.
        return game::harness::EnterShippedTown(*m_game, m_map, townName, visitMode);
    }
    // Updates the current state and draws nothing. What hangs on drawing, such as the loading-time
    // event, needs its own RenderState call.
    void Update() { m_game->Machine().UpdateCurrentState(); }

    DLCThreadManager& Worker() { return *DLCThreadManager::GetShared(); }
    // The worker ran to its end.
    void FinishRun() {
        // The start goes through m_job and counts as a launch like any other. A test that compares
        // launches must take its starting number after this call.
        DLCThreadManager::Start(m_job);
        Worker().MarkFinished();
    }

    // The texts of the popup windows on the window stack.
    static std::vector<std::string> PopupWindows() {
        // Collected in stack order. Windows of other types are passed over, so the HUD and the
        // like do not disturb a comparison with an empty list.
        std::vector<std::string> texts;
        for (const game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
            if (const auto* popup = dynamic_cast<const game::CPopupGui*>(window))
                texts.push_back(popup->GetText());
        }
        return texts;
    }
    // Searches from the back of the sub-state list, so with two popup states the one pushed later
    // is found. Null when there is none.
    static const game::GS_PopupState* TopPopupState(GS_Shire& town) {
        const auto& states = town.GetSubStates().GetStates();
        for (auto it = states.rbegin(); it != states.rend(); ++it) {
            if (const auto* popup = dynamic_cast<const game::GS_PopupState*>(it->get())) return popup;
        }
        return nullptr;
    }

    // Declared first because m_shell builds its folder from this path, and members are initialised
    // in the order of their declaration.
    kesto_test::TempDir m_data;
    kesto_test::UserFolderShell m_shell{m_data.Path() + "/"};
    FakeHost m_host;
    game::harness::TownPlayerStandIn m_player;
    packtest::CountingJobRunner m_job;
    std::unique_ptr<game::harness::HeadlessGame> m_game;
    // Bound to the pointer itself while that is still empty. SetUp fills m_game later, and the
    // host then answers for that game without being told.
    game::harness::LateGameHost m_gameHost{m_game};
    // Names just the parts these tests care about; the rest keep the defaults of Session.
    // Designated initialisers have to follow the order in which Session declares its members. The
    // session hooks are the shared object that the tests also reset and question directly.
    game::Session m_session{.buyStateMaker = game::OwnBuyStateMaker(),
                            .gameHost = m_gameHost,
                            .packJobRunner = m_job,
                            .townHost = m_host,
                            .townStateMakers = game::TownOwnStateMakers(),
                            .townSessionHooks = game::GetTownSessions(),
                            .townPlayer = m_player};
    std::unique_ptr<game::CGameMap> m_map;
};

using Texts = std::vector<std::string>;

TEST_F(TownSessionsTest, ATownWithoutPlaceholdersStartsTheWorkerOnceWithoutAPopup) {
    GS_Shire& town = Enter("plaintown");
    // The precondition of this test: with no placeholders the town needs no pack, so the worker
    // may start without asking.
    ASSERT_FALSE(m_map->ArePlaceholdersBuilt());
    Update();
    Update();
    // Two updates, one launch: the second update finds the prompt already decided.
    EXPECT_EQ(1, m_job.launches);
    EXPECT_TRUE(town.IsPackPromptDone());
    EXPECT_TRUE(game::harness::PopupStateTexts(town).empty());
    EXPECT_TRUE(PopupWindows().empty());
    // A running worker is not started again, even by a new town state.
    GS_Shire& next = Enter("plaintown");
    // The decision is kept per town state, so the new state takes its own; the launch count stays
    // at 1 because the worker is shared and still running.
    Update();
    EXPECT_EQ(1, m_job.launches);
    EXPECT_TRUE(next.IsPackPromptDone());
}

// The prompt table for a town that needs packs.
TEST_F(TownSessionsTest, ATownThatNeedsPacksDecidesItsPromptOnce) {
    const std::string noNetwork = "STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC";
    const std::string permission = "STR_DLC_DOWNLOAD_PERMIT";
    const std::string downloading = "STR_DOWNLOADING_PACKS";
    // One row is one situation and the answer expected in it. Visit mode 0 is the own town, 1 a
    // friend's and 2 the sample town. For example, a friend's town with a network and an
    // unfinished worker shows the downloading message, while the own town in the same situation
    // shows nothing.
    const struct {
        const char* name;
        int visitMode;
        bool limited;
        bool network;
        bool finished;
        bool ready;  // all packs ready, first session flag clear, level 4
        Texts popups;
        bool newContent;
    } cases[] = {
        {"own town offline", 0, false, false, false, false, {noNetwork}, false},
        {"own town, worker finished", 0, false, true, true, false, {permission}, false},
        {"own town, worker running", 0, false, true, false, false, {}, false},
        {"friend offline", 1, false, false, true, false, {noNetwork}, false},
        {"friend, worker finished", 1, false, true, true, false, {permission}, false},
        {"friend while packs download", 1, false, true, false, false, {downloading}, false},
        {"friend, packs ready", 1, false, true, false, true, {}, true},
        {"allowed sample town while packs download", 2, true, true, false, false, {downloading}, false},
        {"sample town without the limit", 2, false, false, false, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row, so that a worker marked finished in one row does not count
        // as finished in the next.
        DLCThreadManager::Create();
        m_host.limited = c.limited;
        m_host.player.networkAvailable = c.network;
        // Three settings move together with `ready`: packs ready, reload request clear and level
        // 4, against not ready, set and 3 in the other rows. That makes "friend, packs ready" the
        // one row that may raise the new-content flag.
        m_host.packsReady = c.ready;
        m_host.reloadRequested = !c.ready;
        m_host.player.level = c.ready ? 4 : 3;
        m_host.restartPending = false;
        // Must stand before the launch count is read, since finishing a run launches once itself.
        if (c.finished) FinishRun();
        const int launches = m_job.launches;
        GS_Shire& town = Enter("packtown", c.visitMode);
        // Confirms that the element without a template did become a placeholder; without one the
        // table would test the wrong branch.
        ASSERT_TRUE(m_map->ArePlaceholdersBuilt());
        Update();
        // The second update would add the same text again if the decision were not kept, and the
        // comparison of the whole list would then fail.
        Update();
        EXPECT_EQ(c.popups, game::harness::PopupStateTexts(town));
        EXPECT_EQ(c.newContent, m_host.restartPending);
        EXPECT_EQ(launches, m_job.launches) << "no worker started without the player's word";
    }
}

// The permission's buttons: OK starts the worker; cancel turns the
// placeholders off and says the packs are missing; in another town it also
// takes the player home.
TEST_F(TownSessionsTest, ThePermissionStartsTheWorkerOrTurnsThePlaceholdersOff) {
    // With a network and a finished worker in the own town the prompt is the download permission,
    // as in the second row of the table above.
    m_host.player.networkAvailable = true;
    FinishRun();
    GS_Shire& town = Enter("packtown");
    Update();
    const game::GS_PopupState* popup = TopPopupState(town);
    ASSERT_NE(popup, nullptr);
    const int launches = m_job.launches;
    // The search hands out a const pointer, but the state itself is not const, so casting it away
    // is allowed. OnOk is called on the state, past the popup window.
    const_cast<game::GS_PopupState*>(popup)->OnOk();
    EXPECT_EQ(launches + 1, m_job.launches);
    EXPECT_TRUE(m_map->ArePlaceholdersActive());

    // The cancel handler is static and reaches the town through the game host. It is called
    // directly here, after OK, to look at its effects alone.
    TownSessions::OnNeededPacksDeclined(m_gameHost);
    EXPECT_FALSE(m_map->ArePlaceholdersActive());
    Texts popups = game::harness::PopupStateTexts(town);
    // Sorted so that the comparison does not depend on the order of the sub-states. The permission
    // is still listed because no update has run since it was answered.
    std::sort(popups.begin(), popups.end());
    EXPECT_EQ((Texts{"STR_DLC_DOWNLOAD_PERMIT", "STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC"}), popups);
}

// The permission's corner zone and the back key cancel as its cancel button
// does: no worker, the placeholders off.
TEST_F(TownSessionsTest, ThePermissionsCornerAndBackKeyNeverStartTheWorker) {
    m_host.player.networkAvailable = true;
    // Once is enough for both rounds: cancelling starts no worker, so the finished one is still
    // finished when the second round asks.
    FinishRun();
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "the back key" : "the corner zone");
        // A new town for each answer, since the first answer turned the placeholders off and the
        // check before the answer wants them on.
        GS_Shire& town = Enter("packtown");
        Update();
        const game::GS_PopupState* state = TopPopupState(town);
        ASSERT_NE(state, nullptr);
        // The answer goes to the window and not to the state, so the way from the corner zone and
        // the back key to the cancel handler is tested too.
        game::CPopupGui* popup = state->GetOpenPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->GetText(), "STR_DLC_DOWNLOAD_PERMIT");
        ASSERT_TRUE(m_map->ArePlaceholdersActive());
        const int launches = m_job.launches;
        game::harness::Answer(
            *popup, backKey ? game::harness::PopupAnswer::kBackKey : game::harness::PopupAnswer::kCorner);
        EXPECT_EQ(launches, m_job.launches);
        EXPECT_FALSE(m_map->ArePlaceholdersActive());
    }
}

// Messages the worker posts become window popups (the text by whether the
// town needs packs) or flags; unknown kinds are dropped. Nothing is read
// during the tutorial: the messages wait for a town that reads them.
TEST_F(TownSessionsTest, WorkerMessagesBecomePopupsAndFlagsAndWaitDuringTheTutorial) {
    // Step 10 is still inside the tutorial for the pack prompts, and step 12, set further down, is
    // past it.
    m_player.tutorialStep = 10;
    GS_Shire& town = Enter("plaintown");
    // Posted while the town is not reading. It has to stay in the worker's queue and not be
    // dropped.
    Worker().Post({6, 0});
    Update();
    EXPECT_FALSE(town.IsPackPromptDone()) << "nothing before the tutorial's end";
    EXPECT_TRUE(PopupWindows().empty());
    EXPECT_EQ(0, m_job.launches);
    m_player.tutorialStep = 12;
    Update();
    EXPECT_EQ((Texts{"STR_POPUP_NO_HDD_FOR_UNUSED_DLC"}), PopupWindows()) << "the waiting message";

    // Kinds 2 and 5 share the network text and 6 has the disk-space text; the town decides between
    // the UNUSED and the NEEDED wording. Kind 7 raises the new-content flag. Kind 3 is expected to
    // have no effect, like the unknown 99.
    const struct {
        const char* town;
        std::int32_t kind;
        const char* popup;  // null: none
        bool newContent;
    } cases[] = {
        {"plaintown", 2, "STR_POPUP_NO_INTERNET_FOR_UNUSED_DLC", false},
        {"plaintown", 5, "STR_POPUP_NO_INTERNET_FOR_UNUSED_DLC", false},
        {"plaintown", 6, "STR_POPUP_NO_HDD_FOR_UNUSED_DLC", false},
        {"packtown", 2, "STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC", false},
        {"packtown", 5, "STR_POPUP_NO_INTERNET_FOR_NEEDED_DLC", false},
        {"packtown", 6, "STR_POPUP_NO_HDD_FOR_NEEDED_DLC", false},
        {"packtown", 7, nullptr, true},
        {"packtown", 3, nullptr, false},
        {"packtown", 99, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.town) + " " + std::to_string(c.kind));
        // The window stack is shared and outlives a town, so popups of the row before have to go.
        game::GUIStack::GetInstance()->Clear();
        m_host.restartPending = false;
        // Set again for each row because kind 7 clears it, which is the very thing checked below.
        m_host.reloadRequested = true;
        Enter(c.town);
        Update();  // the prompt, with nothing posted yet
        // Cleared again after the prompt, so that what is found later can come from the posted
        // message alone.
        game::GUIStack::GetInstance()->Clear();
        ASSERT_TRUE(m_map->ArePlaceholdersActive());
        Worker().Post({c.kind, 0});
        Update();
        EXPECT_EQ(c.popup != nullptr ? Texts{c.popup} : Texts{}, PopupWindows());
        EXPECT_EQ(c.newContent, m_host.restartPending);
        EXPECT_EQ(c.newContent, !m_host.reloadRequested) << "packs installed clear the reload request";
        // Placeholders stay on just for messages that do nothing. A popup turns them off, and so
        // does new content: kind 3 leaves them on, kinds 6 and 7 do not.
        EXPECT_EQ(c.popup == nullptr && !c.newContent, m_map->ArePlaceholdersActive());
        PackWorkerMessage left;
        // Holds for kind 99 too: an unknown message is taken from the queue and dropped, so it
        // cannot block those behind it.
        EXPECT_FALSE(Worker().TakeMessage(left)) << "every message was taken";
    }
}

TEST_F(TownSessionsTest, TheLocaleAndNotificationCodes) {
    // The language ends at '_' or '-', the country at '.' or '@': "de_DE@euro" gives "de" and
    // "DE". Without a country, "US" is filled in, so "ja" gives "ja" and "US". "C", "POSIX", an
    // empty name and null give "en" and "US".
    const struct {
        const char* lang;
        const char* language;
        const char* country;
    } locales[] = {{"fr_CA.UTF-8", "fr", "CA"},
                   {"de_DE@euro", "de", "DE"},
                   {"pt-BR", "pt", "BR"},
                   {"ja", "ja", "US"},
                   {"C", "en", "US"},
                   {"POSIX", "en", "US"},
                   {"", "en", "US"},
                   {nullptr, "en", "US"}};
    for (const auto& l : locales) {
        const game::DeviceLocale locale = game::ParseLocale(l.lang);
        EXPECT_EQ(l.language, locale.language) << (l.lang != nullptr ? l.lang : "null");
        EXPECT_EQ(l.country, locale.country) << (l.lang != nullptr ? l.lang : "null");
    }
    // Indexed by notification type; types 1 and 3 have the value 0. Type 9 lies past the table and
    // comes back as it is. The launch test below uses the entries for types 2 and 5.
    const std::int64_t codes[] = {13167, 0, 33086, 0, 108456, 20894, 21249, 41728};
    for (int type = 0; type < 8; ++type) EXPECT_EQ(codes[type], game::GetLaunchTrackingValue(type));
    EXPECT_EQ(9, game::GetLaunchTrackingValue(9));
}

// The first own-town update reports the launch (13032, or 13037 when a
// notification started the program) and the snapshot 51904 in the same
// frame, once; other towns wait for it.
TEST_F(TownSessionsTest, TheFirstOwnTownUpdateReportsTheLaunchOnce) {
    const struct {
        int notification;
        int event;
        std::int64_t code;
    } cases[] = {{-1, TownSessions::kEventLaunch, 0},
                 {2, TownSessions::kEventLaunchFromNotification, 33086},
                 {5, TownSessions::kEventLaunchFromNotification, 20894}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notification);
        // The launch is reported once per program start, so each case has to begin as a new start.
        game::GetTownSessions().ResetForTests();
        m_host.events.clear();
        m_host.launchReport = true;
        m_host.notification = c.notification;
        m_host.playSeconds = 95;
        m_host.player = {1450, 5, 30, 3, true};

        // A friend's town comes first: it must leave the pending report alone, so that the own
        // town can still send it.
        Enter("plaintown", 1);
        Update();
        EXPECT_TRUE(m_host.events.empty()) << "a friend's town sends no launch";

        Enter("plaintown");
        Update();
        ASSERT_EQ(2u, m_host.events.size());
        const Event& launch = m_host.events[0];
        EXPECT_EQ(c.event, launch.id);
        const std::int64_t resumes = game::common::SessionTrackingMgr::GetResumeCount();
        // The last value of the snapshot is compared with the last value of the launch. The two
        // events must agree on it, and the test does not fix its number.
        const std::int64_t level = m_host.events[1].values.back().integer;
        const std::int64_t population = m_map->GetTownRecord().GetPopulation();
        // The leading values of the launch without a notification. The population and the resume
        // count are read from the running program and the rest was set above.
        Values expected{1450, population, std::string("fr"), std::string("CA"), 5, resumes, 95};
        // A notification puts its code in second place and moves the others back: with type 2 the
        // list begins 1450, 33086, population.
        if (c.notification >= 0) expected.insert(expected.begin() + 1, c.code);
        // At least two more values must follow the compared part. Checking the length first also
        // keeps the iterators below inside the vector.
        ASSERT_GE(launch.values.size(), expected.size() + 2);
        EXPECT_EQ(expected, Values(launch.values.begin(), launch.values.begin() + expected.size()));
        EXPECT_EQ(level, launch.values.back().integer);
        EXPECT_EQ((Values{5, 1450, 30 + 7, 30, 0, 2, 0, 0, 0, level}), m_host.events[1].values);
        EXPECT_EQ(m_host.notification, -1) << "the notification is reported once";
        EXPECT_FALSE(m_host.launchReport);
        EXPECT_EQ(0, m_host.playSeconds) << "the play-time counter starts over";

        Update();
        EXPECT_EQ(2u, m_host.events.size()) << "once per program start";
    }
}

// The "launch" pointcut waits for the marketing engine; the loading time is
// reported by the next render of a fresh install (a pause before the start
// not counted), and only then.
TEST_F(TownSessionsTest, ThePointcutWaitsForTheEngineAndAFreshInstallReportsItsLoadingTime) {
    // A row gives the pause and the resume times in milliseconds and the seconds expected. Without
    // a pause, 10999 - 1000 = 9999 ms makes 9 whole seconds. With a pause from 4000 to 7000, 3000
    // ms come off and 6999 ms make 6.
    const struct {
        bool fresh;
        std::uint64_t pause, resume;
        std::int64_t seconds;  // -1: no event
    } cases[] = {{true, 0, 0, 9}, {true, 4000, 7000, 6}, {true, 500, 800, 9}, {false, 0, 0, -1}};
    for (const auto& c : cases) {
        game::GetTownSessions().ResetForTests();
        m_host.events.clear();
        m_host.launchReport = true;
        m_host.newPlayer = c.fresh;
        m_host.marketingReady = false;
        m_host.pointcuts = 0;
        m_host.times = {1000, c.pause, c.resume, 10999};
        GS_Shire& town = Enter("plaintown");
        Update();
        // Pending after the first update in each row, even when the player is not new.
        EXPECT_TRUE(game::GetTownSessions().IsLoadTimeEventPending());
        // The draw settles the pending event either way: it sends it for a new player and drops it
        // for the others.
        town.RenderState();
        EXPECT_FALSE(game::GetTownSessions().IsLoadTimeEventPending());
        // The launch and the snapshot came with the update, so a loading-time event is the third
        // one. Its second value holds the seconds.
        const bool reported =
            m_host.events.size() == 3 && m_host.events[2].id == TownSessions::kEventLoadingTime;
        EXPECT_EQ(c.seconds >= 0, reported) << c.pause;
        if (reported) {
            EXPECT_EQ(c.seconds, m_host.events[2].values[1].integer) << c.pause;
        }

        for (int i = 0; i < 3; ++i) Update();
        EXPECT_EQ(0, m_host.pointcuts) << "never while the engine is not ready";
        EXPECT_TRUE(game::GetTownSessions().IsLaunchPointcutPending());
        m_host.marketingReady = true;
        // The first update with the engine ready fires the pointcut that waited, and the second
        // must not fire it again.
        Update();
        Update();
        EXPECT_EQ(1, m_host.pointcuts);
    }
    // One for each of the four rows. Unlike the pointcuts, these two counters are not reset inside
    // the loop.
    EXPECT_EQ(4, m_host.serverTimeRequests);
    EXPECT_EQ(4, m_host.firedNotificationReports);
}

// A launch the ready engine heard on a return to the foreground takes the
// place of the start's, still waiting: the launch is reported once.
TEST_F(TownSessionsTest, ALaunchReportedOnTheReturnDropsTheStartsWaitingOne) {
    game::GetTownSessions().ResetForTests();
    m_host.launchReport = true;
    m_host.marketingReady = false;
    m_host.pointcuts = 0;
    Enter("plaintown");
    Update();
    ASSERT_TRUE(game::GetTownSessions().IsLaunchPointcutPending());
    // The engine is made ready before the report, so the next update would fire the waiting
    // pointcut if it were still there.
    m_host.marketingReady = true;
    // Only tells the sessions that the launch was reported elsewhere. It does not go through the
    // host, so the count must stay 0.
    game::GetTownSessions().LaunchPointcutReported();
    Update();
    Update();
    EXPECT_EQ(0, m_host.pointcuts);
    EXPECT_FALSE(game::GetTownSessions().IsLaunchPointcutPending());
}

// A quest congratulation keeps a departure waiting; the departure that
// waited is reported when it finally runs, an immediate one is not.
TEST_F(TownSessionsTest, OnlyADepartureThatWaitedIsReported) {
    // Refuses to be cancelled even when forced, so the departure has no way around it and must
    // wait until the test pops it.
    class Congratulation : public game::GameState {
    public:
        void ResumeState() override {}
        void UpdateState() override {}
        void RenderState() override {}
        std::int32_t GetType() const override { return game::kStateTypeQuestCongrats; }
        bool CanBeCancelled(bool) override { return false; }
    };
    // A friend's town with no launch report pending: the event list can then hold nothing but
    // departures.
    GS_Shire& town = Enter("plaintown", 1);
    town.PushLoadingState();
    EXPECT_TRUE(m_host.events.empty()) << "an immediate departure";

    GS_Shire& waiting = Enter("plaintown", 1);
    auto* congratulation = new Congratulation();
    waiting.PushSubState(congratulation, false, 0, true);
    waiting.PushLoadingState();
    // Distinguishes this call from the one above: the departure was noted but not carried out.
    ASSERT_TRUE(waiting.IsLeavePending());
    Update();
    EXPECT_TRUE(m_host.events.empty());
    waiting.GetSubStates().PopState(false);
    // The idle tool, cancelled by the congratulation, comes back first.
    Update();
    Update();
    ASSERT_EQ(1u, m_host.events.size());
    EXPECT_EQ(TownSessions::kEventDeparture, m_host.events[0].id);
    // The event carries two values; the first is a fixed one and the second is left unchecked.
    ASSERT_EQ(2u, m_host.events[0].values.size());
    EXPECT_EQ(TownSessions::kDepartureValue, m_host.events[0].values[0].integer);
}

}  // namespace
