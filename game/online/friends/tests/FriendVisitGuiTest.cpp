// The friend-town bar on layouts 56 and 57 of data/gui, on the window stack
// of a headless game over a town map whose record names its owner: which
// elements each reward, child-protection and gift state shows, the click
// guard of the first second, the reward's collection and its tracking, the
// window actions' tracking, the fake neighbours' names, and the visit-next
// button with and without a cached friend.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/online/friends/FriendVisitGui.h"
#include "game/online/testing/LayerWindows.h"
#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/player/Player.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_InviteFriends.h"
#include "game/states/testing/TownPlayerStandIn.h"

namespace {

using game::sns::CFriendVisitGui;

// The same owner is written into the town record, used for the player's reward and gift state, and
// expected in the gift call, so these agree by construction.
constexpr const char* kOwner = "facebook:100000000000301";
// The number itself is free. SetUp registers it with the kind that the bar looks for, and the
// reward test expects progress under this id.
constexpr int kVisitAchievement = 7002;

// The flag can be switched while a bar is open, which is how a change of child protection is
// played.
struct Coppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

// Keeps the tracking events in the order they were sent, so the newest one of an id can be found
// from the end.
struct Tracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        events.push_back({id, values});
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// Amounts are summed for each kind, so a reward paid twice would show as 50 coins instead of 25.
struct Icons : game::IFlyingIconManager {
    void AddIcons(int amount, int kind, const kesto::core::Vector2f&, bool, bool) override {
        added[kind] += amount;
    }
    void ClearIcons() override { ++clears; }
    std::map<int, int> added;
    int clears = 0;
};

// Returns the live map by reference, so a test can add a friend while the bar is open and the next
// click sees it.
struct FriendList : game::IFriendCache {
    const Friends& GetFriends() const override { return friends; }
    game::SpritePlayer* GetLoadedPortrait(const std::string&) override { return nullptr; }
    Friends friends;
};

// Only the random-visit flag has an effect here. GetRandomCachedFriend answers null even when the
// friend list has an entry, so the visit-next test passes only if the bar asks the friend cache.
struct Online : game::IOnlineManager {
    int RequestFriendSave(std::shared_ptr<COSPSaveGameEntity>, const std::string&, bool, Received,
                          Failed) override {
        return 0;
    }
    void CancelFriendSave(int) override {}
    void SendGift(const std::string&, const std::string&, int, int, GiftAnswer) override {}
    std::shared_ptr<CFriendCacheDataEntity> GetRandomCachedFriend() override { return nullptr; }
    void SetRandomFriendVisit(bool random) override { randomVisit = random; }
    bool IsRandomFriendVisit() const override { return randomVisit; }
    bool IsAnonymous() const override { return false; }
    void SetSignInHandler(LoginHandler) override {}
    void SetOperationFinishedHandler(LoginHandler) override {}
    void SetLevel(std::int16_t) override {}
    void SetTownName(const std::string&) override {}
    bool randomVisit = false;
};

struct ProgressPlayer : game::harness::TownPlayerStandIn {
    void AddAchievementProgress(int id, int amount) override { progress[id] += amount; }
    std::map<int, int> progress;
};

// The current state under the windows: the invite state goes on its sub-states.
struct TownLike : game::CompositeGameState {
    // The state goes first and the window stack after it, by the headless game's fixed step. The
    // bar's time therefore advances with the frames a test runs, not with the real clock.
    void UpdateState() override {
        game::CompositeGameState::UpdateState();
        game::GUIStack::GetInstance()->Update(game::harness::HeadlessGame::kStepMillis);
    }
    void RenderState() override { game::GUIStack::GetInstance()->Render(); }
};

class FriendVisitGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what the class itself keeps from one test to the next, before a new bar is made.
        CFriendVisitGui::ResetForTests();
        m_windows = std::make_unique<layerwindows::Windows>(
            m_session,
            std::initializer_list<int>{CFriendVisitGui::kFriendLayout, CFriendVisitGui::kNoOwnerLayout});
        // Designated initialisers must follow the order in which the session declares its members.
        // The session is bound to the fixture's fakes and to the headless game, which therefore
        // has to exist first. It is made with plain new because make_unique cannot take this form.
        m_windowSession.reset(new game::Session{.coppaAccessor = m_coppa,
                                                .flyingIcons = m_icons,
                                                .friendCache = m_friends,
                                                .gameHost = *m_windows->game,
                                                .onlineManager = m_online,
                                                .popupServices = m_tracking,
                                                .townPlayer = m_townPlayer});
        // The state is handed to the game's state machine; the fixture keeps only a plain pointer
        // for looking at its sub-states and does not delete it.
        m_town = new TownLike();
        m_windows->game->Machine().PushState(m_town);
        m_windows->game->Frame();
        NewPlayer();
        // The bar finds its achievement by kind, so without this entry a collected reward would
        // have no progress to report.
        auto achievement = std::make_shared<CAchievementEntity>();
        achievement->SetId(kVisitAchievement);
        achievement->SetKind(CFriendVisitGui::kAchievementKind);
        CAchievementEntityManager::CreateInstance()->Insert(kVisitAchievement, achievement);
        // Each callback only notes its name, so a test can check both which one ran and that no
        // other did.
        m_callbacks.loadHomeMap = [this] { m_calls.push_back("home"); };
        m_callbacks.backToWorld = [this] { m_calls.push_back("world"); };
        m_callbacks.visitRandomFriend = [this] { m_calls.push_back("next"); };
        m_callbacks.sendGift = [this](const std::string& id) { m_calls.push_back("gift " + id); };
        // Gives out the address of a fixture member, so that window has to leave the stack before
        // the fixture goes.
        m_callbacks.optionsWindow = [this] { return &m_options; };
    }
    void TearDown() override {
        // The stack holds a plain pointer to the bar, so the bar must be taken off before it is
        // destroyed. Several tests have already done that, hence the question first.
        if (m_bar != nullptr && game::GUIStack::GetInstance()->Contains(m_bar.get()))
            game::GUIStack::GetInstance()->RemoveGui(m_bar.get());
        // The bar goes first, then the map, the player and the achievements, and the headless game
        // last, so what works on the others is gone before they are.
        m_bar.reset();
        m_map.reset();
        m_player.reset();
        CAchievementEntityManager::DestroyInstance();
        m_windows.reset();
    }
    // A new profile: nothing collected, no gift sent.
    void NewPlayer() {
        m_player.reset();  // one profile at a time
        m_player = std::make_unique<CPlayer>(CPlayer::Services{.session = m_windowSession.get()});
    }
    // A town map whose record names `owner` and the town, from `file`.
    void MakeMap(const std::string& owner, const std::string& file) {
        m_map.reset();  // one town map at a time
        // The map is built on the session with the fakes, the one the bar is given too, so both
        // see the same services.
        m_map = std::make_unique<game::CGameMap>(*m_windowSession, 960.0f, 640.0f);
        CMapStateEntity town;
        town.SetMapWidth(8);
        town.SetMapHeight(8);
        // An empty owner stands for a town without one. The bar reads its OwnerId from here.
        town.SetString1(owner);
        town.SetTownName("Bea's Town");
        m_map->CreateMapObjects(town, nullptr, false);
        // The file name is separate from the record: names such as "fake_friend_2" decide which
        // neighbour's name the bar shows.
        m_map->SetTownFile(file, true);
    }
    // The bar for a friend's town (or one without owner) on the stack, past
    // its first frame; `guardOver` lets the first second pass.
    CFriendVisitGui& Open(bool dream, bool guardOver = true) {
        // A map is made only when there is none. A test that changes between a friend's town and
        // one without owner must therefore drop the old map first, or the bar would open over the
        // wrong town.
        if (m_map == nullptr) MakeMap(dream ? "" : kOwner, dream ? "fake_friend_2" : "gamemap1");
        // Assigning here destroys the bar of an earlier call, which must have left the stack by
        // then.
        m_bar = std::make_unique<CFriendVisitGui>(*m_windowSession, dream, m_callbacks);
        game::GUIStack::GetInstance()->AddGui(m_bar.get());
        // The division rounds down, so one extra frame covers the remainder and another the first
        // frame, which shows the bar. If a step were 33 ms, a guard of 1000 ms would give 30 + 2 =
        // 32 frames, or 1056 ms.
        const int frames =
            guardOver ? CFriendVisitGui::kClickGuardMillis / game::harness::HeadlessGame::kStepMillis + 2 : 1;
        for (int i = 0; i < frames; ++i) m_windows->game->Frame();
        return *m_bar;
    }
    // Reports just the elements that were asked about, so a comparison says nothing about elements
    // outside the given list.
    std::set<int> Shown(const CFriendVisitGui& bar, std::initializer_list<int> elements) const {
        std::set<int> shown;
        for (const int e : elements)
            if (bar.IsElementShown(e)) shown.insert(e);
        return shown;
    }
    // Searches from the newest event back. An id that was never sent gives an empty list, which
    // cannot equal an expected event.
    std::vector<std::int64_t> LastEvent(int id) const {
        for (auto it = m_tracking.events.rbegin(); it != m_tracking.events.rend(); ++it)
            if (it->first == id) return it->second;
        return {};
    }

    Coppa m_coppa;
    Tracking m_tracking;
    Icons m_icons;
    FriendList m_friends;
    Online m_online;
    ProgressPlayer m_townPlayer;
    // Serves only to set up the windows; the bar, the map and the player work with
    // m_windowSession.
    game::Session m_session;
    std::unique_ptr<layerwindows::Windows> m_windows;
    // What the bar answers through: the fakes and the headless game as host.
    std::unique_ptr<game::Session> m_windowSession;
    TownLike* m_town = nullptr;
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<game::CGameMap> m_map;
    game::FriendTownCallbacks m_callbacks;
    std::vector<std::string> m_calls;
    game::CGui m_options{0, false, false, false, 3};
    std::unique_ptr<CFriendVisitGui> m_bar;
};

