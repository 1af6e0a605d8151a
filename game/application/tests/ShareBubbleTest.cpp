// The social-network bubble against the game's social-network manager over
// the real social library, whose canned test networks answer as Facebook,
// Sina Weibo and the community service (logins, their sign-in chain, posts),
// and the game's event bus: its online, offline and Chinese looks (layout 78
// of the shipped sources), connect mode's login and callback, share mode's
// one share per network, the Sina Weibo share on a worker collected by the
// update (made on the main thread), the failed login's tracking, and events
// after the bubble went.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datarecords/entities/SNSShareMsgManager.h"
#include "game/application/SNSSelectionBubbleGui.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/online/social/CommunityScreen.h"
#include "game/online/social/SNSManager.h"
#include "game/online/social/SocialNetworksAnswer.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"
#include "game/states/testing/HeadlessGame.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/TestNetworks.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::CSNSSelectionBubbleGui;
using Bubble = CSNSSelectionBubbleGui;
using Log = std::vector<std::string>;

// The library's canned test network answering as another network: logged
// in once its login ran (unless it refuses), every post recorded with its
// message.
class CannedNetwork : public sociallib::CannedSNSWrapper {
public:
    // Builds its ids from the network number, so network 4 answers as "uid4". The log is held by
    // reference and has to outlive the library that owns this object.
    CannedNetwork(int network, Log& log)
        : CannedSNSWrapper(network, "", "uid" + std::to_string(network), "Player"),
          m_network(network),
          m_log(log) {}
    // Reads a plain public flag, so a test can set it and skip the login altogether.
    bool isLoggedIn() override { return loggedIn; }
    // The attempt is logged before the refusal is looked at, so a refused login leaves its "login"
    // line too. An accepted one goes on to the base class, and the flag itself changes through
    // setLoggedIn.
    void login(sociallib::SNSRequestState& request) override {
        m_log.push_back("login " + std::to_string(m_network));
        if (refuseLogin) return request.fail("ERROR: the player said no");
        CannedSNSWrapper::login(request);
    }
    void postMessageToWall(sociallib::SNSRequestState& request) override { Post(request); }
    void postMessageToWallWithoutDialog(sociallib::SNSRequestState& request) override { Post(request); }

    bool loggedIn = false;
    bool refuseLogin = false;

protected:
    void setLoggedIn(bool in) override { loggedIn = in; }

private:
    // Both ways of posting end here. The count and the type are read and dropped ahead of the
    // string, and that first string is the only parameter logged: network 4 sharing row 31 gives
    // "post 4 TEMPLATE_31". The request succeeds on the spot, so no post stays open in the queue.
    void Post(sociallib::SNSRequestState& request) {
        request.getParamCount();
        request.getParamType();
        m_log.push_back("post " + std::to_string(m_network) + " " + request.getStringParam());
        request.m_state = sociallib::SNS_REQUEST_STATE_SUCCESS;
    }
    int m_network;
    Log& m_log;
};

// The community screens: the login screen answers when the test says.
class CommunityScreen : public game::sns::ICommunityScreen {
public:
    // Answers that no login is saved, which leaves the login screen as the way in.
    void GetSavedLogin(std::string& user, std::string& password) override {
        user.clear();
        password.clear();
    }
    // Keeps the answer instead of calling it, so the test decides when the player is done and with
    // what. Opening the screen again replaces an answer still waiting.
    void OpenLogin(int, int, int, Credentials answer) override { pending = std::move(answer); }
    void SignOut() override {}
    // Empty until a login screen was opened, so the tests assert on it before they call it.
    Credentials pending;
};

