// The invite-friends window on layout 27 of data/gui, in a headless game
// whose one state drives the window stack, over the real social-network
// manager and the scripted networks of the social layer's tests: its tabs,
// the connecting window of a tab login, paging, sorting, ticking, sending on
// each network with its tracking, quest and achievement, the tab click while
// loading, the no-internet popup, late answers of an earlier page and names
// that come with control characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "game/contracts/FontText.h"
#include "game/contracts/OptionsServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/online/friends/InviteFriendGui.h"
#include "game/online/testing/LayerWindows.h"
#include "game/online/testing/PictureCacheFake.h"
#include "game/online/testing/SocialLayerFixture.h"
#include "game/player/GameConfig.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/TownPlayerStandIn.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using game::sns::CInviteFriendGui;
using sociallayer_test::kCommunity;
using sociallayer_test::kFacebook;
using sociallayer_test::kWeibo;

// SetUp registers the achievement under this id, and the sending test reads the player's progress
// under the same id.
constexpr int kInviteAchievement = 7001;

// The language can change between windows: the tests set `chinese` before they open one. `logins`
// keeps the networks passed to RequestOnlineLogin in call order, so a repeated request shows up as
// a second entry.
struct ChineseOptions : game::NoOptionsServices {
    bool IsChinese() const override { return chinese; }
    void RequestOnlineLogin(int network) override { logins.push_back(network); }
    bool chinese = false;
    std::vector<int> logins;
};

// One font "f", every character 10 pixels wide, a text its own one line:
// the window's wrapped texts are drawn (and recorded) too.
struct OneFont : game::NoFontText {
    std::string GetFontName(int, int) override { return "f"; }
    bool HasFont(const std::string& font) override { return font == "f"; }
    // The width is ignored and nothing is split, so a drawn text reaches the layout's record in
    // one piece and can be compared as a whole string.
    bool WrapText(const std::string& text, float, game::TextLines& lines, const std::string&, bool) override {
        lines.lines = {text};
        lines.height = 20.0f;
        return true;
    }
    // Width counts bytes, not glyphs: "Anna" at size 1 measures 40 pixels, at size 0.5 it measures
    // 20.
    float GetStringWidthScaled(const std::string&, const std::string& text, int, float size) override {
        return 10.0f * static_cast<float>(text.size()) * size;
    }
    float GetLineHeightScaled(const std::string&, float size) override { return 20.0f * size; }
};

// Amounts add up per id, so three steps of 1 and one step of 3 both read as 3.
struct ProgressPlayer : game::harness::TownPlayerStandIn {
    void AddAchievementProgress(int id, int amount) override { progress[id] += amount; }
    std::map<int, int> progress;
};

using PictureCache = sociallayer_test::PictureCacheFake;

// The scripted networks, the manager and the logs of tracking and quests come from SocialWorld.
// This class adds the windows, the session built on fakes, and the one invite window under test. A
// typical test gives friends, logs in, opens the window, taps, and then serves the queued answers
// and runs frames.
class InviteFriendGuiTest : public ::testing::Test, protected sociallayer_test::SocialWorld {
protected:
    // The in-memory file has to be registered with the stream manager before CGameConfig is
    // created, since the config takes its values from there. The achievement carries the kind the
    // window looks for, so progress of a send has an entry to land on.
    void SetUp() override {
        m_windows = std::make_unique<layerwindows::Windows>(
            m_session, std::initializer_list<int>{CInviteFriendGui::kLayout});
        m_game = m_windows->game.get();
        Start();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        // This limit is the page length the paging test counts on: 45 friends split into 20, 20
        // and 5.
        const std::string config = "<?xml version=\"1.0\"?>\n<config maxDisplayedFriends=\"20\"/>\n";
        m_files->files[kesto::String("gameconfig.xml")] =
            std::vector<std::uint8_t>(config.begin(), config.end());
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        CGameConfig::CreateInstance();
        auto achievement = std::make_shared<CAchievementEntity>();
        achievement->SetId(kInviteAchievement);
        achievement->SetKind(CInviteFriendGui::kAchievementKind);
        CAchievementEntityManager::CreateInstance()->Insert(kInviteAchievement, achievement);
    }
    // The invite window goes first, while the stack, the game and the social layer it works with
    // still exist. The singletons made in SetUp go last, so the next test starts with fresh ones.
    void TearDown() override {
        // Some tests take the window off the stack themselves and others leave it there, or stop
        // early at a failed ASSERT. The stack holds a plain pointer, so a window still on it must
        // be removed before the reset below destroys it.
        if (m_window != nullptr && game::GUIStack::GetInstance()->Contains(m_window.get()))
            game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
        m_windows.reset();
        Stop();
        kesto::stream::StreamManager::ResetForTests();
        CAchievementEntityManager::DestroyInstance();
        CGameConfig::DestroyInstance();
    }