// Layout 56's reward-dependent elements and layout 57's.
constexpr std::initializer_list<int> kFriendElements = {5, 7, 8, 9, 19, 20, 21, 22, 26, 27};
// Element numbers belong to their layout: 21, for example, is in both lists but follows different
// rules in each.
constexpr std::initializer_list<int> kNoOwnerElements = {7, 8, 9, 11, 15, 16, 17, 18, 21};

TEST_F(FriendVisitGuiTest, TheElementsShownFollowRewardChildProtectionAndGift) {
    for (const bool dream : {false, true})
        for (const bool reward : {false, true})
            for (const bool child : {false, true})
                for (const bool gift : {false, true}) {
                    // A town without an owner has no one to send a gift to, so that state is
                    // skipped. Of the 16 combinations 12 are left: 8 for a friend's town and 4
                    // without owner.
                    if (dream && !gift) continue;
                    SCOPED_TRACE(::testing::Message() << "dream " << dream << " reward " << reward
                                                      << " child " << child << " gift " << gift);
                    // Drops the map so that Open makes one that fits this combination.
                    m_map.reset();
                    NewPlayer();
                    const std::string owner = dream ? "" : kOwner;
                    // The reward and gift states are recorded on the player before the bar opens,
                    // under the owner the bar will look up. For a town without owner that key is
                    // the empty string.
                    if (!reward) m_player->CollectVisitReward(owner);
                    if (!gift) m_player->RecordGiftSent(owner);
                    m_coppa.limited = child;
                    CFriendVisitGui& bar = Open(dream);
                    std::set<int> expected;
                    if (!dream) {
                        // With the reward open and the gift still to send, the result is {5, 9,
                        // 19, 21, 26, 27}. With the reward taken, the gift sent and child
                        // protection on, it is {5, 7, 8, 20, 22, 27}; element 9 is missing only
                        // when the reward is gone and protection is on.
                        expected = {5, 27};
                        if (!reward) expected.insert({7, 20, 22});
                        if (reward) expected.insert({19, 21});
                        if (!gift) expected.insert(8);
                        if (gift) expected.insert(26);
                        if (reward || !child) expected.insert(9);
                    } else {
                        // The four elements share one condition: they go only when there is no
                        // reward and the player is child-protected, which leaves {11, 16, 18}.
                        if (reward || !child) expected.insert({7, 8, 9, 21});
                        if (!reward) expected.insert({11, 16, 18});
                        if (reward) expected.insert({15, 17});
                    }
                    EXPECT_EQ(Shown(bar, dream ? kNoOwnerElements : kFriendElements), expected);
                    EXPECT_EQ(bar.IsRewardShown(), reward);
                    // Takes the bar off the stack before the next round replaces it.
                    game::GUIStack::GetInstance()->RemoveGui(m_bar.get());
                }
}

