// The back key through the program's own window: the run opens a real SDL
// window on an X server of the test's own; once the own town shows, a click
// on the info bar's coin button opens the shop and a key stroke of Escape
// closes it, both sent to the window through the X server and taking the
// program's whole path (SDL's events, the host's input events, the shell,
// the game's touches and device keys, the window stack). The frames follow
// the display's real pace, so each step waits for what it needs instead of
// a frame number. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/market/ShopWindow.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/testing/OwnXServer.h"

namespace {

// A safety stop only: the run ends once the shop closed.
constexpr int kFrames = 6000;
// The info bar's coin button in a 960 x 640 window; a click that found the
// bar not ready yet is repeated this many frames later.
constexpr int kCoinX = 70;
constexpr int kCoinY = 12;
constexpr int kClickAgainFrames = 30;
// The shop stays closed this many frames after the key.
constexpr int kClosedFrames = 10;

larktest::TownServices g_town;
std::string g_display;

// The window of this kind on the window stack, where touches and keys reach it.
template <class TWindow>
bool Shown() {
    if (!game::GUIStack::HasInstance()) return false;
    for (const game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
        if (dynamic_cast<const TWindow*>(window) != nullptr) return true;
    }
    return false;
}

class KeyedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        switch (step) {
            case kWaitForTown:
                if (townShown && Shown<game::CPlayerInfoGui>()) step = kClickCoins;
                break;
            case kClickCoins:
                if (ShopWindowShown()) {
                    shopOpened = true;
                    keySent = host_testing::PressKey(g_display, "Escape");
                    step = kWaitForClose;
                } else if (frames >= nextClick) {
                    clicked = host_testing::Click(g_display, kCoinX, kCoinY) || clicked;
                    nextClick = frames + kClickAgainFrames;
                }
                break;
            case kWaitForClose:
                if (larktest::FindShop(GetCurrentState()) == nullptr && ++closedFor >= kClosedFrames) {
                    shopClosed = true;
                    step = kDone;
                    RequestExit();
                }
                break;
            case kDone:
                break;
        }
    }
    void OnKeyReleased(int key) override {
        Game::OnKeyReleased(key);
        if (step == kWaitForClose) keyReached = key;
    }
    void SetTownActive(bool active) override {
        Game::SetTownActive(active);
        townShown = townShown || active;
    }
    bool ShopWindowShown() {
        const game::GS_MarketWindowState* shop = larktest::FindShop(GetCurrentState());
        const game::CGui* window =
            shop != nullptr && shop->GetWindow() != nullptr ? shop->GetWindow()->GetWindow() : nullptr;
        return window != nullptr && game::GUIStack::HasInstance() &&
               game::GUIStack::GetInstance()->Contains(window);
    }

    enum Step { kWaitForTown, kClickCoins, kWaitForClose, kDone };
    static inline Step step = kWaitForTown;
    static inline int frames = 0;
    static inline int nextClick = 0;
    static inline int closedFor = 0;
    static inline bool townShown = false;
    static inline bool clicked = false;
    static inline bool shopOpened = false;
    static inline bool keySent = false;
    static inline int keyReached = 0;
    static inline bool shopClosed = false;
};

TEST(WindowKey, EscapeOnTheProgramsWindowClosesTheShop) {
    LARK_TEST_SET_ONLY();
    host_testing::OwnXServer server("1024x768x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb (package xvfb) must be installed";
    g_display = server.Display();
    setenv("DISPLAY", g_display.c_str(), 1);
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string frames = std::to_string(kFrames);
    // No --headless: the window host, as the program runs on a desktop.
    const int code = larktest::RunInProcess(
        {"--frames", frames.c_str(), "--size", "960x640", "--user-dir", user.c_str(), "--data",
         LARK_DATA_DIR},
        [] { return larktest::WithTownServices(std::make_unique<KeyedGame>(), g_town); });
    unsetenv("DISPLAY");
    ASSERT_EQ(code, 0);

    EXPECT_TRUE(KeyedGame::townShown) << "no own town in " << KeyedGame::frames << " frames";
    EXPECT_TRUE(KeyedGame::clicked) << "the program's window was not found on " << g_display;
    EXPECT_TRUE(KeyedGame::shopOpened) << "the clicks on the coin button opened no shop";
    EXPECT_TRUE(KeyedGame::keySent);
    EXPECT_EQ(KeyedGame::keyReached, 4) << "no back key reached the game";
    EXPECT_TRUE(KeyedGame::shopClosed) << "Escape on the window left the shop open";
}

}  // namespace
