// The online states over a map state of a headless game, with a fake online
// manager, fake social networks and the real profile: the online base's
// no-internet popup and connect question, and the connected work reaching
// the derived states only while logged in; the invite-friends state's
// outcomes; the send-gift state's recipients, results, popups, counts,
// tracking, gift marks, network-loss alerts and late answers.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/OnlineScreens.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/player/Player.h"
#include "game/states/GS_BusyOverlay.h"
#include "game/states/GS_InviteFriends.h"
#include "game/states/GS_Online.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "game/states/tests/StateFakes.h"
#include "game/states/tests/SubStateFixture.h"

namespace {

using game::CGui;
using game::CPortraitPopupGui;
using game::GS_InviteFriends;
using game::GS_PortraitPopup;
using game::GS_SendGift;
using game::GUIStack;
using game::IOnlineScreens;

// Runs the online states as sub-states of a map state, with a session made of fakes that record
// what they are told. A test pushes a state, then plays the user by calling the callbacks the fake
// screens kept or the buttons of a popup, and plays the server by answering the recorded gifts by
// hand. Some effects show at once and others after an Update, so the place of each Update is part
// of what is tested. Outcomes are read from the shared GUIStack, the top sub-state, the recorded
// events and the real player.
constexpr int kOnlineStatesGift = 4501;
constexpr int kGiftTracking = 77;
constexpr int kGenerous = 1005;

struct OnlineStatesHost : game::NoTownHost {
    bool IsNetworkReachable() const override { return network; }
    // Tests switch this while a state is running to stage a loss of the network.
    bool network = true;
};

struct OnlineStatesNetworks : game::ISocialNetworks {
    bool IsSupported(int) const override { return true; }
    bool IsLoggedIn(int network) const override { return loggedIn.count(network) != 0; }
    // Refuses each login, so a test changes the login by editing the set itself.
    bool Login(int) override { return false; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    // Logged in from the start, so the states skip the connect question and plain friend ids go
    // out with the facebook prefix.
    std::set<int> loggedIn{game::kSocialFacebook};
};

struct Services : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    // Keeps the events in the order sent, with their values, so a test can compare whole reports.
    void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) override {
        events.push_back({eventId, values});
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

struct OnlineStatesQuests : game::IQuestEvents {
    void NotifyEvent(int kind, int objectId, int value) override {
        notified.push_back({kind, objectId, value});
    }
    std::vector<std::vector<int>> notified;
};

struct OnlineStatesPlayer : game::harness::TownPlayerStandIn {
    // Adds up the amounts by achievement id; an id without progress reads as 0.
    void AddAchievementProgress(int id, int amount) override { progress[id] += amount; }
    std::map<int, int> progress;
};

// A window of no layout that keeps the callbacks it was made with.
struct Window : CGui, game::ITownWindow {
    Window() : CGui(-1, true, false, true, 4) {}
    // The window is its own holder, so the state's ITownWindow and the CGui on the stack are one
    // object.
    CGui* GetWindow() override { return this; }
};

// Stands in for the real windows: each Make call hands the state a new bare window and moves the
// callbacks into the fields below, where a test calls them as the player's choices. A second
// window of the same kind overwrites the first one's callbacks, so a test reaches the latest.
// Closing a window does not clear them.
struct OnlineStatesScreens : IOnlineScreens {
    std::unique_ptr<game::ITownWindow> MakeInviteWindow(game::Session&, InviteFinished f, Closed n) override {
        finished = std::move(f);
        noFriends = std::move(n);
        return std::make_unique<Window>();
    }
    std::unique_ptr<game::ITownWindow> MakeGiftWindow(game::Session&, bool one, Closed c, GiftChosen g,
                                                      Closed) override {
        // Records whether the state asked for a gift to one known friend, which the one-friend
        // test checks.
        oneFriend = one;
        giftClosed = std::move(c);
        giftChosen = std::move(g);
        return std::make_unique<Window>();
    }
    std::unique_ptr<game::ITownWindow> MakeFriendWindow(game::Session&, Closed c, FriendsChosen f) override {
        friendClosed = std::move(c);
        friendsChosen = std::move(f);
        return std::make_unique<Window>();
    }
    bool OpenSendGift(game::Session&, const std::string&) override { return false; }

    InviteFinished finished;
    Closed noFriends;
    bool oneFriend = false;
    Closed giftClosed;
    GiftChosen giftChosen;
    Closed friendClosed;
    FriendsChosen friendsChosen;
};

// Counts what the online base lets through to a derived state.
struct OnlineStatesProbe : game::GS_Online {
    void RenderState() override {}
    // Together the three counters tell whether the base passed a resume, a suspend or an update
    // on, or kept it to itself.
    void OnConnectedResume() override { ++resumes; }
    void SuspendConnected() override { ++suspends; }
    void UpdateConnected() override { ++updates; }
    int resumes = 0, suspends = 0, updates = 0;
};

// A state pushed over another, to suspend and resume it.
struct OnlineStatesCover : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
};

// Gives each test its own session, player, gift template and achievement, and takes them away
// again so that no record reaches the next test.
class OnlineStatesTest : public game::harness::SubStateTest {
protected:
    void SetUp() override {
        // The base goes first because m_game, used in the next line, comes from it.
        game::harness::SubStateTest::SetUp();
        // The game and the window stack each get the session before a state is pushed; a test that
        // swaps the session has to swap it in both.
        m_game->UseSession(m_session);
        GUIStack::GetInstance()->UseSession(m_session);
        m_player = std::make_unique<CPlayer>();
        auto gift = std::make_shared<CTemplateEntity>();
        gift->SetId(kOnlineStatesGift);
        gift->SetTrackingItemId(kGiftTracking);
        CTemplateManager::CreateInstance()->Insert(kOnlineStatesGift, gift);
        auto generous = std::make_shared<CAchievementEntity>();
        generous->SetId(kGenerous);
        // The kind ties this record to the send-gift state; the progress is then counted under the
        // id kGenerous.
        generous->SetKind(GS_SendGift::kAchievementKind);
        CAchievementEntityManager::CreateInstance()->Insert(kGenerous, generous);
    }
    void TearDown() override {
        // The base is taken down first, so states ending there still find the managers and the
        // player.
        game::harness::SubStateTest::TearDown();
        CAchievementEntityManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        m_player.reset();
    }
    // Pushes `state` over the map's idle sub-state and lets it become current.
    template <typename State>
    State* Push(State* state) {
        m_map->PushSubState(state, true, 0, false);
        m_game->Update();
        return state;
    }
    // Null counts as not shown, so a getter may be passed straight in even when its window is
    // gone.
    bool Shown(const CGui* window) const {
        return window != nullptr && GUIStack::GetInstance()->Contains(window);
    }
    // The popup of the portrait popup state on top, or null.
    CPortraitPopupGui* TopPopup() {
        // The cast gives null when another state is on top, such as the busy overlay, so a test
        // can also ask whether the popup has come yet.
        auto* state = dynamic_cast<GS_PortraitPopup*>(Top());
        return state != nullptr ? state->GetPopup() : nullptr;
    }
    // An empty id opens the state for friends to be chosen later; a filled one sends to that
    // friend with no friend window.
    GS_SendGift* OpenGifts(const std::string& friendId) { return Push(new GS_SendGift(friendId)); }