TEST_F(FriendVisitGuiTest, ChildProtectionChangingRefreshesTheLayoutAtTheNextUpdate) {
    // The reward has to be gone first, because while it is open element 9 is shown whatever child
    // protection says.
    m_player->CollectVisitReward(kOwner);
    CFriendVisitGui& bar = Open(false);
    EXPECT_TRUE(bar.IsElementShown(9));
    m_coppa.limited = true;
    // Nothing tells the bar about the change; it notices by itself in the next frame.
    m_windows->game->Frame();
    EXPECT_FALSE(bar.IsElementShown(9)) << "no reward, child-protected";
    m_coppa.limited = false;
    m_windows->game->Frame();
    EXPECT_TRUE(bar.IsElementShown(9));
}

TEST_F(FriendVisitGuiTest, ClicksInTheFirstSecondAfterAShowAreDropped) {
    // Runs a single frame, so the bar is shown but still inside its guard. A dropped click must be
    // neither carried out nor tracked.
    CFriendVisitGui& bar = Open(false, false);
    bar.OnButtonClicked(25);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_TRUE(m_tracking.events.empty());
    // The "<=" runs one frame more than the quotient. With the one from Open that makes the same
    // number of frames as a full wait there.
    for (int i = 0; i <= CFriendVisitGui::kClickGuardMillis / game::harness::HeadlessGame::kStepMillis; ++i)
        m_windows->game->Frame();
    bar.OnButtonClicked(25);
    EXPECT_EQ(m_calls, std::vector<std::string>{"home"});
    // A new look shows the bar again: the guard starts again.
    bar.SetSampleTown(true);
    EXPECT_EQ(bar.GetLayoutIndex(), CFriendVisitGui::kNoOwnerLayout);
    m_windows->game->Frame();
    // Button 20 is the home button of layout 57, so this click would add a second "home" if the
    // guard had not started again.
    bar.OnButtonClicked(20);
    EXPECT_EQ(m_calls.size(), 1u);
}

