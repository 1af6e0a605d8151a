// The friend choice on layout 76 of data/gui, in a headless game whose one
// state drives the window stack, over the real social-network manager (its
// data cache filled by the test), a friend cache of the test's and the
// player's real gift marks: who is offered, the order, moving friends between
// the lists, select all, send and close, the pressed highlights, names from
// other players, the portraits kept across openings and no logged-in network.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/online/friends/SelectFriendGui.h"
#include "game/online/social/SNSDataCache.h"
#include "game/online/testing/LayerWindows.h"
#include "game/online/testing/PictureCacheFake.h"
#include "game/online/testing/SocialLayerFixture.h"
#include "game/onlinecore/FriendCache.h"
#include "game/player/Player.h"

namespace {

using game::sns::CSelectFriendGui;
using sociallayer_test::kFacebook;
using Ids = std::vector<std::string>;

using Cache = sociallayer_test::PictureCacheFake;

// An 8 x 8 red TGA, BGR on disk, rows from the top.
std::vector<std::uint8_t> RedPicture() {
    std::string red("\0\0\x02\0\0\0\0\0\0\0\0\0\x08\0\x08\0\x18\x20", 18);
    for (int i = 0; i < 64; ++i) red += "\x01\x01\xff";
    return std::vector<std::uint8_t>(red.begin(), red.end());
}

class SelectFriendGuiTest : public ::testing::Test, protected sociallayer_test::SocialWorld {
protected:
    void SetUp() override {
        m_windows = std::make_unique<layerwindows::Windows>(
            m_session, std::initializer_list<int>{CSelectFriendGui::kLayout});
        Start();
        m_player = std::make_unique<CPlayer>();
    }
    void TearDown() override {
        if (m_window != nullptr && game::GUIStack::GetInstance()->Contains(m_window.get()))
            game::GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
        m_player.reset();
        m_windows.reset();
        Stop();
    }
    // The first logged-in network's friends (the social layer's test network
    // signs in at its start): id and name; each also in the friend cache
    // under `key` ("facebook:" and its id when not given, left out when "").
    void GiveFriends(const std::vector<std::pair<std::string, std::string>>& friends,
                     const std::vector<std::string>& keys = {}) {
        networks[kFacebook]->loggedIn = true;
        manager->GetDataCache(kFacebook);
        // Another network's friends are not offered.
        manager->GetDataCache(kFacebook)->SetUserData(
            "elsewhere", sociallib::SNSUserData({{"id", "elsewhere"}, {"name", "E"}}));
        m_cache.friends["facebook:elsewhere"] = std::make_shared<CFriendCacheDataEntity>();
        auto cache = manager->GetDataCache(*manager->GetLoggedInNetworks().begin());
        for (std::size_t i = 0; i < friends.size(); ++i) {
            const auto& [id, name] = friends[i];
            cache->SetUserData(id, sociallib::SNSUserData({{"id", id}, {"name", name}}));
            const std::string key = i < keys.size() ? keys[i] : "facebook:" + id;
            if (!key.empty()) m_cache.friends[key] = std::make_shared<CFriendCacheDataEntity>();
        }
    }
    CSelectFriendGui& Open() {
        if (m_window == nullptr) {
            m_window = std::make_unique<CSelectFriendGui>(
                m_session, [this] { ++closes; }, [this](const Ids& ids) { sent.push_back(ids); });
            m_window->SetOwnership(game::WindowOwnership::kOwner);
        }
        m_window->ResetShowState();
        game::GUIStack::GetInstance()->AddGui(m_window.get());
        Frames(2);
        return *m_window;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) m_windows->game->Frame();
    }
    static bool Shown(int element) {
        game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CSelectFriendGui::kLayout);
        return layout->IsElementEnabled(element) ||
               (layout->GetType(element) == 0 &&
                layout->GetWord(element, game::layout_word::kSpriteVisible) != 0);
    }
    bool OnStack() const { return game::GUIStack::GetInstance()->Contains(m_window.get()); }

    Cache m_cache;
    game::Session m_session{.friendCache = m_cache};
    std::unique_ptr<layerwindows::Windows> m_windows;
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<CSelectFriendGui> m_window;
    int closes = 0;
    std::vector<Ids> sent;
};