    OnlineStatesHost m_host;
    OnlineStatesNetworks m_networks;
    Services m_services;
    OnlineStatesQuests m_quests;
    OnlineStatesPlayer m_townPlayer;
    OnlineStatesScreens m_screens;
    statefakes::FakeOnlineManager m_online;
    // Built from the fakes above, so it stays declared after them: members are made in this order
    // and destroyed in reverse.
    game::Session m_session{.onlineManager = m_online,
                            .onlineScreens = m_screens,
                            .popupServices = m_services,
                            .questEvents = m_quests,
                            .socialNetworks = m_networks,
                            .townHost = m_host,
                            .townPlayer = m_townPlayer};
    std::unique_ptr<CPlayer> m_player;
};

TEST_F(OnlineStatesTest, OfflineTheNoInternetPopupLeadsBack) {
    m_host.network = false;
    auto* probe = Push(new OnlineStatesProbe());
    CPortraitPopupGui* popup = probe->GetPopup();
    ASSERT_TRUE(Shown(popup));
    EXPECT_EQ(CPortraitPopupGui::kOkOnly, popup->GetType());
    EXPECT_EQ("STR_POP_NO_INTERNET_TITLE", popup->GetTitle());
    EXPECT_EQ("STR_ERROR_NO_INTERNET", popup->GetText());
    // The popup stands in place of the connected work, so the derived state hears of no resume.
    EXPECT_EQ(0, probe->resumes);
    popup->OnButtonClicked(CPortraitPopupGui::kSingleOkZone);
    m_game->Update();
    EXPECT_NE(probe, Top());
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

TEST_F(OnlineStatesTest, OnlineWithoutALoginTheConnectQuestion) {
    m_networks.loggedIn.clear();
    // Later leads back; connect starts the work at once.
    for (const bool connect : {false, true}) {
        auto* probe = Push(new OnlineStatesProbe());
        CPortraitPopupGui* popup = probe->GetPopup();
        ASSERT_TRUE(Shown(popup)) << connect;
        EXPECT_EQ(CPortraitPopupGui::kShareCancel, popup->GetType());
        EXPECT_EQ("STR_POP_CON_BUTTON", popup->GetTitle());
        EXPECT_EQ("STR_POP_MUST_CONNECT", popup->GetText());
        if (connect) {
            // Connect goes through the popup's share handler, the other answer through its cancel
            // button.
            popup->OnShared();
        } else {
            popup->OnButtonClicked(CPortraitPopupGui::kCancelZone);
        }
        // Checked before the next Update: the resume happens inside the button call, and a refused
        // probe is still there to be read.
        EXPECT_EQ(connect ? 1 : 0, probe->resumes);
        m_game->Update();
        EXPECT_EQ(connect, Top() == probe) << connect;
        // The connected probe stays on top and has to be popped by hand; the refused one has
        // already left.
        if (connect) probe->PopState(true);
        m_game->Update();
    }
}

TEST_F(OnlineStatesTest, OnlyALoginLetsTheConnectedWorkThrough) {
    m_networks.loggedIn.clear();
    auto* probe = Push(new OnlineStatesProbe());
    // A yes starts the work directly, with no login checked, which gives the one resume counted
    // below.
    probe->OnConnectAnswer(true);
    auto* cover = new OnlineStatesCover();
    m_map->GetSubStates().PushState(cover);
    // Pushing the cover suspends the probe and popping it resumes the probe. With nobody logged in
    // neither reaches the counters, nor do the three updates.
    cover->PopState(false);
    for (int i = 0; i < 3; ++i) m_game->Update();
    EXPECT_EQ(1, probe->resumes);
    EXPECT_EQ(0, probe->updates);
    EXPECT_EQ(0, probe->suspends);

    // One network of any kind is enough, here another than the default.
    m_networks.loggedIn = {game::kSocialSinaWeibo};
    cover = new OnlineStatesCover();
    m_map->GetSubStates().PushState(cover);
    cover->PopState(false);
    m_game->Update();
    // The same push and pop now get through: resumes go from 1 to 2, suspends from 0 to 1, and the
    // single Update counts once.
    EXPECT_EQ(2, probe->resumes);
    EXPECT_EQ(1, probe->suspends);
    EXPECT_EQ(1, probe->updates);
    EXPECT_FALSE(Shown(probe->GetPopup()));
}

class InviteTest : public OnlineStatesTest {
protected:
    GS_InviteFriends* Open() {
        // Counts how often the state reports its window as opened; the first count comes from the
        // push itself.
        return Push(new GS_InviteFriends([this] { ++m_opened; }));
    }
    int m_opened = 0;
};

TEST_F(InviteTest, NothingSentEndsTheStateWithoutAPopup) {
    GS_InviteFriends* invite = Open();
    ASSERT_TRUE(Shown(invite->GetInviteWindow()));
    EXPECT_EQ(1, m_opened);
    // The window closes first and then reports its result, and the state has to cope with that
    // order.
    invite->GetInviteWindow()->Close();
    m_screens.finished(false);
    m_game->Update();
    EXPECT_NE(invite, Top());
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
}

TEST_F(InviteTest, EitherButtonOfTheSentPopupEndsTheState) {
    for (const int zone : {CPortraitPopupGui::kSingleOkZone, CPortraitPopupGui::kCancelZone}) {
        GS_InviteFriends* invite = Open();
        invite->GetInviteWindow()->Close();
        m_screens.finished(true);
        CPortraitPopupGui* popup = invite->GetSentPopup();
        ASSERT_TRUE(Shown(popup)) << zone;
        EXPECT_EQ("STR_POPUP_INVITE_TITLE", popup->GetTitle());
        EXPECT_EQ("STR_POPUP_INVITE_SENT", popup->GetText());
        // Unlike the case with nothing sent, the state stays until the popup is answered.
        EXPECT_EQ(invite, Top());
        popup->OnButtonClicked(zone);
        // The state lets go of its popup pointer inside the button call, before the stack removes
        // the window.
        EXPECT_EQ(nullptr, invite->GetSentPopup());
        // The state goes, and the stack deletes the popup once.
        m_game->Update();
        EXPECT_NE(invite, Top()) << zone;
        EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty()) << zone;
    }
}

TEST_F(InviteTest, NoFriendsPutsAPopupStateOverItThenBothGo) {
    GS_InviteFriends* invite = Open();
    m_screens.noFriends();
    // The popup state is on top without an Update, and the invite window is already hidden beneath
    // it.
    auto* popupState = dynamic_cast<GS_PortraitPopup*>(Top());
    ASSERT_NE(nullptr, popupState);
    EXPECT_FALSE(Shown(invite->GetInviteWindow()));
    EXPECT_EQ("STR_BUT_ADDNEIGHBORS", popupState->GetPopup()->GetTitle());
    EXPECT_EQ("STR_SNS_NO_FRIENDS", popupState->GetPopup()->GetText());
    m_game->Update();
    EXPECT_EQ(popupState, Top()) << "the popup waits for a button";
    popupState->GetPopup()->OnButtonClicked(CPortraitPopupGui::kSingleOkZone);
    // Leaving takes two updates: the first removes the popup state and uncovers the invite state,
    // the second removes that one too.
    m_game->Update();
    EXPECT_EQ(invite, Top()) << "the popup goes first";
    EXPECT_FALSE(Shown(invite->GetInviteWindow()));
    m_game->Update();
    EXPECT_NE(invite, Top());
    // Being uncovered on the way out does not count as opening again, so the callback has run just
    // the once.
    EXPECT_EQ(1, m_opened);
}

TEST_F(InviteTest, TheOpenedCallbackRunsOnEveryOnlineResume) {
    GS_InviteFriends* invite = Open();
    for (int i = 0; i < 2; ++i) {
        auto* cover = new OnlineStatesCover();
        // A push straight onto the stack takes effect at once, so the window is hidden without an
        // Update, and shown again after the pop.
        m_map->GetSubStates().PushState(cover);
        EXPECT_FALSE(Shown(invite->GetInviteWindow()));
        cover->PopState(false);
    }
    EXPECT_TRUE(Shown(invite->GetInviteWindow()));
    // One from opening and one for each of the two covers.
    EXPECT_EQ(3, m_opened);
}

TEST(SendGiftRecipients, PrefixedUnlessTheIdHoldsAColon) {
    const struct {
        const char* id;
        std::set<int> loggedIn;
        const char* recipient;
    } cases[] = {
        {"123", {4}, "facebook:123"},
        {"ab", {5, 10}, "gamecenter:ab"},
        {"ab", {6}, "ovlive:ab"},
        {"ab", {10}, "weibo:ab"},
        {"ab", {2}, "iPhone:ab"},
        {"ab", {10, 4}, "facebook:ab"},
        {"gamecenter:7", {4}, "gamecenter:7"},
    };
    // With several logins one network is picked: {5, 10} gives gamecenter and {10, 4} gives
    // facebook, weibo in neither case. An id such as gamecenter:7 already names its network and
    // stays whole, though the login is to 4.
    for (const auto& c : cases) EXPECT_EQ(c.recipient, GS_SendGift::RecipientFor(c.id, c.loggedIn)) << c.id;
}

class SendGiftTest : public OnlineStatesTest {
protected:
    // Chooses the gift and then `friends` in a state opened for any friends.
    GS_SendGift* SendTo(const std::vector<std::string>& friends) {
        GS_SendGift* gifts = OpenGifts("");
        // The gift comes before the friends because choosing it is what opens the friend window
        // and sets friendsChosen.
        m_screens.giftChosen(kOnlineStatesGift, 9);
        m_screens.friendsChosen(friends);
        return gifts;
    }
    // Gifts are numbered in the order sent, and a number too high throws. The callback stays with
    // the fake, so it can still be called after the state has gone.
    void Answer(std::size_t gift, bool sent) { m_online.gifts.at(gift).onAnswer(sent); }
    std::vector<std::vector<std::int64_t>> Reports() const {
        std::vector<std::vector<std::int64_t>> reports;
        for (const auto& [id, values] : m_services.events) {
            // Leaves out other tracking events, so the tests compare gift reports alone.
            if (id == GS_SendGift::kTrackingEvent) reports.push_back(values);
        }
        return reports;
    }
};

TEST_F(SendGiftTest, ThreeFriendsOneFailureTheErrorPopupAndTheCounts) {
    m_player->SetTownName("Larkton");
    GS_SendGift* gifts = SendTo({"a", "b", "gamecenter:c"});
    ASSERT_EQ(3u, m_online.gifts.size());
    EXPECT_EQ("facebook:a", m_online.gifts[0].recipient);
    EXPECT_EQ("gamecenter:c", m_online.gifts[2].recipient);
    EXPECT_EQ("Larkton", m_online.gifts[0].sender);
    EXPECT_EQ(kOnlineStatesGift, m_online.gifts[1].giftId);
    // SendTo chose the gift with 9 and 1 goes out; the one-friend test chooses with 0 and sends 0.
    // The value travels as a yes or no.
    EXPECT_EQ(1, m_online.gifts[1].value);
    EXPECT_NE(nullptr, dynamic_cast<game::GS_BusyOverlay*>(Top()));
    // The mark is set when the gift is sent, before its answer, and under the plain id without the
    // network prefix.
    EXPECT_FALSE(m_player->HasDayPassedSince("b"));

    Answer(0, true);
    Answer(1, false);
    EXPECT_NE(nullptr, dynamic_cast<game::GS_BusyOverlay*>(Top())) << "an answer is missing";
    Answer(2, true);
    // Friends a and gamecenter:c were answered with true, b with false.
    EXPECT_EQ(2, gifts->GetSentCount());
    CPortraitPopupGui* popup = TopPopup();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(CPortraitPopupGui::kOkOnly, popup->GetType());
    EXPECT_EQ("STR_POP_PURCHASE_ERROR_TITLE", popup->GetTitle());
    EXPECT_EQ("STR_GIFT_SENT_ERROR", popup->GetText());
    const std::vector<std::vector<std::int64_t>> expected = {
        {GS_SendGift::kChosenVisitValue, kGiftTracking, 2, game::GetTrackingLevelValue()}};
    // One report covers the whole batch, sent after the last answer, with the count of 2 as its
    // third value. The quest event and the achievement below get the same count.
    EXPECT_EQ(expected, Reports());
    EXPECT_EQ((std::vector<std::vector<int>>{{GS_SendGift::kQuestEventKind, -1, 2}}), m_quests.notified);
    EXPECT_EQ(2, m_townPlayer.progress[kGenerous]);
    // The failed friend may have a gift again; the others not before tomorrow.
    EXPECT_TRUE(m_player->HasDayPassedSince("b"));
    EXPECT_FALSE(m_player->HasDayPassedSince("a"));

    // Its one button goes back to the gift choice.
    popup->OnButtonClicked(CPortraitPopupGui::kSingleOkZone);
    m_game->Update();
    EXPECT_EQ(gifts, Top());
    // The state is used again for another round instead of being left, even after a failure.
    EXPECT_EQ(GS_SendGift::kChooseGift, gifts->GetStep());
    EXPECT_TRUE(Shown(gifts->GetGiftWindow()));
}

TEST_F(SendGiftTest, OneFriendEndsWithTheSeeYouTomorrowPopup) {
    // Makes the report carry the random visit value; left alone, it carries the chosen one, as in
    // the test above.
    m_online.randomVisit = true;
    GS_SendGift* gifts = OpenGifts("friend7");
    EXPECT_TRUE(m_screens.oneFriend);
    ASSERT_TRUE(Shown(gifts->GetGiftWindow()));
    m_screens.giftChosen(kOnlineStatesGift, 0);
    // With the friend known, the gift choice sends at once and no friend window comes between.
    EXPECT_FALSE(Shown(gifts->GetGiftWindow()));
    ASSERT_EQ(1u, m_online.gifts.size());
    EXPECT_EQ("facebook:friend7", m_online.gifts[0].recipient);
    EXPECT_EQ(0, m_online.gifts[0].value);
    Answer(0, true);
    CPortraitPopupGui* popup = TopPopup();
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ("STR_POP_GIFT_SENT_OK", popup->GetTitle());
    EXPECT_EQ("STR_POP_TOMORROW", popup->GetText());
    ASSERT_EQ(1u, Reports().size());
    EXPECT_EQ(GS_SendGift::kRandomVisitValue, Reports()[0][0]);
    popup->OnButtonClicked(CPortraitPopupGui::kSingleOkZone);
    m_game->Update();
    // The first Update removes the popup and the second the gift state, which has nothing left to
    // ask.
    EXPECT_EQ(gifts, Top());
    m_game->Update();
    EXPECT_NE(gifts, Top());
}

TEST_F(SendGiftTest, AllSentToChosenFriendsAsksForMore) {
    GS_SendGift* gifts = SendTo({"a"});
    Answer(0, true);
    CPortraitPopupGui* popup = TopPopup();
    ASSERT_NE(nullptr, popup);
    // One friend picked from the window still gets the question for more; the see-you-tomorrow
    // text belongs to a state opened for a single friend.
    EXPECT_EQ(CPortraitPopupGui::kOkCancel, popup->GetType());
    EXPECT_EQ("STR_POP_GIFT_SENT_MORE", popup->GetText());
    popup->OnButtonClicked(CPortraitPopupGui::kCancelZone);
    m_game->Update();
    // Cancel needs two updates as well, one for the popup and one for the state under it.
    m_game->Update();
    EXPECT_NE(gifts, Top());
}

TEST_F(SendGiftTest, ClosingTheFriendWindowReturnsToTheGifts) {
    GS_SendGift* gifts = OpenGifts("");
    m_screens.giftChosen(kOnlineStatesGift, 0);
    ASSERT_TRUE(Shown(gifts->GetFriendWindow()));
    m_screens.friendClosed();
    EXPECT_FALSE(Shown(gifts->GetFriendWindow()));
    // Closing the friend window is a step back to the gift choice, not a way out of the state.
    EXPECT_TRUE(Shown(gifts->GetGiftWindow()));
    EXPECT_EQ(GS_SendGift::kChooseGift, gifts->GetStep());
    // Closing the gift window then ends the state.
    m_screens.giftClosed();
    // The step changes inside the callback; the state itself leaves the stack at the next Update.
    EXPECT_EQ(GS_SendGift::kLeaving, gifts->GetStep());
    m_game->Update();
    EXPECT_NE(gifts, Top());
    EXPECT_TRUE(m_online.gifts.empty());
}

TEST_F(SendGiftTest, AnEmptyChoiceSendsNothingAndReturnsToTheGifts) {
    // No friends means no answers to wait for, so the busy overlay must not be put up: nothing
    // would take it down.
    GS_SendGift* gifts = SendTo({});
    EXPECT_TRUE(m_online.gifts.empty());
    EXPECT_EQ(gifts, Top()) << "no waiting message";
    EXPECT_TRUE(Shown(gifts->GetGiftWindow()));
}

TEST_F(SendGiftTest, AnEmptyOrControlCharacterIdCountsAsFailed) {
    GS_SendGift* gifts = SendTo({"", "a\nb", "ok"});
    // Two of the three ids are refused before they reach the online manager, so gift 0 is the one
    // for ok.
    ASSERT_EQ(1u, m_online.gifts.size());
    EXPECT_EQ("facebook:ok", m_online.gifts[0].recipient);
    Answer(0, true);
    EXPECT_EQ(1, gifts->GetSentCount());
    ASSERT_NE(nullptr, TopPopup());
    // One sent of three asked is a partial failure, so the error text comes although the only
    // answer was good.
    EXPECT_EQ("STR_GIFT_SENT_ERROR", TopPopup()->GetText());
    // A refused id keeps no gift mark for the day.
    EXPECT_TRUE(m_player->HasDayPassedSince("a\nb"));
}

TEST_F(SendGiftTest, OneAlertPerNetworkLoss) {
    OpenGifts("");
    for (int loss = 1; loss <= 2; ++loss) {
        m_host.network = false;
        // Several updates without a network must still raise one alert, not one for each frame.
        for (int i = 0; i < 3; ++i) m_game->Update();
        // The list keeps earlier alerts, so it holds 1 after the first loss and 2 after the
        // second.
        EXPECT_EQ(static_cast<std::size_t>(loss), m_game->alertBox.shown.size());
        m_host.network = true;
        // An Update with the network back lets the state see the return, so that the next loss
        // counts as a new one.
        m_game->Update();
        // Closes the alert so that the second loss does not meet one still showing.
        if (!m_game->alertBox.shown.empty() && m_game->alertBox.IsShowing()) m_game->alertBox.PressButton(0);
    }
}

TEST_F(SendGiftTest, AnswersAfterTheStateWentReachNobody) {
    SendTo({"a", "b"});
    // One of two answers is in, so nothing has been reported when the state is discarded.
    Answer(0, true);
    m_map->GetSubStates().DiscardAllStates();
    // This would have completed the batch and sent the report and the quest event; the callback
    // has to notice that its state is gone.
    Answer(1, true);
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(m_quests.notified.empty());
}

TEST_F(SendGiftTest, TheNullOnlineManagerFailsEverySend) {
    // Names no online manager, so the session falls back on its default one.
    game::Session offline{.onlineScreens = m_screens, .socialNetworks = m_networks, .townHost = m_host};
    m_game->UseSession(offline);
    GUIStack::GetInstance()->UseSession(offline);
    GS_SendGift* gifts = SendTo({"a", "b"});
    // No answer is given by hand here: the sends fail within the call, and the popup is already
    // up.
    EXPECT_EQ(0, gifts->GetSentCount());
    ASSERT_NE(nullptr, TopPopup());
    EXPECT_EQ("STR_GIFT_SENT_ERROR", TopPopup()->GetText());
    EXPECT_TRUE(m_player->HasDayPassedSince("a"));
    // The states go while the local session still lives, and the fixture's session is put back
    // before the local one ends with the test, so TearDown does not work on a dead session.
    m_map->GetSubStates().DiscardAllStates();
    m_game->UseSession(m_session);
    GUIStack::GetInstance()->UseSession(m_session);
}

}  // namespace