TEST_F(FriendVisitGuiTest, EachButtonAndTheBackKeysAreTrackedWithTheirActionCodes) {
    struct Case {
        bool dream;
        int button;
        const char* call;
        std::int64_t code;
    };
    // A named string, because the table below keeps only a pointer to its characters.
    const std::string gift = std::string("gift ") + kOwner;
    const Case cases[] = {{false, 25, "home", CFriendVisitGui::kActionHome},
                          {false, 28, "world", CFriendVisitGui::kActionWorld},
                          {false, 26, gift.c_str(), CFriendVisitGui::kActionGifts},
                          {true, 20, "home", CFriendVisitGui::kActionHome},
                          {true, 22, "world", CFriendVisitGui::kActionWorld}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The cases switch between the two kinds of town, so each needs its own map.
        m_map.reset();
        m_calls.clear();
        CFriendVisitGui& bar = Open(c.dream);
        bar.OnButtonClicked(c.button);
        EXPECT_EQ(m_calls, std::vector<std::string>{c.call});
        // The event carries the action's code followed by the tracking value for the level.
        EXPECT_EQ(LastEvent(CFriendVisitGui::kActionEvent),
                  (std::vector<std::int64_t>{c.code, game::GetTrackingLevelValue()}));
        game::GUIStack::GetInstance()->RemoveGui(m_bar.get());
    }
    CFriendVisitGui& bar = Open(false);
    for (const int key : {4, 82}) {
        m_tracking.events.clear();
        // Takes the options window off again, so that each key has to open it by itself.
        game::GUIStack::GetInstance()->RemoveGui(&m_options);
        EXPECT_TRUE(bar.OnKeyRelease(key));
        EXPECT_EQ(
            LastEvent(CFriendVisitGui::kActionEvent),
            (std::vector<std::int64_t>{CFriendVisitGui::kActionBackKey, game::GetTrackingLevelValue()}));
        EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(&m_options));
    }
    // The window is a member of the fixture and must not stay on the stack when the fixture is
    // destroyed.
    game::GUIStack::GetInstance()->RemoveGui(&m_options);
    // Another key is left unhandled, so it can go on to others.
    EXPECT_FALSE(bar.OnKeyRelease(5));
}

