// The block warning on layout 44 of data/gui, in a headless game whose one
// state drives the window stack: its two variants, repeated openings, the OK
// button and the back key, a stack cleared under it, the banner it keeps
// hidden and the touches it keeps from what lies under it.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "game/contracts/AdBanner.h"
#include "game/contracts/Session.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/online/notices/BlockGui.h"
#include "game/online/testing/LayerWindows.h"

namespace {

using game::sns::CBlockGui;

// Starts hidden, so a hide counted in a test answers a ShowBanner call that the test itself made.
// Both fields are public for the tests to read directly.
struct CountingBanner : game::IAdBanner {
    void HideBanner() override {
        shown = false;
        ++hides;
    }
    void ShowBanner() override { shown = true; }
    bool IsBannerShown() const override { return shown; }
    void Update() override {}
    bool shown = false;
    int hides = 0;
};

class BlockGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_windows = std::make_unique<layerwindows::Windows>(m_session,
                                                            std::initializer_list<int>{CBlockGui::kLayout});
    }
    void TearDown() override {
        // The window is reached through a static instance that would otherwise outlive the
        // fixture, so it goes first, while the game and its window stack still exist.
        CBlockGui::DestroyInstance();
        m_windows.reset();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) m_windows->game->Frame();
    }
    // Matches by address and counts every entry, so a window pushed twice gives 2 and fails a
    // check for 1.
    static int CountOnStack(const CBlockGui& window) {
        const auto& windows = game::GUIStack::GetInstance()->GetWindows();
        return static_cast<int>(std::count(windows.begin(), windows.end(), &window));
    }
    static bool OkShown() {
        return game::GUIMgr::GetInstance()->GetLayout(CBlockGui::kLayout)->IsElementEnabled(CBlockGui::kOk);
    }

    // The order matters: the session's initialiser uses the banner, and SetUp builds the windows
    // from the session.
    CountingBanner m_banner;
    game::Session m_session{.adBanner = m_banner};
    std::unique_ptr<layerwindows::Windows> m_windows;
};

TEST_F(BlockGuiTest, OpeningsKeepTheOpenVariantAndPushOnce) {
    struct Case {
        bool first, second;
        bool total;
    };
    // In all four rows the expected variant equals the first argument: true then false stays
    // total, false then true stays social. A second Show on an open window must not switch it.
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{false, true, false},
                         Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
        CBlockGui& window = CBlockGui::GetInstance();
        window.Show(c.first);
        window.Show(c.second);
        Frames(2);
        EXPECT_EQ(CountOnStack(window), 1);
        EXPECT_TRUE(window.IsShown());
        EXPECT_EQ(window.IsTotal(), c.total);
        // The OK button only in the social variant.
        EXPECT_EQ(OkShown(), !c.total);
        // Without this the next row would find the window already open and keep this row's
        // variant.
        CBlockGui::DestroyInstance();
        Frames(1);
    }
}

TEST_F(BlockGuiTest, OkAndTheBackKeyCloseTheSocialVariantAndANewShowOpensItAgain) {
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "OK button");
        CBlockGui& window = CBlockGui::GetInstance();
        window.Show(false);
        Frames(2);
        // Both ways out must end in the same state; the back key must also report that it was
        // handled.
        if (backKey) {
            EXPECT_TRUE(window.OnKeyRelease(game::KeyEventManager::kKeyBack));
        } else {
            window.OnButtonClicked(CBlockGui::kOk);
        }
        Frames(1);
        EXPECT_FALSE(window.IsShown());
        EXPECT_EQ(CountOnStack(window), 0);
        window.Show(false);
        Frames(1);
        EXPECT_EQ(CountOnStack(window), 1);
        EXPECT_FALSE(window.IsTotal());
        // The instance is not destroyed between the two passes, so it is closed here for the back
        // key pass to start from a closed window.
        window.Close();
    }
}

TEST_F(BlockGuiTest, AStackClearedUnderItLetsTheNextShowOpenItAgain) {
    CBlockGui& window = CBlockGui::GetInstance();
    window.Show(true);
    Frames(1);
    // Empties the stack without going through Close. The next Show must notice that the window is
    // gone, push it again and take the new variant, here from total to social, rather than treat
    // it as still open.
    game::GUIStack::GetInstance()->Clear();
    EXPECT_EQ(CountOnStack(window), 0);
    window.Show(false);
    Frames(1);
    EXPECT_EQ(CountOnStack(window), 1);
    EXPECT_FALSE(window.IsTotal());
}

TEST_F(BlockGuiTest, OtherButtonsAndKeysLeaveItUpAndItTakesEveryTouch) {
    CBlockGui& window = CBlockGui::GetInstance();
    window.Show(true);
    Frames(2);
    window.OnButtonClicked(CBlockGui::kMessage);
    // Any code other than the back key will do; the window has to stay on the stack.
    window.OnKeyRelease(game::KeyEventManager::kKeyBack + 1);
    Frames(1);
    EXPECT_EQ(CountOnStack(window), 1);
    // A touch far from any button is still the window's.
    EXPECT_EQ(window.OnTouchPress(1, {2.0f, 2.0f}), &window);
    // Ends touch 1, which the press above left with the window.
    window.OnTouchCancel(1);
}

TEST_F(BlockGuiTest, ABannerShownWhileItIsUpIsHiddenOnTheNextFrame) {
    CBlockGui& window = CBlockGui::GetInstance();
    window.Show(false);
    Frames(1);
    m_banner.ShowBanner();
    Frames(1);
    EXPECT_FALSE(m_banner.shown);
    // Exactly one hide in the whole test so far: opening over a banner that was not shown made no
    // call, and the frame after ShowBanner made one.
    EXPECT_EQ(m_banner.hides, 1);
    window.Close();
    Frames(1);
    // Once closed, the window must leave the banner alone, so this one survives the frame.
    m_banner.ShowBanner();
    Frames(1);
    EXPECT_TRUE(m_banner.shown);
}

}  // namespace