class Tracking : public game::IPopupServices {
public:
    bool OpenShop(int, int, int, int) override { return false; }
    // Keeps each event with its values in the order sent, for the tests to compare whole.
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.push_back({id, values});
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// The generic popup, whose share button (its second) opens the bubble.
constexpr int kPopupLayout = game::CPopupGui::kLayout, kPopupShare = game::CPopupGui::kSecondZone;

class ShareBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GUIMgr::CreateInstance();
        // AddLayout is given no index, so the order of the calls decides where a layout lands. The
        // empty ones fill the places between, which keeps the popup's and the bubble's layouts at
        // their own numbers.
        for (int index = 0; index <= Bubble::kLayoutIndex; ++index)
            apptest::AddLayout(index == Bubble::kLayoutIndex || index == kPopupLayout
                                   ? apptest::ShippedLayout(index)
                                   : std::string(apptest::kEmptyLayout));
        m_game = std::make_unique<game::harness::HeadlessGame>();
        game::GameEventManager::CreateInstance();
        // The probe is global to the library, so TearDown has to put it back to null.
        vonder_setNetworkProbe([] { return true; });
        sociallib::ClientSNSInterface::Settings settings;
        // The configuration comes from this literal whatever file is asked for, and it names the
        // three networks the tests use.
        settings.readFile = [](const char*) {
            return std::string(R"({"snsConfig":{"iPhone":{"Facebook":{},"OVLive":{},"SinaWeibo":{}}}})");
        };
        // The library owns the adapter. The raw pointer is noted before the ownership passes, and
        // it is good only as long as m_library lives.
        settings.makeAdapter = [this](int network) -> std::unique_ptr<sociallib::SNSWrapperBase> {
            auto made = std::make_unique<CannedNetwork>(network, m_networkLog);
            m_networks[network] = made.get();
            return made;
        };
        m_library = std::make_unique<sociallib::ClientSNSInterface>(settings);
        MakeManager();
        // The community network is left out on purpose of the tests: one presses its button while
        // it isn't started, and those that need it call Init themselves.
        for (const int network : {game::kSocialFacebook, game::kSocialSinaWeibo}) Init(network);
        // The bubble's share messages.
        TSNSShareMsgManager::CreateInstance();
        // Rows for the two share ids the tests pass to Make. The text key is what ends up in the
        // post, since the manager's text lookup returns the key unchanged.
        for (const int id : {31, 44}) {
            auto row = std::make_shared<CSNSShareMsgEntity>();
            row->SetId(id);
            row->SetTextKey1("TEMPLATE_" + std::to_string(id));
            TSNSShareMsgManager::GetInstance()->Insert(id, row);
        }
    }
    void TearDown() override {
        TSNSShareMsgManager::DestroyInstance();
        // The manager works on a reference to the library, so it goes first.
        m_manager.reset();
        m_library.reset();
        vonder_setNetworkProbe(nullptr);
        game::GameEventManager::DestroyInstance();
        m_game.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
    }
    // Called again by the failed login test, which drops the manager for one case and needs a new
    // one on the same library afterwards.
    void MakeManager() {
        game::sns::SNSHost host;
        host.community = &m_community;
        // Asks m_online at each call, so a test can drop the network without making the manager
        // again.
        host.networkReachable = [this] { return m_online; };
        host.text = [](const std::string& key) { return key; };
        m_manager = std::make_unique<game::sns::SNSManager>(*m_library, host);
    }
    // Serves the queue before returning, so the next request a test makes starts from an empty
    // one.
    void Init(int network) {
        m_library->initSNS(network);
        Serve();
    }
    // The game's frames: the shares asked off the main thread, then the
    // manager's steps until the library's queue is empty.
    void Serve() {
        // Has to come before the loop: a share asked on a worker reaches the library's queue only
        // here, and run later it would be left there unserved.
        m_answer.RunPendingShares();
        // The limit of 60 steps turns a request that never finishes into a failed expectation
        // instead of a test that hangs.
        for (int frame = 0; frame < 60 && m_library->queueSize() > 0; ++frame) m_manager->Update();
        EXPECT_EQ(m_library->queueSize(), 0u);
    }
    // The host's answers are read from the fixture at each call, so changing m_online or m_chinese
    // also reaches a bubble already made. Tracking actions are logged as "igp" and the callback as
    // "after", both in m_log, so one comparison checks their order and their number.
    std::unique_ptr<Bubble> Make(int mode, int shareId = 31) {
        game::ShareBubbleHost host;
        host.isNetworkAvailable = [this] { return m_online; };
        host.isChineseDevice = [this] { return m_chinese; };
        host.crossPromotionTracking = [this](int action) {
            m_log.push_back("igp " + std::to_string(action));
        };
        return std::make_unique<Bubble>(
            m_session, host, [this] { m_log.push_back("after"); }, mode, shareId);
    }
    // Tells whether the bubble's connecting popup is on the GUI stack at this moment.
    static bool Connecting(const Bubble& bubble) {
        return game::GUIStack::GetInstance()->Contains(bubble.GetConnectingPopup());
    }

    bool m_online = true;
    bool m_chinese = false;
    // Declared ahead of m_library, and so destroyed after it, because the adapters write to it by
    // reference.
    Log m_networkLog;
    std::map<int, CannedNetwork*> m_networks;
    CommunityScreen m_community;
    std::unique_ptr<sociallib::ClientSNSInterface> m_library;
    std::unique_ptr<game::sns::SNSManager> m_manager;
    game::sns::SocialNetworksAnswer m_answer;
    Tracking m_tracking;
    Log m_log;
    // Declared after m_tracking and m_answer, which it is built from, as members are constructed
    // in the order of their declaration.
    game::Session m_session{.popupServices = m_tracking, .socialNetworks = m_answer};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
};