TEST_F(FriendVisitGuiTest, TheRewardIsCollectedOnceThenTheSameButtonVisitsTheNextFriend) {
    struct Case {
        bool dream;
        bool random;
        std::int64_t visit;
    };
    for (const Case c :
         {Case{true, false, CFriendVisitGui::kVisitNoOwner}, Case{false, true, CFriendVisitGui::kVisitRandom},
          Case{false, false, CFriendVisitGui::kVisitChosen}}) {
        SCOPED_TRACE(c.visit);
        m_map.reset();
        // A new profile forgets the reward collected in the round before; without it the second
        // town of kOwner would open with nothing to collect.
        NewPlayer();
        m_icons.added.clear();
        m_townPlayer.progress.clear();
        // Set before the bar opens and the button is clicked, since this flag decides whether the
        // visit is reported as random or chosen.
        m_online.randomVisit = c.random;
        CFriendVisitGui& bar = Open(c.dream);
        ASSERT_TRUE(bar.IsRewardShown());
        // The same action has a different button number in each layout.
        bar.OnButtonClicked(c.dream ? 21 : 27);
        // The values are 25 coins, 2 energy, the kind of visit, 4 XP and the level value; the same
        // amounts must appear as flying icons below.
        EXPECT_EQ(LastEvent(CFriendVisitGui::kRewardEvent),
                  (std::vector<std::int64_t>{25, 2, c.visit, 4, game::GetTrackingLevelValue()}));
        EXPECT_EQ(
            m_icons.added,
            (std::map<int, int>{{CPlayer::RES_COINS, 25}, {CPlayer::RES_ENERGY, 2}, {CPlayer::RES_XP, 4}}));
        EXPECT_EQ(m_townPlayer.progress, (std::map<int, int>{{kVisitAchievement, 1}}));
        EXPECT_FALSE(bar.IsRewardShown());
        EXPECT_TRUE(bar.IsElementShown(c.dream ? 18 : 22)) << "the next-step title";
        // The first click only collects. It must not send the player on to another town as well.
        EXPECT_TRUE(m_calls.empty());
        game::GUIStack::GetInstance()->RemoveGui(m_bar.get());
    }
    // No cached friend: the invite state on the current state.
    m_online.randomVisit = false;
    // The bar of the last round is off the stack but still alive, with its reward taken and its
    // guard over. The same button now means visit next.
    const int clears = m_icons.clears;
    m_bar->OnButtonClicked(27);
    EXPECT_TRUE(m_online.randomVisit);
    EXPECT_EQ(m_icons.clears, clears + 1);
    EXPECT_EQ(LastEvent(CFriendVisitGui::kActionEvent),
              (std::vector<std::int64_t>{CFriendVisitGui::kActionVisitNext, game::GetTrackingLevelValue()}));
    // The invite state must be the current one among the town state's sub-states, so the town
    // itself stays beneath it.
    EXPECT_NE(dynamic_cast<game::GS_InviteFriends*>(m_town->GetSubStates().GetCurrentState()), nullptr);
    EXPECT_TRUE(m_calls.empty());
    // With one the town travels to a random one.
    m_friends.friends[kOwner] = std::make_shared<CFriendCacheDataEntity>();
    // The entry in the friend list is blank: that there is one is enough, since choosing the
    // friend is left to the callback.
    m_bar->OnButtonClicked(27);
    EXPECT_EQ(m_calls, std::vector<std::string>{"next"});
    EXPECT_EQ(m_townPlayer.progress[kVisitAchievement], 1) << "nothing more collected";
}

