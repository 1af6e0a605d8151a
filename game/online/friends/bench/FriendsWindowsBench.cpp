// The friends windows on the demo layouts of data/gui, on the window stack
// of a headless game (layout drawing goes to the layout manager's null
// canvas, texts to the null fonts: the figures are the windows' own work):
// one draw of the invite window with a page of 200 friends on the Facebook
// tab of the social-network manager (their data handed in as its event), and the
// world map's friend bubble opened over an island and closed by a tap
// outside, through one stack update; one draw of the send-gift state's friend
// window with 200 available friends (the Facebook tab's data cache and a
// friend cache of the benchmark's) and one of its gift window with 60 gifts.

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/online/friends/FriendBubbleGui.h"
#include "game/online/friends/InviteFriendGui.h"
#include "game/online/friends/SelectFriendGui.h"
#include "game/online/friends/SelectGiftGui.h"
#include "game/online/social/SNSDataCache.h"
#include "game/online/social/SNSManager.h"
#include "game/onlinecore/FriendCache.h"
#include "game/player/GameConfig.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/SocialEvents.h"
#include "game/states/testing/HeadlessGame.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/SNSWrapperBase.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"
#include "webtools/Log.h"

namespace {

// The one network id used for the library's start, the data cache and the events; they have to
// agree for the windows to find their friends.
constexpr int kFacebook = sociallib::CLIENT_SNS_FACEBOOK;

// A network whose player is logged in once it is initialised.
class LoggedIn : public sociallib::SNSWrapperBase {
public:
    // Completes the start within the call: the network is marked initialised on the client, if
    // there is one, and the request is set to success, so no later answer is needed.
    void init(sociallib::SNSRequestState& request) override {
        if (client() != nullptr) client()->setSNSInitialized(kFacebook);
        request.m_state = sociallib::SNS_REQUEST_STATE_SUCCESS;
    }
    bool isLoggedIn() override { return true; }
};

// The library with Facebook alone, its player logged in, and a
// social-network manager over it, past the network's start.
struct FacebookWorld {
    // The manager is built over the library, so the library is declared first: it is constructed
    // before the manager and destroyed after it. The ten updates let the manager work through the
    // network's start before a benchmark uses it.
    FacebookWorld() : library(Settings()), manager(library, Host()) {
        library.initSNS(kFacebook);
        for (int i = 0; i < 10; ++i) manager.Update();
    }
    static sociallib::ClientSNSInterface::Settings Settings() {
        sociallib::ClientSNSInterface::Settings settings;
        // Answers any file name with the same configuration, which lists Facebook alone, so the
        // library reads nothing from disk.
        settings.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"Facebook":{}}}})");
        };
        settings.makeAdapter = [](int) { return std::make_unique<LoggedIn>(); };
        return settings;
    }
    static game::sns::SNSHost Host() {
        game::sns::SNSHost host;
        host.networkReachable = [] { return true; };
        return host;
    }
    sociallib::ClientSNSInterface library;
    game::sns::SNSManager manager;
};

// Passes the game's update and draw on to the window stack, so that one headless frame also steps
// the windows on it.
struct StackState : game::GameState {
    void ResumeState() override {}
    void UpdateState() override {
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override { game::GUIStack::GetInstance()->Render(); }
};

// A friend cache filled directly by the benchmark. It has no portraits to give, so the friend
// window is drawn without loaded pictures.
struct Cache : game::IFriendCache {
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }
    Friends friends;
};

// The layouts of GUIMgr up to `index`, the demo layout there.
void AddLayouts(game::Session& session, int index) {
    game::GUIMgr* layouts = game::GUIMgr::CreateInstance();
    layouts->UseSession(session);
    // A layout is found by its position, so empty layouts take the places below the wanted one.
    for (int i = 0; i <= index; ++i) {
        auto layout = std::make_unique<game::GUILayout>();
        if (i == index) {
            // File numbers start at one and layout numbers at zero: layout 14 is read from
            // level15.json, after 14 empty layouts.
            std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level" + std::to_string(i + 1) + ".json");
            std::stringstream json;
            json << in.rdbuf();
            Json::Value spec;
            std::string error;
            std::vector<game::LayoutRecord> records;
            // If the file is missing or does not parse, the layout is still added, without
            // records, and the positions stay right.
            if (larktool::ParseJson(json.str(), spec, error) &&
                larktool::LayoutFromJson(spec, records, error))
                layout->SetRecords(std::move(records));
        }
        layouts->AddLayout(std::move(layout));
    }
}