    // Friends to invite on a network: ids and names; each with user data.
    void GiveFriends(int network, const std::vector<std::pair<std::string, std::string>>& friends) {
        // The friend lists are replaced as a whole, while user data from an earlier call stays
        // unless the same id is given again. An empty `friends` leaves the network with two empty
        // lists.
        std::vector<std::string> ids;
        for (const auto& [id, name] : friends) {
            ids.push_back(id);
            networks[network]->users[id] = sociallib::SNSUserData({{"id", id}, {"name", name}});
        }
        // Both lists get the same ids, so a query finds the same friends under either key.
        networks[network]->friends[1] = ids;
        networks[network]->friends[2] = ids;
    }
    // Sets the network's state directly, without a login through the window. Call it before the
    // window is built, because the window picks its first tab from the networks already logged in.
    void LogIn(int network) {
        networks[network]->loggedIn = true;
        manager->GetDataCache(network);
    }
    // Returns a window that has had its answers: it goes on the stack, the queued requests are
    // served, and two frames let it take them in. A test that needs the loading state must build
    // the window itself. Take an earlier window off the stack before calling again, because the
    // assignment destroys it.
    CInviteFriendGui& Open() {
        m_window = std::make_unique<CInviteFriendGui>(
            m_session, [this](bool sent) { finished.push_back(sent); }, [] {});
        // The unique_ptr stays the owner: RemoveGui takes the window off the stack and the reset
        // of m_window deletes it.
        m_window->SetOwnership(game::WindowOwnership::kOwner);
        game::GUIStack::GetInstance()->AddGui(m_window.get());
        Serve();
        Frames(2);
        return *m_window;
    }
    // The manager updates before the frame, so whatever the update delivers is there for the
    // window in the same round.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            manager->Update();
            m_game->Frame();
        }
    }
    // Taps the friend cell of `entry` (row and column of the list).
    void TickEntry(std::size_t entry) {
        // The list takes a row index and a tap position, so the column has to be turned into an x
        // in the middle of its cell. With 3 columns, entry 4 is row 1, column 1, and the tap lands
        // 1.5 cell widths from the row's left edge.
        const unsigned columns = m_window->GetColumns();
        game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CInviteFriendGui::kLayout);
        const float width = static_cast<float>(layout->GetWord(m_window->GetFriendRowElement(), 5)) /
                            static_cast<float>(columns);
        const float x =
            static_cast<float>(layout->GetWord(m_window->GetFriendRowElement(), game::kLayoutWordX)) +
            width * (static_cast<float>(entry % columns) + 0.5f);
        // The position was worked out in layout units and is multiplied by the layout's scale for
        // the tap. The y can stay 0 because the row is passed as an index.
        m_window->OnFriendCellClicked(static_cast<int>(entry / columns), {x * layout->GetScale(), 0.0f});
    }
    // Reads the state of the button on the shared layout, not in the window. The tests run a frame
    // after a tick before they ask.
    bool SendShown() const {
        game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CInviteFriendGui::kLayout);
        return layout->IsElementEnabled(CInviteFriendGui::kSend);
    }

    // The fakes are declared before m_session because its initializer binds them, and members are
    // constructed in declaration order.
    OneFont m_fonts;
    ChineseOptions m_options;
    ProgressPlayer m_player;
    PictureCache m_pictures;
    game::Session m_session{
        .fontText = m_fonts, .friendCache = m_pictures, .optionsServices = m_options, .townPlayer = m_player};
    std::unique_ptr<layerwindows::Windows> m_windows;
    // Borrowed from m_windows, so it must not be used once TearDown has reset that.
    game::harness::HeadlessGame* m_game = nullptr;
    std::unique_ptr<CInviteFriendGui> m_window;
    std::shared_ptr<kestotest::MemoryFiles> m_files;
    // One entry for each call of the window's first callback: true after a send, false when the
    // window is closed without one.
    std::vector<bool> finished;
};