TEST_F(ShareBubbleTest, OnlineOfflineAndChineseLooks) {
    struct Case {
        bool online;
        bool chinese;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    // Each row names the elements that must show and those that must not. Online, the Chinese look
    // swaps 15 and 8 for 14 and 5; offline, 2 shows in both looks, with 9 or, on a Chinese device,
    // 6.
    const Case cases[] = {
        {true, false, {13, 15, 8, 1}, {14, 5, 2, 9, 6}},
        {true, true, {13, 14, 5, 1}, {15, 8, 2, 9, 6}},
        {false, false, {2, 9}, {13, 14, 15, 1, 6}},
        {false, true, {2, 6}, {13, 14, 15, 1, 9}},
    };
    for (const Case& c : cases) {
        m_online = c.online;
        m_chinese = c.chinese;
        auto bubble = Make(Bubble::kShareMode);
        bubble->Show();
        const game::GUILayout& layout = *bubble->GetLayout();
        // Elements from the community button up are judged by whether they are enabled, those
        // below it by their visible colour word.
        const auto shown = [&layout](int e) {
            return e >= Bubble::kCommunityButton ? layout.IsElementEnabled(e)
                                                 : layout.GetWord(e, game::layout_word::kColourVisible) != 0;
        };
        for (int e : c.shown) EXPECT_TRUE(shown(e)) << c.online << c.chinese << " element " << e;
        for (int e : c.hidden) EXPECT_FALSE(shown(e)) << c.online << c.chinese << " element " << e;
    }
    // The network dropping while the bubble is open: the offline look at the next update.
    m_online = true;
    // The last case left the device Chinese and offline, so both flags are set again before the
    // bubble is made.
    m_chinese = false;
    auto bubble = Make(Bubble::kShareMode);
    bubble->Show();
    m_online = false;
    // Nothing but the host's answer has changed since Show, so the new look has to come from the
    // update asking again.
    bubble->Update(17);
    EXPECT_FALSE(bubble->IsOnline());
    EXPECT_TRUE(bubble->GetLayout()->GetWord(2, game::layout_word::kColourVisible) != 0);
    EXPECT_FALSE(bubble->GetLayout()->IsElementEnabled(Bubble::kFacebookButton));
}

// A layout with text boxes under the buttons (the play set's) names the
// networks shown there, online; the shipped one's boxes draw no text.
TEST_F(ShareBubbleTest, TheNetworksNamesAreDrawnUnderTheirButtonsWhereTheLayoutHasTheirBoxes) {
    Json::Value spec, patch;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(apptest::ShippedLayout(Bubble::kLayoutIndex), spec, error)) << error;
    std::vector<game::LayoutRecord> shipped;
    // Read before the patch, which changes spec in place; afterwards the shipped records could no
    // longer be made from it.
    ASSERT_TRUE(larktool::LayoutFromJson(spec, shipped, error)) << error;
    std::ifstream patchFile(kesto_test::DataPath("art/layouts/level79.json"));
    std::stringstream patchText;
    patchText << patchFile.rdbuf();
    ASSERT_TRUE(larktool::ParseJson(patchText.str(), patch, error)) << error;
    ASSERT_TRUE(larktool::ApplyLayoutPatch(spec, patch, error)) << error;
    std::vector<game::LayoutRecord> patched;
    ASSERT_TRUE(larktool::LayoutFromJson(spec, patched, error)) << error;
    game::GUIMgr& mgr = *game::GUIMgr::GetInstance();
    const struct {
        bool patched;
        bool online;
        bool chinese;
        std::vector<std::string> texts;
    } cases[] = {
        {true, true, false, {"STR_UI_MENU_OVLIVE", "STR_SNS_FACEBOOK"}},
        {true, true, true, {"STR_UI_MENU_OVLIVE", "STR_SNS_SINA_WEIBO"}},
        {true, false, false, {"STR_POP_NO_INTERNET_TITLE"}},
        {false, true, false, {}},
        {false, false, true, {"STR_POP_NO_INTERNET_TITLE"}},
    };
    mgr.SetRecordingTexts(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.patched << c.online << c.chinese);
        // The layout is shared through the manager, so each case puts its own records in rather
        // than relying on those of the case before.
        mgr.GetLayout(Bubble::kLayoutIndex)->SetRecords(c.patched ? patched : shipped);
        m_online = c.online;
        m_chinese = c.chinese;
        auto bubble = Make(Bubble::kShareMode);
        bubble->Show();
        // Begins a new list of recorded texts, so that drawn holds this case's texts and not those
        // of earlier ones.
        mgr.BeginTextFrame();
        bubble->Render();
        std::vector<std::string> drawn;
        std::vector<int> elements;
        for (const game::DrawnText& text : mgr.GetDrawnTexts()) {
            drawn.push_back(text.text);
            elements.push_back(text.element);
        }
        // Compares the order as well as the texts, and an empty list demands that nothing was
        // drawn.
        EXPECT_EQ(drawn, c.texts);
        if (c.online && c.patched) {
            // The elements run parallel to the texts: the community name is drawn in 3, and the
            // second name in 10, be it Facebook or Sina Weibo.
            EXPECT_EQ(elements, (std::vector<int>{3, 10}));
        }
    }
    mgr.SetRecordingTexts(false);
}