TEST_F(SelectFriendGuiTest, OffersCachedNetworkFriendsWithoutARecentGiftSortedByName) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> friends;
        std::vector<std::string> keys;  // "" : not in the friend cache
        Ids gifted;
        Ids available;
    };
    const std::vector<Case> cases = {
        {"sorted by the whole name, equal names the greater id first",
         {{"a1", "Zed Q"}, {"b2", "Amy B"}, {"c3", "Amy A"}, {"d4", "Amy A"}},
         {},
         {},
         {"d4", "c3", "b2", "a1"}},
        {"keys with a prefix, without a colon and with two colons",
         {{"x1", "A"}, {"x2", "B"}, {"x3", "C"}},
         {"facebook:x1", "x2", "gc:x3:extra"},
         {},
         {"x1", "x2"}},
        {"only friends in the friend cache", {{"y1", "A"}, {"y2", "B"}}, {"", "facebook:y2"}, {}, {"y2"}},
        {"a gift within the day hides the friend", {{"z1", "A"}, {"z2", "B"}}, {}, {"z1"}, {"z2"}},
        {"an empty friend cache", {{"w1", "A"}}, {""}, {}, {}},
        {"no name sorts first", {{"v1", "Bob"}, {"v2", ""}}, {}, {}, {"v2", "v1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_cache.friends.clear();
        manager->GetDataCache(*manager->GetLoggedInNetworks().begin())->Clear(game::sns::TSNSData::kName);
        GiveFriends(c.friends, c.keys);
        for (const std::string& id : c.gifted) m_player->RecordGiftSent(id);
        CSelectFriendGui& window = Open();
        EXPECT_EQ(window.GetAvailableIds(), c.available);
        EXPECT_TRUE(window.GetSelectedIds().empty());
        EXPECT_FALSE(Shown(CSelectFriendGui::kSend));
        EXPECT_TRUE(Shown(CSelectFriendGui::kNobodySelected));
        window.OnButtonClicked(CSelectFriendGui::kClose);
        Frames(1);
        EXPECT_FALSE(OnStack());
    }
    EXPECT_EQ(closes, static_cast<int>(cases.size()));
}

TEST_F(SelectFriendGuiTest, MovingSelectingAllAndSending) {
    GiveFriends({{"f1", "A"}, {"f2", "B"}, {"f3", "C"}, {"f4", "D"}, {"f5", "E"}});
    CSelectFriendGui& window = Open();
    window.OnAvailableClicked(0);
    window.OnAvailableClicked(0);
    window.OnAvailableClicked(0);
    EXPECT_EQ(window.GetSelectedIds(), (Ids{"f1", "f2", "f3"}));
    EXPECT_TRUE(Shown(CSelectFriendGui::kSend));
    EXPECT_FALSE(Shown(CSelectFriendGui::kNobodySelected));
    // Deselected: at the end of the available list, not sorted in again.
    window.OnSelectedClicked(0);
    EXPECT_EQ(window.GetAvailableIds(), (Ids{"f4", "f5", "f1"}));
    // The empty last cell and an index past the list do nothing.
    window.OnSelectedClicked(2);
    window.OnAvailableClicked(7);
    EXPECT_EQ(window.GetSelectedIds(), (Ids{"f2", "f3"}));
    window.OnButtonClicked(CSelectFriendGui::kSelectAll);
    EXPECT_TRUE(window.GetAvailableIds().empty());
    EXPECT_EQ(window.GetSelectedIds(), (Ids{"f2", "f3", "f4", "f5", "f1"}));
    window.OnButtonClicked(CSelectFriendGui::kSend);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Ids{"f2", "f3", "f4", "f5", "f1"}));
    Frames(1);
    EXPECT_FALSE(OnStack());
    EXPECT_EQ(closes, 0);
    // Closing empties the lists.
    EXPECT_TRUE(window.GetSelectedIds().empty());
}

TEST_F(SelectFriendGuiTest, PressesHighlightUntilScrollingOrAMove) {
    GiveFriends({{"p1", "A"}, {"p2", "B"}});
    CSelectFriendGui& window = Open();
    window.OnAvailablePressed(1);
    EXPECT_EQ(window.GetAvailablePressed(), 1);
    window.OnAvailableScrollStart();
    EXPECT_EQ(window.GetAvailablePressed(), -1);
    window.OnAvailableClicked(0);
    window.OnSelectedPressed(0);
    EXPECT_EQ(window.GetSelectedPressed(), 0);
    window.OnSelectedScrollStart();
    EXPECT_EQ(window.GetSelectedPressed(), -1);
    window.OnSelectedPressed(0);
    window.OnAvailablePressed(0);
    window.OnSelectedClicked(0);
    EXPECT_EQ(window.GetSelectedPressed(), -1);
    EXPECT_EQ(window.GetAvailablePressed(), -1);
    // The back key closes as the close button does.
    EXPECT_TRUE(window.OnKeyRelease(game::KeyEventManager::kKeyBack));
    Frames(1);
    EXPECT_FALSE(OnStack());
    EXPECT_EQ(closes, 1);
}