TEST_F(InviteFriendGuiTest, TabsFollowTheLanguageAndTheFirstLoggedInTabIsSelected) {
    struct Case {
        bool chinese;
        std::vector<int> loggedIn;
        std::vector<int> tabs;
        int selected;
    };
    // `selected` is an index into the tabs, not a network id: the community network is second in
    // its list and so gives 1, Weibo is first in the Chinese list and gives 0. With nobody logged
    // in the index is -1.
    for (const Case& c :
         {Case{false, {}, {kFacebook, kCommunity}, -1}, Case{false, {kCommunity}, {kFacebook, kCommunity}, 1},
          Case{true, {kWeibo}, {kWeibo, kCommunity}, 0}}) {
        m_options.chinese = c.chinese;
        for (const int network : c.loggedIn) LogIn(network);
        CInviteFriendGui& window = Open();
        EXPECT_EQ(window.GetTabs(), c.tabs);
        EXPECT_EQ(window.GetSelectedTab(), c.selected);
        if (c.selected < 0) {
            // No tab: no friends, send and next do nothing.
            EXPECT_TRUE(window.GetSortedIds().empty());
            window.OnButtonClicked(CInviteFriendGui::kSend);
            window.OnButtonClicked(CInviteFriendGui::kNext);
            EXPECT_TRUE(finished.empty());
        }
        game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
        // Logging out again keeps one case's login from choosing the tab of the next.
        for (const int network : c.loggedIn) networks[network]->loggedIn = false;
    }
}

TEST_F(InviteFriendGuiTest, ATabLoginShowsTheConnectingWindowAndAFailedOneKeepsTheTab) {
    LogIn(kCommunity);
    networks[kFacebook]->refuseLogin = true;
    CInviteFriendGui& window = Open();
    // The community network is the one logged in, so the window starts on tab 1 and a click on tab
    // 0 needs a login first.
    ASSERT_EQ(window.GetSelectedTab(), 1);
    window.OnTabClicked(0);
    ASSERT_NE(window.GetConnectingWindow(), nullptr);
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(window.GetConnectingWindow()));
    Serve();
    Frames(1);
    // The refused login has been answered: the connecting window is gone and the selection is
    // where it was before the click.
    EXPECT_EQ(window.GetSelectedTab(), 1);
    EXPECT_FALSE(game::GUIStack::GetInstance()->Contains(window.GetConnectingWindow()));

    // The same click on the same window now succeeds, which also shows that the refusal left the
    // tab usable.
    networks[kFacebook]->refuseLogin = false;
    window.OnTabClicked(0);
    Serve();
    Frames(1);
    EXPECT_EQ(window.GetSelectedTab(), 0);
    game::GUIStack::GetInstance()->RemoveGui(m_window.get());
    m_window.reset();
    // Two logins were tried and one entry is left; a request per attempt would have given two.
    EXPECT_EQ(m_options.logins, std::vector<int>({kFacebook}));
}

TEST_F(InviteFriendGuiTest, NextPagesThroughTheFriendsAndStartsAgain) {
    std::vector<std::pair<std::string, std::string>> friends;
    for (int i = 0; i < 45; ++i) {
        char id[8];
        // The zero padding makes text order equal to number order: "f02" sorts before "f10",
        // whereas "f2" would come after it. The check of the first sorted id below relies on this.
        std::snprintf(id, sizeof id, "f%02d", i);
        friends.push_back({id, std::string("Friend") + id});
    }
    GiveFriends(kCommunity, friends);
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    auto page = [&] {
        return std::to_string(window.GetPageFirst()) + "-" + std::to_string(window.GetPageEnd());
    };
    // The end is exclusive: "0-20" is entries 0 to 19, and the last page "40-45" holds 5.
    EXPECT_EQ(page(), "0-20");
    EXPECT_EQ(window.GetSortedIds().size(), 20u);
    // The third step goes from the short last page back to the first. Each page needs its own
    // Serve, since the friends shown come with an answer.
    for (const char* expected : {"20-40", "40-45", "0-20"}) {
        window.OnButtonClicked(CInviteFriendGui::kNext);
        Serve();
        Frames(1);
        EXPECT_EQ(page(), expected);
        EXPECT_FALSE(window.IsLoading());
        EXPECT_EQ(window.GetSortedIds().size(), std::string(expected) == "40-45" ? 5u : 20u);
        EXPECT_EQ(window.GetSortedIds().front(), friends[window.GetPageFirst()].first);
    }
}