// Sets up the game, plays the network's two answers to the window by hand, checks that the page is
// complete and then times the draw alone.
void InviteWindowDrawTwoHundredFriends(benchmark::State& state) {
    ovwebtools::SetLogSink([](int, const std::string&) {});
    vonder_setNetworkProbe([] { return true; });
    kesto::stream::StreamManager::ResetForTests();
    auto files = std::make_shared<kestotest::MemoryFiles>();
    // The page size comes from the game configuration; 200 lets all the friends made below onto
    // one page.
    const std::string config = "<?xml version=\"1.0\"?>\n<config maxDisplayedFriends=\"200\"/>\n";
    files->files[kesto::String("gameconfig.xml")] = std::vector<std::uint8_t>(config.begin(), config.end());
    game::Session session;
    AddLayouts(session, game::sns::CInviteFriendGui::kLayout);
    auto headless = std::make_unique<game::harness::HeadlessGame>();
    headless->UseSession(session);
    // The in-memory files are added before CGameConfig is created, so that its gameconfig.xml can
    // be found there.
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           files);
    CGameConfig::CreateInstance();
    game::GUIStack::GetInstance()->UseSession(session);
    headless->Machine().PushState(new StackState());
    game::GameEventManager::CreateInstance();
    {
        // The inner block ends the window, the manager and the library before the event manager
        // and the other singletons are destroyed below.
        FacebookWorld world;
        sociallib::ClientSNSInterface& library = world.library;
        game::sns::SNSManager& manager = world.manager;
        const auto cache = manager.GetDataCache(kFacebook);
        std::vector<std::string> ids;
        std::map<std::string, game::SocialUserData> users;
        for (int i = 0; i < 200; ++i) {
            const std::string id = "f" + std::to_string(1000 + i);
            ids.push_back(id);
            users[id].fields = {{"id", id}, {"name", "Friend " + id}};
        }
        // The friend ids go into the data cache before the window exists, because the first event
        // below reports only that the request succeeded and carries no ids.
        cache->SetList(game::sns::TSNSData::kFriendsToInvite, ids);
        game::sns::CInviteFriendGui window(
            session, [](bool) {}, [] {});
        game::GUIStack::GetInstance()->AddGui(&window);
        // Drops what the window has asked of the library, so that the events dispatched here are
        // the answers it gets. The same is done again before the second event, as the first may
        // lead to a new request.
        library.cancelAllRequests();
        game::GameEventManager::GetInstance()->Dispatch(boost::make_shared<game::SNSRequestStatusEvent>(
            game::kEventSocialFriendsOthers, true, kFacebook));
        library.cancelAllRequests();
        // The second answer brings the names, keyed by the same ids as the list: f1000 to f1199.
        game::GameEventManager::GetInstance()->Dispatch(
            boost::make_shared<game::SNSUserDataStatusEvent>(true, kFacebook, users));
        // One frame lets the window take in the answers before its sorted list is checked and the
        // timing starts.
        headless->Frame();
        if (window.GetSortedIds().size() != 200) state.SkipWithError("the page did not load");
        for (auto _ : state) window.Render();
        state.SetItemsProcessed(state.iterations() * 200);
        // The stack was given the address of a local variable, so the window must be taken off
        // before it goes out of scope.
        game::GUIStack::GetInstance()->RemoveGui(&window);
    }
    game::GameEventManager::DestroyInstance();
    // The probe and the log sink are global to the process; the probe is cleared here so that
    // later code does not get this one's constant answer.
    vonder_setNetworkProbe(nullptr);
    headless.reset();
    CGameConfig::DestroyInstance();
    game::GUIMgr::DestroyInstance();
    kesto::stream::StreamManager::ResetForTests();
}
BENCHMARK(InviteWindowDrawTwoHundredFriends);

