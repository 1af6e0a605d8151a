// The social-network bubble against recording networks and the game's event
// bus: its online, offline and Chinese looks (layout 78 of the shipped
// sources), connect mode's login and callback, share mode's one share per
// network, the Sina Weibo share on a worker collected by the update, the
// failed login's tracking, and events after the bubble went.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
#include "game/online/SocialNetworks.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"
#include "game/states/testing/HeadlessGame.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::CSNSSelectionBubbleGui;
using Bubble = CSNSSelectionBubbleGui;
using Log = std::vector<std::string>;

class Networks : public game::ISocialNetworks {
public:
    bool IsSupported(int) const override { return supported; }
    bool IsLoggedIn(int network) const override { return network == loggedIn; }
    bool Login(int network) override {
        log.push_back("login " + std::to_string(network));
        return startsLogin;
    }
    // Called from the share worker's thread too: only the share's lines.
    void ShareTemplate(int network, int id) override {
        log.push_back("share " + std::to_string(network) + " " + std::to_string(id));
    }
    void ShareCustom(int network, const std::array<std::string, 5>& texts, int value) override {
        log.push_back("custom " + std::to_string(network) + " " + texts[0] + " " + std::to_string(value));
    }
    bool supported = true;
    bool startsLogin = true;
    int loggedIn = -1;
    Log log;
};

class Tracking : public game::IPopupServices {
public:
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.push_back({id, values});
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

class ShareBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::GUIMgr::CreateInstance();
        for (int index = 0; index <= Bubble::kLayoutIndex; ++index)
            apptest::AddLayout(index == Bubble::kLayoutIndex ? apptest::ShippedLayout(Bubble::kLayoutIndex)
                                                             : std::string(apptest::kEmptyLayout));
        m_game = std::make_unique<game::harness::HeadlessGame>();
        game::GameEventManager::CreateInstance();
    }
    void TearDown() override {
        game::GameEventManager::DestroyInstance();
        m_game.reset();
        game::GUIMgr::DestroyInstance();
        game::SpriteCache::ResetForTests();
    }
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
    static void Announce(int id, bool success, int network) {
        game::GameEventManager::GetInstance()->Dispatch(
            boost::shared_ptr<game::common::Event>(new game::SNSRequestStatusEvent(id, success, network)));
    }
    static bool Connecting(const Bubble& bubble) {
        return game::GUIStack::GetInstance()->Contains(bubble.GetConnectingPopup());
    }

    bool m_online = true;
    bool m_chinese = false;
    Networks m_networks;
    Tracking m_tracking;
    Log m_log;
    game::Session m_session{.popupServices = m_tracking, .socialNetworks = m_networks};
    std::unique_ptr<game::harness::HeadlessGame> m_game;
};

TEST_F(ShareBubbleTest, OnlineOfflineAndChineseLooks) {
    struct Case {
        bool online;
        bool chinese;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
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
        const auto shown = [&layout](int e) {
            return e >= Bubble::kCommunityButton ? layout.IsElementEnabled(e)
                                                 : layout.GetWord(e, game::layout_word::kColourVisible) != 0;
        };
        for (int e : c.shown) EXPECT_TRUE(shown(e)) << c.online << c.chinese << " element " << e;
        for (int e : c.hidden) EXPECT_FALSE(shown(e)) << c.online << c.chinese << " element " << e;
    }
    // The network dropping while the bubble is open: the offline look at the next update.
    m_online = true;
    m_chinese = false;
    auto bubble = Make(Bubble::kShareMode);
    bubble->Show();
    m_online = false;
    bubble->Update(17);
    EXPECT_FALSE(bubble->IsOnline());
    EXPECT_TRUE(bubble->GetLayout()->GetWord(2, game::layout_word::kColourVisible) != 0);
    EXPECT_FALSE(bubble->GetLayout()->IsElementEnabled(Bubble::kFacebookButton));
}

TEST_F(ShareBubbleTest, ConnectModeLogsInAndCarriesOnAfterTheLogin) {
    auto bubble = Make(Bubble::kConnectMode);
    bubble->OnButtonClicked(Bubble::kFacebookButton);
    EXPECT_TRUE(Connecting(*bubble));
    Announce(game::kEventSocialLogin, true, game::kSocialFacebook);
    EXPECT_FALSE(Connecting(*bubble));
    Announce(game::kEventSocialIdentity, true, game::kSocialFacebook);
    EXPECT_EQ(m_log, (Log{"igp 1", "after"})) << "once, and no share";
    EXPECT_EQ(m_networks.log, (Log{"login 4"}));
    // Unsupported networks do nothing.
    m_networks.supported = false;
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    EXPECT_EQ(m_networks.log.size(), 1u);
    EXPECT_FALSE(Connecting(*bubble));
}