// Placed at the share popup's share button, online or not, the bubble's
// body covers none of the popup's buttons (its continue beside the share).
TEST_F(ShareBubbleTest, PlacedAtAShareButtonTheBubbleCoversNoButtonOfThePopup) {
    // Shown first, so that the layout's enabled zones are those of a share popup when the bubble
    // is measured against them.
    game::CPopupGui::ShowPopup(game::CPopupGui::kShare, "Shared", nullptr, {}, {}, false, false, 5, "", "", 0,
                               0, 0);
    const game::GUILayout& popup = *game::GUIMgr::GetInstance()->GetLayout(kPopupLayout);
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online ? "online" : "offline");
        m_online = online;
        auto bubble = Make(Bubble::kShareMode);
        game::GUIStack::GetInstance()->AddGui(bubble.get());
        bubble->PlaceAtElement(kPopupLayout, kPopupShare);
        float body[4];
        ASSERT_TRUE(bubble->GetLayout()->GetElementRect(Bubble::kBody, body));
        for (int e = 0; e < popup.GetElementCount(); ++e) {
            // Leaves out what can't be pressed or doesn't count as a button here: other element
            // types, disabled zones and zones marked silent.
            if (popup.GetType(e) != game::kLayoutTouchZone || !popup.IsElementEnabled(e) ||
                popup.GetWord(e, game::layout_word::kZoneSilent) == 1)
                continue;
            float zone[4];
            ASSERT_TRUE(popup.GetElementRect(e, zone));
            // Rectangles are x, y, width and height. The comparisons are strict, so touching edges
            // don't overlap: a body from 100 with height 50 ends at 150, and a zone that starts at
            // 150 is not covered. The check on the share button below relies on this.
            const bool overlaps = body[0] < zone[0] + zone[2] && zone[0] < body[0] + body[2] &&
                                  body[1] < zone[1] + zone[3] && zone[1] < body[1] + body[3];
            EXPECT_FALSE(overlaps) << "covers element " << e;
        }
        // Still next to the share button it belongs to: above it.
        float share[4];
        ASSERT_TRUE(popup.GetElementRect(kPopupShare, share));
        EXPECT_FLOAT_EQ(body[1] + body[3], share[1]);
        // The stack was given a bare pointer, and the bubble is deleted at the end of this pass,
        // so it has to come off first.
        game::GUIStack::GetInstance()->RemoveGui(bubble.get());
    }
}