TEST_F(FriendVisitGuiTest, FakeNeighbourTownsShowTheirNamesAndAFriendsTownItsOwn) {
    // The place in the array is the number in the file name, so "fake_friend_2" must give the
    // third key. The comparison is with the key itself, not with a translated text.
    const char* keys[] = {"STR_COPPA_FAKE_NEIGHBOUR_FAIRYTOWN", "STR_COPPA_FAKE_NEIGHBOUR_DWARFTOWN",
                          "STR_COPPA_FAKE_NEIGHBOUR_MUSHROOMS", "STR_COPPA_FAKE_NEIGHBOUR_FAIRYPARK",
                          "STR_COPPA_FAKE_NEIGHBOUR_CASTLES"};
    for (int i = 0; i < 5; ++i) {
        MakeMap("", "fake_friend_" + std::to_string(i));
        // These bars never go on the window stack, so the name and owner have to be right without
        // a frame. Each one is destroyed before the next map replaces the one it was built over.
        CFriendVisitGui bar(*m_windowSession, true, m_callbacks);
        EXPECT_EQ(bar.TownName(), keys[i]);
        EXPECT_EQ(bar.OwnerId(), "");
    }
    MakeMap("", "dreamland");
    // Being without owner is not enough for a neighbour's name: a file outside the numbered ones
    // falls back to the town name in the record.
    EXPECT_EQ(CFriendVisitGui(*m_windowSession, true, m_callbacks).TownName(), "Bea's Town");
    MakeMap(kOwner, "gamemap1");
    CFriendVisitGui bar(*m_windowSession, false, m_callbacks);
    EXPECT_EQ(bar.TownName(), "Bea's Town");
    EXPECT_EQ(bar.OwnerId(), kOwner);
}

TEST_F(FriendVisitGuiTest, AfterAGiftWasSentTheGiftButtonMakesWayForTheSentMarker) {
    CFriendVisitGui& bar = Open(false);
    ASSERT_TRUE(bar.IsElementShown(26));
    // The gift is recorded on the player and not on the bar, which has to find out in its next
    // frame.
    m_player->RecordGiftSent(kOwner);
    m_windows->game->Frame();
    EXPECT_FALSE(bar.IsElementShown(26));
    EXPECT_TRUE(bar.IsElementShown(8));
    // The click is delivered directly, although the button is hidden by now. It is still tracked
    // as a gift action, but the callback must not run.
    bar.OnButtonClicked(26);
    EXPECT_TRUE(m_calls.empty()) << "no send-gift state once the day's gift went";
    EXPECT_EQ(LastEvent(CFriendVisitGui::kActionEvent),
              (std::vector<std::int64_t>{CFriendVisitGui::kActionGifts, game::GetTrackingLevelValue()}));
}

}  // namespace