// Each pass makes a popup, opens it, taps outside and runs one update, so the measured time covers
// the bubble's whole life, its destruction included.
void BubbleOpenAndClose(benchmark::State& state) {
    game::Session session;
    AddLayouts(session, game::sns::CFriendBubbleGui::kLayout);
    auto headless = std::make_unique<game::harness::HeadlessGame>();
    headless->UseSession(session);
    game::GUIStack::GetInstance()->UseSession(session);
    headless->Machine().PushState(new StackState());
    game::sns::FriendBubbles bubbles([](const std::string&) {});
    // The bubble is anchored at (480, 400), far enough from the tap at (40, 40) for the tap to
    // fall outside its body.
    const game::FriendPopupRequest request{480.0f, 400.0f, "facebook:77", "Bea", 12};
    int closed = 0;
    for (auto _ : state) {
        std::unique_ptr<game::IFriendIslandPopup> popup = bubbles.MakePopup();
        popup->Open(request, [&closed] { ++closed; });
        game::GUIStack::GetInstance()->OnTouchPress(1, {40.0f, 40.0f});
        // The press only asks for the close; the stack carries it out in this update, while the
        // popup is still alive, and the callback then counts it.
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    // One close is expected for each pass, so a lower count means a bubble survived its tap and a
    // higher one that a callback ran twice.
    if (closed != static_cast<int>(state.iterations())) state.SkipWithError("a bubble stayed open");
    headless.reset();
    game::GUIMgr::DestroyInstance();
}
BENCHMARK(BubbleOpenAndClose);

void FriendWindowDrawTwoHundredFriends(benchmark::State& state) {
    ovwebtools::SetLogSink([](int, const std::string&) {});
    vonder_setNetworkProbe([] { return true; });
    // Declared before the session that is given it, so it is destroyed after the session.
    Cache cache;
    game::Session session{.friendCache = cache};
    AddLayouts(session, game::sns::CSelectFriendGui::kLayout);
    auto headless = std::make_unique<game::harness::HeadlessGame>();
    headless->UseSession(session);
    game::GUIStack::GetInstance()->UseSession(session);
    headless->Machine().PushState(new StackState());
    game::GameEventManager::CreateInstance();
    {
        FacebookWorld world;
        game::sns::SNSManager& manager = world.manager;
        const auto data = manager.GetDataCache(kFacebook);
        for (int i = 0; i < 200; ++i) {
            const std::string id = "f" + std::to_string(1000 + i);
            // The two caches use different keys for one friend: the data cache of a single network
            // takes the bare id, f1000, while the friend cache adds the network's name,
            // facebook:f1000.
            data->SetUserData(id, sociallib::SNSUserData({{"id", id}, {"name", "Friend " + id}}));
            cache.friends["facebook:" + id] = std::make_shared<CFriendCacheDataEntity>();
        }
        // Both callbacks are left empty, as the benchmark sends the window no touch or click.
        game::sns::CSelectFriendGui window(session, {}, {});
        game::GUIStack::GetInstance()->AddGui(&window);
        headless->Frame();
        // A friend missing from the window would make the draw cheaper and the figure wrong, so
        // the count is checked before timing.
        if (window.GetAvailableIds().size() != 200) state.SkipWithError("the friends did not load");
        for (auto _ : state) window.Render();
        state.SetItemsProcessed(state.iterations() * 200);
        game::GUIStack::GetInstance()->RemoveGui(&window);
    }
    game::GameEventManager::DestroyInstance();
    vonder_setNetworkProbe(nullptr);
    headless.reset();
    game::GUIMgr::DestroyInstance();
}
BENCHMARK(FriendWindowDrawTwoHundredFriends);

// Draws the gift grid with a default session. The window gets its gifts in the constructor, so the
// list is complete before the window is made.
void GiftWindowDrawSixtyGifts(benchmark::State& state) {
    game::Session session;
    AddLayouts(session, game::sns::CSelectGiftGui::kLayout);
    auto headless = std::make_unique<game::harness::HeadlessGame>();
    headless->UseSession(session);
    game::GUIStack::GetInstance()->UseSession(session);
    headless->Machine().PushState(new StackState());
    {
        game::sns::CSelectGiftGui::Gifts gifts;
        for (int i = 0; i < 60; ++i) {
            auto gift = std::make_shared<CFreeGiftEntity>();
            gift->SetId(i);
            gift->SetTemplateId(5000 + i);
            // Levels run from 1 to 10 and repeat, six gifts to each level: gifts 0, 10 and 20 need
            // level 1, gift 59 needs level 10. The window therefore has equal levels to order.
            gift->SetUnlockLevel(1 + i % 10);
            gifts.push_back(gift);
        }
        game::sns::CSelectGiftGui window(std::move(gifts), {}, {});
        game::GUIStack::GetInstance()->AddGui(&window);
        headless->Frame();
        // The grid's height depends on the gifts in a row: 60 gifts make 15 rows of four or 12
        // rows of five. The check therefore asks only that there are rows.
        if (window.GetRowCount() == 0) state.SkipWithError("no rows");
        for (auto _ : state) window.Render();
        // Counts gifts handed to the window per draw, whether or not a gift's row is in view.
        state.SetItemsProcessed(state.iterations() * 60);
        game::GUIStack::GetInstance()->RemoveGui(&window);
    }
    headless.reset();
    game::GUIMgr::DestroyInstance();
}
BENCHMARK(GiftWindowDrawSixtyGifts);

}  // namespace