TEST_F(SelectFriendGuiTest, NamesFromOtherPlayersAndPortraitsKeptAcrossOpenings) {
    const std::string control = std::string("Ann\x01\x1b") + "e\x7f Smith";
    const std::string longName(300, 'N');
    GiveFriends({{"n1", control}, {"n2", longName}});
    CSelectFriendGui& window = Open();
    EXPECT_EQ(window.GetShownName("n1"), "Anne");
    EXPECT_EQ(window.GetShownName("n2"), longName);
    EXPECT_EQ(window.GetPortraitCount(), 2u);
    const game::PortraitSpritePlayer* first = window.GetPortrait("n1");
    ASSERT_NE(first, nullptr);
    Frames(2);  // drawn
    window.OnButtonClicked(CSelectFriendGui::kClose);
    Frames(1);
    Open();
    EXPECT_EQ(window.GetPortraitCount(), 2u);
    EXPECT_EQ(window.GetPortrait("n1"), first);
}

// The windows here have no GL context: a portrait made of the arrived bytes
// shows as a portrait made anew (what the bytes draw is the picture
// sprite's own test).
TEST_F(SelectFriendGuiTest, APortraitWithOnlyThePicturesAddressIsMadeAnewOnceThePictureHasArrived) {
    GiveFriends({{"a1", "Ann"}, {"b2", "Bea"}, {"c3", "Cid"}});
    auto cache = manager->GetDataCache(*manager->GetLoggedInNetworks().begin());
    for (const auto& [id, name] : std::map<std::string, std::string>{{"a1", "Ann"}, {"b2", "Bea"}})
        cache->SetUserData(id, sociallib::SNSUserData(
                                   {{"id", id}, {"name", name}, {"picture", "https://pictures.test/" + id}}));
    CSelectFriendGui& window = Open();
    EXPECT_EQ(m_cache.requested, (std::map<std::string, std::string>{{"a1", "https://pictures.test/a1"},
                                                                     {"b2", "https://pictures.test/b2"}}))
        << "only friends whose data has an address and no bytes";
    const game::PortraitSpritePlayer* before = window.GetPortrait("a1");
    const game::PortraitSpritePlayer* failed = window.GetPortrait("b2");
    const game::PortraitSpritePlayer* plain = window.GetPortrait("c3");
    ASSERT_NE(before, nullptr);
    Frames(2);
    EXPECT_EQ(window.GetPortrait("a1"), before) << "not before the picture has arrived";

    // a1's picture arrives; b2's download failed (data without bytes).
    m_cache.downloaded["a1"] = {{{"id", "a1"}, {"name", "Ann"}}, RedPicture()};
    m_cache.downloaded["b2"] = {{{"id", "b2"}, {"name", "Bea"}}, {}};
    Frames(2);
    const game::PortraitSpritePlayer* shown = window.GetPortrait("a1");
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, before) << "a1's portrait is made of its picture";
    EXPECT_EQ(window.GetPortrait("b2"), failed) << "a failed download keeps the portrait made before";
    EXPECT_EQ(window.GetPortrait("c3"), plain);
    // The window holds its player: the cache may forget the picture.
    m_cache.downloaded.clear();
    Frames(2);
    EXPECT_EQ(window.GetPortrait("a1"), shown);
}

TEST_F(SelectFriendGuiTest, WithoutTheSocialLayerBothListsStayEmpty) {
    m_cache.friends["facebook:o1"] = std::make_shared<CFriendCacheDataEntity>();
    manager.reset();
    CSelectFriendGui& window = Open();
    EXPECT_TRUE(window.GetAvailableIds().empty());
    EXPECT_TRUE(window.GetSelectedIds().empty());
    EXPECT_FALSE(Shown(CSelectFriendGui::kSend));
    EXPECT_TRUE(Shown(CSelectFriendGui::kNobodySelected));
    window.OnButtonClicked(CSelectFriendGui::kSelectAll);
    EXPECT_FALSE(Shown(CSelectFriendGui::kSend));
}

}  // namespace
