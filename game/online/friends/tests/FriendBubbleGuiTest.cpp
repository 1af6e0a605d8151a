// The friend island bubble on layout 93 of data/gui, on the window stack of a
// headless game with a map under it that counts the presses it gets: taps
// outside and on its body, a second finger while one is held, one bubble at
// a time, the visit with the friend's key, the hidden gift button, and the
// world grid's way of dropping a closed popup at its next update.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/online/friends/FriendBubbleGui.h"
#include "game/online/testing/LayerWindows.h"

namespace {

using game::sns::CFriendBubbleGui;
using Point = kesto::core::TVector2D<float>;

// The world map under the windows.
struct Map : game::TouchReceiver {
    Map() : TouchReceiver(false) {}
    TouchReceiver* OnTouchPress(int, Point) override {
        ++presses;
        return this;
    }
    int presses = 0;
};

class FriendBubbleGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_windows = std::make_unique<layerwindows::Windows>(
            m_session, std::initializer_list<int>{CFriendBubbleGui::kLayout});
        Stack().SetBackgroundReceiver(&m_map);
    }
    void TearDown() override {
        Stack().SetBackgroundReceiver(nullptr);
        m_popups.clear();
        m_windows.reset();
    }
    static game::GUIStack& Stack() { return *game::GUIStack::GetInstance(); }
    // A popup made by the maker and opened for a friend at (480, 400), as the
    // world grid does; its close is counted.
    game::IFriendIslandPopup& OpenPopup(const std::string& key) {
        m_popups.push_back(m_maker.MakePopup());
        game::FriendPopupRequest request{480.0f, 400.0f, key, "Bea", 12};
        m_popups.back()->Open(request, [this] { ++m_closed; });
        m_windows->game->Frame();
        return *m_popups.back();
    }
    // As the touch manager does: the release goes to the press's taker.
    void Press(int touch, float x, float y) { m_takers[touch] = Stack().OnTouchPress(touch, Point(x, y)); }
    void Release(int touch, float x, float y) {
        if (game::TouchReceiver* taker = m_takers[touch]) taker->OnTouchRelease(touch, Point(x, y));
        m_takers.erase(touch);
    }
    // The centre of an element of the open bubble, in screen pixels.
    Point Centre(int element) {
        float r[4] = {};
        const game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CFriendBubbleGui::kLayout);
        EXPECT_TRUE(layout->GetElementRect(element, r));
        return Point(r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f);
    }

    game::Session m_session;
    std::unique_ptr<layerwindows::Windows> m_windows;
    Map m_map;
    std::vector<std::string> m_visits;
    game::sns::FriendBubbles m_maker{[this](const std::string& key) { m_visits.push_back(key); }};
    std::vector<std::unique_ptr<game::IFriendIslandPopup>> m_popups;
    int m_closed = 0;
    std::map<int, game::TouchReceiver*> m_takers;
};

TEST_F(FriendBubbleGuiTest, SetupFillsTheBubbleAndHidesTheGift) {
    OpenPopup("facebook:77");
    CFriendBubbleGui* bubble = CFriendBubbleGui::GetOpenBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->GetFriendId(), "facebook:77");
    EXPECT_EQ(bubble->GetDisplayName(), "Bea");
    EXPECT_EQ(bubble->GetLevelText(), "12");
    EXPECT_FALSE(bubble->IsGiftEnabled());
    const game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CFriendBubbleGui::kLayout);
    EXPECT_FALSE(layout->IsElementEnabled(CFriendBubbleGui::kGift));
    EXPECT_TRUE(layout->IsElementEnabled(CFriendBubbleGui::kVisit));
}

TEST_F(FriendBubbleGuiTest, ATapOutsideClosesItAndReachesTheMapATapOnItsBodyIsSwallowed) {
    OpenPopup("facebook:77");
    CFriendBubbleGui* bubble = CFriendBubbleGui::GetOpenBubble();
    const Point body = Centre(CFriendBubbleGui::kBody);
    Press(1, body.x, body.y - 50.0f);
    Release(1, body.x, body.y - 50.0f);
    m_windows->game->Frame();
    EXPECT_EQ(m_map.presses, 0);
    EXPECT_TRUE(Stack().Contains(bubble));
    EXPECT_EQ(m_closed, 0);

    Press(1, 40.0f, 40.0f);
    EXPECT_EQ(m_map.presses, 1) << "the tap goes on to the map";
    m_windows->game->Frame();
    EXPECT_FALSE(Stack().Contains(bubble));
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(CFriendBubbleGui::GetOpenBubble(), nullptr);
}

TEST_F(FriendBubbleGuiTest, ASecondFingerOutsideWhileOneIsHeldDoesNotClose) {
    OpenPopup("facebook:77");
    CFriendBubbleGui* bubble = CFriendBubbleGui::GetOpenBubble();
    const Point body = Centre(CFriendBubbleGui::kBody);
    Press(1, body.x, body.y - 50.0f);
    Press(2, 40.0f, 40.0f);
    m_windows->game->Frame();
    EXPECT_TRUE(Stack().Contains(bubble));
    Release(1, body.x, body.y - 50.0f);
    Press(3, 40.0f, 40.0f);
    m_windows->game->Frame();
    EXPECT_FALSE(Stack().Contains(bubble)) << "once the first finger is up, a tap outside closes it";
}

TEST_F(FriendBubbleGuiTest, OnlyOneBubbleIsOpenAtATime) {
    OpenPopup("facebook:1");
    CFriendBubbleGui* first = CFriendBubbleGui::GetOpenBubble();
    OpenPopup("facebook:2");
    CFriendBubbleGui* second = CFriendBubbleGui::GetOpenBubble();
    ASSERT_NE(first, second);
    m_windows->game->Frame();
    EXPECT_FALSE(Stack().Contains(first));
    EXPECT_TRUE(Stack().Contains(second));
    EXPECT_EQ(m_closed, 1);
}

TEST_F(FriendBubbleGuiTest, VisitTravelsToTheFriendAndTheDroppedPopupLeavesNothing) {
    OpenPopup("facebook:77");
    CFriendBubbleGui* bubble = CFriendBubbleGui::GetOpenBubble();
    bubble->OnButtonClicked(CFriendBubbleGui::kVisit);
    EXPECT_EQ(m_visits, std::vector<std::string>({"facebook:77"}));
    m_windows->game->Frame();
    EXPECT_EQ(m_closed, 1);
    // The grid drops its popup after the close: nothing stays on the stack.
    m_popups.clear();
    m_windows->game->Frame();
    EXPECT_EQ(CFriendBubbleGui::GetOpenBubble(), nullptr);
    EXPECT_FALSE(Stack().Contains(bubble));
}

}  // namespace