TEST_F(ShareBubbleTest, ShareModeLogsInFirstAndSharesOncePerNetwork) {
    auto bubble = Make(Bubble::kShareMode);
    bubble->OnButtonClicked(Bubble::kFacebookButton);
    EXPECT_TRUE(Connecting(*bubble));
    Announce(game::kEventSocialLogin, true, game::kSocialFacebook);
    EXPECT_EQ(m_log, (Log{"igp 0", "after"}));
    Announce(game::kEventSocialIdentity, true, game::kSocialFacebook);
    EXPECT_EQ(m_log, (Log{"igp 0", "after", "after"}));
    EXPECT_EQ(m_networks.log, (Log{"login 4", "share 4 31"}));
    // The share's result marks Facebook shared; another press shares nothing.
    Announce(game::kEventSocialShare, true, game::kSocialFacebook);
    EXPECT_TRUE(Bubble::IsFacebookShared());
    bubble->OnButtonClicked(Bubble::kFacebookButton);
    EXPECT_EQ(m_networks.log.size(), 2u);

    // Logged in on the community network: shared at once, once; a custom share.
    m_networks.loggedIn = game::kSocialCommunity;
    bubble->SetCustomShare({"title", "", "", "", ""}, 9);
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    EXPECT_EQ(m_networks.log, (Log{"login 4", "share 4 31", "custom 6 title 9"}));
    EXPECT_TRUE(bubble->IsShared(game::kSocialCommunity));
    const std::vector<std::int64_t> facebook{21619, game::GetTrackingLevelValue()};
    const std::vector<std::int64_t> community{21620, game::GetTrackingLevelValue()};
    ASSERT_EQ(m_tracking.events.size(), 2u) << "presses on a shared network are not tracked";
    EXPECT_EQ(m_tracking.events[0].second, facebook);
    EXPECT_EQ(m_tracking.events[1].second, community);

    // A new bubble starts with Facebook not shared.
    auto next = Make(Bubble::kShareMode);
    EXPECT_FALSE(Bubble::IsFacebookShared());
}

TEST_F(ShareBubbleTest, TheWeiboShareRunsOnAWorkerCollectedByTheUpdate) {
    m_chinese = true;
    m_networks.loggedIn = game::kSocialSinaWeibo;
    auto bubble = Make(Bubble::kShareMode, 44);
    bubble->OnButtonClicked(Bubble::kWeiboButton);
    ASSERT_NE(bubble->GetShareWorker(), nullptr);
    while (!bubble->GetShareWorker()->IsDone()) std::this_thread::yield();
    EXPECT_FALSE(bubble->IsShared(game::kSocialSinaWeibo)) << "not before the update";
    bubble->Update(17);
    EXPECT_EQ(bubble->GetShareWorker(), nullptr);
    EXPECT_TRUE(bubble->IsShared(game::kSocialSinaWeibo));
    EXPECT_EQ(m_networks.log, (Log{"share 10 44"}));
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
    const Case cases[] = {
        {Bubble::kShareMode, Bubble::kFacebookButton, true, {52017, 52015, 52023, 52009, 0, 0, level}},
        {Bubble::kConnectMode, Bubble::kCommunityButton, true, {52018, 52015, 52023, 52008, 0, 0, level}},
        {Bubble::kShareMode, Bubble::kCommunityButton, false, {52017, 52015, 52023, 52008, 0, 0, level}},
    };
    for (const Case& c : cases) {
        m_tracking.events.clear();
        m_log.clear();
        m_networks.startsLogin = c.starts;
        auto bubble = Make(c.mode);
        bubble->OnButtonClicked(c.button);
        if (c.starts) Announce(game::kEventSocialLogin, false, c.button == 15 ? 4 : 6);
        EXPECT_FALSE(Connecting(*bubble));
        ASSERT_FALSE(m_tracking.events.empty());
        EXPECT_EQ(m_tracking.events.back().first, Bubble::kLoginFailureEvent);
        EXPECT_EQ(m_tracking.events.back().second, c.values);
        EXPECT_EQ(m_log, (Log(c.button == 15 ? 1 : 0, "igp 0"))) << "no callback";
    }
    // Pending listeners of a bubble that went are gone with it.
    m_networks.startsLogin = true;
    auto bubble = Make(Bubble::kShareMode);
    bubble->OnButtonClicked(Bubble::kCommunityButton);
    bubble.reset();
    m_log.clear();
    Announce(game::kEventSocialLogin, true, game::kSocialCommunity);
    Announce(game::kEventSocialIdentity, true, game::kSocialCommunity);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(game::GUIStack::GetInstance()->FindGuiByLayout(game::CBusyOverlayGui::kLayoutIndex), nullptr);
}

}  // namespace