TEST_F(ShareBubbleTest, ConnectModeLogsInAndCarriesOnAfterTheLogin) {
    auto bubble = Make(Bubble::kConnectMode);
    bubble->OnButtonClicked(Bubble::kFacebookButton);
    EXPECT_TRUE(Connecting(*bubble));
    Serve();
    EXPECT_FALSE(Connecting(*bubble));
    EXPECT_TRUE(m_networks[game::kSocialFacebook]->loggedIn);
    // Connect mode reports action 1, where share mode reports 0, and runs the callback a single
    // time.
    EXPECT_EQ(m_log, (Log{"igp 1", "after"})) << "once, and no share";
    EXPECT_EQ(m_networkLog, (Log{"login 4"}));
    // Unsupported (not started) networks do nothing.
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    Serve();
    // Still the one Facebook login, so the press made no request of the community network.
    EXPECT_EQ(m_networkLog.size(), 1u);
    EXPECT_FALSE(Connecting(*bubble));
}

TEST_F(ShareBubbleTest, ShareModeLogsInFirstAndSharesOncePerNetwork) {
    auto bubble = Make(Bubble::kShareMode);
    bubble->OnButtonClicked(Bubble::kFacebookButton);
    EXPECT_TRUE(Connecting(*bubble));
    // The login (200), then the player's name (201): the share follows it.
    Serve();
    EXPECT_FALSE(Connecting(*bubble));
    // The callback runs twice here, against once in connect mode, as this run holds a share as
    // well as a login.
    EXPECT_EQ(m_log, (Log{"igp 0", "after", "after"}));
    EXPECT_EQ(m_networkLog, (Log{"login 4", "post 4 TEMPLATE_31"}));
    // The share's result marks Facebook shared; another press shares nothing.
    EXPECT_TRUE(Bubble::IsFacebookShared());
    bubble->OnButtonClicked(Bubble::kFacebookButton);
    Serve();
    EXPECT_EQ(m_networkLog.size(), 2u);

    // Logged in on the community network: shared at once, once; a custom share.
    Init(game::kSocialCommunity);
    // Set by hand instead of through a login, so the log gets a post for network 6 with no "login
    // 6" before it.
    m_networks[game::kSocialCommunity]->loggedIn = true;
    // Replaces the message of row 31: the first string given, "title", is what gets posted.
    bubble->SetCustomShare({"title", "", "", "", ""}, 9);
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    // Pressed again before the queue is served, so the limit of one share has to hold even while
    // the first is still waiting.
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    Serve();
    EXPECT_EQ(m_networkLog, (Log{"login 4", "post 4 TEMPLATE_31", "post 6 title"}));
    EXPECT_TRUE(bubble->IsShared(game::kSocialCommunity));
    const std::vector<std::int64_t> facebook{21619, game::GetTrackingLevelValue()};
    const std::vector<std::int64_t> community{21620, game::GetTrackingLevelValue()};
    // Four presses were made, two on each network, and only the first on each is tracked.
    ASSERT_EQ(m_tracking.events.size(), 2u) << "presses on a shared network are not tracked";
    EXPECT_EQ(m_tracking.events[0].second, facebook);
    EXPECT_EQ(m_tracking.events[1].second, community);

    // A new bubble starts with Facebook not shared.
    auto next = Make(Bubble::kShareMode);
    // The Facebook mark is asked of the class, not of a bubble, so making a new bubble clears it
    // even though the old one is still alive.
    EXPECT_FALSE(Bubble::IsFacebookShared());
}