TEST_F(InviteFriendGuiTest, FriendsSortByFirstWordAndShowIt) {
    GiveFriends(kCommunity, {{"u1", "bob"}, {"u2", "Anna Lee"}, {"u3", "Carl"}});
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    // The order is by byte value, so capitals come before small letters: "Carl" precedes "bob",
    // where an order that ignores case would give Anna, bob, Carl. "Anna Lee" is cut at the space
    // for display.
    EXPECT_EQ(window.GetSortedIds(), std::vector<std::string>({"u2", "u3", "u1"}));
    EXPECT_EQ(window.GetNameTexts(), std::vector<std::string>({"Anna", "Carl", "bob"}));
}

// No GL context here: the portrait made of the arrived bytes is what shows
// (what the bytes draw is the picture sprite's own test).
TEST_F(InviteFriendGuiTest, AFriendWithOnlyThePicturesAddressGetsItsPortraitOnceThePictureHasArrived) {
    GiveFriends(kCommunity, {{"u1", "Anna"}, {"u2", "Bob"}});
    // Replaces the data GiveFriends stored for u1 with one that has a picture address; u2 keeps
    // its data without one.
    networks[kCommunity]->users["u1"] =
        sociallib::SNSUserData({{"id", "u1"}, {"name", "Anna"}, {"picture", "https://pictures.test/u1"}});
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    ASSERT_EQ(window.GetSortedIds(), std::vector<std::string>({"u1", "u2"}));
    // Exactly one request has gone to the cache, keyed by the user's id. An entry for u2 would
    // make the maps differ.
    EXPECT_EQ(m_pictures.requested, (std::map<std::string, std::string>{{"u1", "https://pictures.test/u1"}}));
    EXPECT_EQ(window.GetPortrait("u1"), nullptr) << "the cell's own face until the picture arrives";

    // An 8 x 8 red TGA, BGR on disk, rows from the top.
    std::string red("\0\0\x02\0\0\0\0\0\0\0\0\0\x08\0\x08\0\x18\x20", 18);
    // Adds 64 pixels of 3 bytes to the 18-byte header, 210 bytes in all. Blue and green are 1 and
    // not 0 because += takes a C string, which would end at a zero byte.
    for (int i = 0; i < 64; ++i) red += "\x01\x01\xff";
    m_pictures.downloaded["u1"] = {{{"id", "u1"}, {"name", "Anna"}},
                                   std::vector<std::uint8_t>(red.begin(), red.end())};
    Frames(2);
    const game::PortraitSpritePlayer* shown = window.GetPortrait("u1");
    ASSERT_NE(shown, nullptr) << "u1 is drawn with its picture";
    // Asking again gives the same player, so a portrait is not rebuilt on a later call.
    EXPECT_EQ(window.GetPortrait("u1"), shown);
    EXPECT_EQ(window.GetPortrait("u2"), nullptr) << "no address, nothing asked for";
    // The window's own player: the cache may forget the picture.
    m_pictures.downloaded.clear();
    Frames(2);
    EXPECT_EQ(window.GetPortrait("u1"), shown);
}

TEST_F(InviteFriendGuiTest, TickingTwiceUnticksAndSendFollowsTheTicks) {
    GiveFriends(kCommunity, {{"u1", "Ann"}, {"u2", "Ben"}});
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    EXPECT_FALSE(SendShown());
    // Entries count in sorted order: Ann is entry 0 and Ben entry 1, so this taps u2.
    TickEntry(1);
    Frames(1);
    EXPECT_TRUE(window.IsTicked("u2"));
    EXPECT_TRUE(SendShown());
    TickEntry(1);
    Frames(1);
    EXPECT_FALSE(window.IsTicked("u2"));
    EXPECT_FALSE(SendShown());
    // A cell past the friends is nothing.
    TickEntry(3);
    EXPECT_FALSE(window.IsTicked("u1"));
}

TEST_F(InviteFriendGuiTest, SendingOnTheCommunityTabClosesAtOnce) {
    GiveFriends(kCommunity, {{"u1", "Ann"}, {"u2", "Ben"}, {"u3", "Cy"}});
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    for (std::size_t i = 0; i < 3; ++i) TickEntry(i);
    // Drops what logging in and opening have tracked, so the comparison below sees the send alone.
    tracked.clear();
    window.OnButtonClicked(CInviteFriendGui::kSend);
    EXPECT_EQ(finished, std::vector<bool>({true}));
    EXPECT_TRUE(window.IsCloseRequested());
    // The three requests are still in the queue, one per ticked friend, while `finished` already
    // holds true: this tab does not wait for their answers.
    std::vector<int> types = QueuedTypes();
    EXPECT_EQ(types.size(), 3u);
    const std::string level = std::to_string(game::GetTrackingLevelValue());
    EXPECT_EQ(tracked, sociallayer_test::Log({"13050 u1 1 52008 " + level, "13050 u2 1 52008 " + level,
                                              "13050 u3 1 52008 " + level}));
    // Three friends make one quest entry but three tracking lines, and the achievement moves by 3.
    // The quest log was not cleared before the send, so this also shows that opening the window
    // adds nothing to it.
    EXPECT_EQ(quests, sociallayer_test::Log({"13 -1 1"}));
    EXPECT_EQ(m_player.progress[kInviteAchievement], 3);
}