TEST_F(ShareBubbleTest, TheWeiboShareRunsOnAWorkerCollectedByTheUpdate) {
    m_chinese = true;
    // Already logged in, so the press goes straight to the share and the network log holds a post
    // alone.
    m_networks[game::kSocialSinaWeibo]->loggedIn = true;
    m_manager->GetDataCache(game::kSocialSinaWeibo);
    auto bubble = Make(Bubble::kShareMode, 44);
    bubble->OnButtonClicked(Bubble::kWeiboButton);
    // Asserted rather than expected, since the wait below dereferences the worker.
    ASSERT_NE(bubble->GetShareWorker(), nullptr);
    while (!bubble->GetShareWorker()->IsDone()) std::this_thread::yield();
    // A finished worker isn't enough: the network is marked shared, and the worker dropped, by the
    // next update.
    EXPECT_FALSE(bubble->IsShared(game::kSocialSinaWeibo)) << "not before the update";
    bubble->Update(17);
    EXPECT_EQ(bubble->GetShareWorker(), nullptr);
    EXPECT_TRUE(bubble->IsShared(game::kSocialSinaWeibo));
    // The share is still held by m_answer at this point. Serve hands it to the library and then
    // works the queue off.
    EXPECT_EQ(m_library->queueSize(), 0u) << "the worker's share waits for the main thread";
    Serve();
    // The message comes from row 44, the share id given to Make, and not from the default 31.
    EXPECT_EQ(m_networkLog, (Log{"post 10 TEMPLATE_44"}));
    bubble->OnButtonClicked(Bubble::kWeiboButton);
    EXPECT_EQ(bubble->GetShareWorker(), nullptr) << "shared once";
}

TEST_F(ShareBubbleTest, FailedLoginsAreTrackedAndLaterEventsReachNobody) {
    struct Case {
        int mode;
        int button;
        bool starts;
        std::vector<std::int64_t> values;
    };
    const std::int64_t level = game::GetTrackingLevelValue();
    // The first value follows the mode, 52017 for share and 52018 for connect, and the fourth
    // follows the button, 52009 for Facebook and 52008 for the community. The level closes each
    // row. A false in starts means that the press finds no manager.
    const Case cases[] = {
        {Bubble::kShareMode, Bubble::kFacebookButton, true, {52017, 52015, 52023, 52009, 0, 0, level}},
        {Bubble::kConnectMode, Bubble::kCommunityButton, true, {52018, 52015, 52023, 52008, 0, 0, level}},
        {Bubble::kShareMode, Bubble::kCommunityButton, false, {52017, 52015, 52023, 52008, 0, 0, level}},
    };
    Init(game::kSocialCommunity);
    m_networks[game::kSocialFacebook]->refuseLogin = true;
    for (const Case& c : cases) {
        m_tracking.events.clear();
        m_log.clear();
        // Without a manager no login can start.
        if (!c.starts) m_manager.reset();
        auto bubble = Make(c.mode);
        bubble->OnButtonClicked(c.button);
        // Facebook refuses; the player gives the community screen up.
        if (c.starts && c.button == Bubble::kCommunityButton) {
            ASSERT_TRUE(m_community.pending);
            // The stored answer is emptied before it is called, so a later assert on it can't pass
            // on an old one. False stands for a login given up.
            std::exchange(m_community.pending, {})(false, "", "");
        }
        if (c.starts) Serve();
        // Made again only after the press, so that this press finds none while the code after the
        // loop has one.
        if (!c.starts) MakeManager();
        EXPECT_FALSE(Connecting(*bubble));
        ASSERT_FALSE(m_tracking.events.empty());
        // Looks at the last event, because a press in share mode can be tracked ahead of the
        // failure.
        EXPECT_EQ(m_tracking.events.back().first, Bubble::kLoginFailureEvent);
        EXPECT_EQ(m_tracking.events.back().second, c.values);
        // Log(n, text) is n copies of the text: one "igp 0" for the Facebook button, 15, and an
        // empty log for the community button. No "after" may appear in either case.
        EXPECT_EQ(m_log, (Log(c.button == 15 ? 1 : 0, "igp 0"))) << "no callback";
    }
    // Pending listeners of a bubble that went are gone with it.
    auto bubble = Make(Bubble::kShareMode);
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    // Destroyed while the login screen is still open, so the answer below arrives with its bubble
    // gone.
    bubble.reset();
    // Clears what the press itself may have logged, so that anything found later came from the
    // late answer.
    m_log.clear();
    ASSERT_TRUE(m_community.pending);
    m_community.pending(true, "ann", "community-password-31");
    Serve();
    EXPECT_TRUE(m_networks[game::kSocialCommunity]->loggedIn) << "logged in, with nobody listening";
    EXPECT_TRUE(m_log.empty());
    // The busy overlay must not stay on the stack either, although the bubble was gone before the
    // login ended.
    EXPECT_EQ(game::GUIStack::GetInstance()->FindGuiByLayout(game::CBusyOverlayGui::kLayoutIndex), nullptr);
}

}  // namespace