TEST_F(InviteFriendGuiTest, TheFacebookTabWaitsForASuccessfulGameRequest) {
    GiveFriends(kFacebook, {{"u1", "Ann"}});
    LogIn(kFacebook);
    CInviteFriendGui& window = Open();
    ASSERT_EQ(window.GetSelectedTab(), 0);
    ASSERT_EQ(window.GetSortedIds().size(), 1u);
    TickEntry(0);
    window.OnButtonClicked(CInviteFriendGui::kSend);
    EXPECT_TRUE(finished.empty());
    // The events are dispatched by hand in place of the network's answer. A failed request leaves
    // the window open with nothing reported, so the player can try again; the successful one after
    // it ends the window.
    game::GameEventManager::GetInstance()->Dispatch(
        boost::make_shared<game::SNSRequestStatusEvent>(game::kEventSocialGameRequest, false, kFacebook));
    EXPECT_TRUE(finished.empty());
    EXPECT_FALSE(window.IsCloseRequested());
    game::GameEventManager::GetInstance()->Dispatch(
        boost::make_shared<game::SNSRequestStatusEvent>(game::kEventSocialGameRequest, true, kFacebook));
    EXPECT_EQ(finished, std::vector<bool>({true}));
}

TEST_F(InviteFriendGuiTest, ATabClickWhileLoadingDoesNothingAndNoNetworkClosesThroughThePopup) {
    LogIn(kCommunity);
    // Built here and not through Open, which would serve the friends' answer and end the loading.
    m_window = std::make_unique<CInviteFriendGui>(
        m_session, [this](bool sent) { finished.push_back(sent); }, [] {});
    m_window->SetOwnership(game::WindowOwnership::kOwner);
    game::GUIStack::GetInstance()->AddGui(m_window.get());
    // The friends' answer never comes: the window stays loading.
    library().cancelAllRequests();
    CInviteFriendGui& window = *m_window;
    ASSERT_TRUE(window.IsLoading());
    ASSERT_EQ(window.GetSelectedTab(), 1);
    window.OnTabClicked(0);
    EXPECT_EQ(window.GetSelectedTab(), 1);
    EXPECT_EQ(window.GetConnectingWindow(), nullptr) << "no login started";
    // The queue was emptied before the click, so a login request started by it would be found
    // here.
    EXPECT_TRUE(library().queuedRequests().empty());

    // One game frame is enough for the window to notice the lost connection and put up its popup;
    // the manager is not updated here.
    reachable = false;
    m_game->Frame();
    ASSERT_NE(window.GetNoInternetPopup(), nullptr);
    EXPECT_TRUE(game::GUIStack::GetInstance()->Contains(window.GetNoInternetPopup()));
    window.OnButtonClicked(CInviteFriendGui::kClose);
    // Closing without a send reports false, so the caller can tell it from a finished invitation.
    EXPECT_EQ(finished, std::vector<bool>({false}));
}

TEST_F(InviteFriendGuiTest, AnAnswerForAPageNoLongerShownChangesNothing) {
    GiveFriends(kCommunity, {{"u1", "Ann"}, {"u2", "Ben"}});
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    const std::vector<std::string> shown = window.GetSortedIds();
    std::map<std::string, game::SocialUserData> late;
    // The answer is a successful one for the very network on show, but its user is not on the
    // page. What must keep it out is the page it belongs to, not a failure flag or another
    // network's id.
    late["x9"].fields = {{"id", "x9"}, {"name", "Zed"}};
    game::GameEventManager::GetInstance()->Dispatch(
        boost::make_shared<game::SNSUserDataStatusEvent>(true, kCommunity, late));
    EXPECT_EQ(window.GetSortedIds(), shown);
    EXPECT_FALSE(window.IsLoading());
}

// Every friend of the network already plays: the window settles on saying
// so; the ring stays only while an answer is awaited.
TEST_F(InviteFriendGuiTest, ANetworkWithNobodyLeftToInviteSaysSo) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> friends;
        bool answered;
        bool nobody;
    };
    for (const Case& c :
         {Case{"all friends play", {}, true, true}, Case{"one to invite", {{"u1", "Ann"}}, true, false},
          Case{"no answer yet", {}, false, false}}) {
        // Replaces the list of the case before, so the second case has one friend and the third
        // has none again.
        GiveFriends(kCommunity, c.friends);
        LogIn(kCommunity);
        // Not through Open, because the last case must leave its request unanswered.
        m_window = std::make_unique<CInviteFriendGui>(
            m_session, [this](bool sent) { finished.push_back(sent); }, [] {});
        m_window->SetOwnership(game::WindowOwnership::kOwner);
        game::GUIStack::GetInstance()->AddGui(m_window.get());
        if (c.answered) {
            Serve();
        } else {
            // With its request cancelled the window gets no answer. Its list is as empty as in the
            // first case, so this case shows that an empty list alone does not bring up the
            // message.
            library().cancelAllRequests();
        }
        Frames(2);
        EXPECT_EQ(m_window->IsLoading(), !c.answered) << c.what;
        game::GUIMgr& layouts = *game::GUIMgr::GetInstance();
        // Recording covers a single Render. Over several frames a text drawn in each would be
        // counted more than once and the exact counts below would fail.
        layouts.SetRecordingTexts(true);
        layouts.BeginTextFrame();
        m_game->Render();
        std::vector<std::string> drawnTexts;
        for (const game::DrawnText& drawn : layouts.GetDrawnTexts()) drawnTexts.push_back(drawn.text);
        layouts.SetRecordingTexts(false);
        EXPECT_EQ(std::count(drawnTexts.begin(), drawnTexts.end(), "STR_UI_INVITE_NOBODY"), c.nobody ? 1 : 0)
            << c.what;
        // This text goes with having friends to tick: it is drawn once in the second case and not
        // at all in the two with an empty list.
        EXPECT_EQ(std::count(drawnTexts.begin(), drawnTexts.end(), "STR_UI_INVITE_CHECK"),
                  c.friends.empty() ? 0 : 1)
            << c.what;
        game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
    }
}

TEST_F(InviteFriendGuiTest, ALongNameWithControlCharactersDrawsCleaned) {
    std::string name = "Lo\x01ng\x1b";
    // The start is 6 bytes, two of them control characters, and 294 more make 300. There is no
    // space in the name, so the first word is the whole of it.
    name += std::string(300 - name.size(), 'x');
    GiveFriends(kCommunity, {{"u1", name}});
    LogIn(kCommunity);
    CInviteFriendGui& window = Open();
    const std::vector<std::string> shown = window.GetNameTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].substr(0, 5), "Longx");
    EXPECT_EQ(shown[0].find_first_of("\x01\x1b"), std::string::npos);
    // 300 bytes less the two control characters: the name is cleaned but not shortened.
    EXPECT_EQ(shown[0].size(), 298u);
}

TEST_F(InviteFriendGuiTest, EachTabTracksItsNetworkCodeAndClosesAsItsNetworkWants) {
    struct Case {
        bool chinese;
        int network;
        const char* code;
        bool closesAtOnce;
    };
    const std::string level = std::to_string(game::GetTrackingLevelValue());
    // The community and Weibo tabs report at once, while Facebook waits for the status of its game
    // request, which this test does not send. Each case expects its own tracking code.
    for (const Case& c : {Case{false, kCommunity, "52008", true}, Case{false, kFacebook, "52009", false},
                          Case{true, kWeibo, "52011", true}}) {
        m_options.chinese = c.chinese;
        GiveFriends(c.network, {{"u1", "Ann"}});
        LogIn(c.network);
        CInviteFriendGui& window = Open();
        ASSERT_EQ(window.GetSelectedNetwork(), c.network);
        TickEntry(0);
        tracked.clear();
        // Clears the previous case's entry; the community case leaves one, which would otherwise
        // be counted for Facebook.
        finished.clear();
        window.OnButtonClicked(CInviteFriendGui::kSend);
        EXPECT_EQ(tracked, sociallayer_test::Log({std::string("13050 u1 1 ") + c.code + " " + level}));
        EXPECT_EQ(finished.size(), c.closesAtOnce ? 1u : 0u) << c.network;
        game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
        // Logged out again, so each case opens with its own network as the one logged in and the
        // selected tab is certain.
        networks[c.network]->loggedIn = false;
        Drop();
    }
}

}  // namespace
