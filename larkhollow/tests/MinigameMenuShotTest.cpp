// A minigame over the town in headless runs of the program: once the town
// shows, a minigame state is pushed on the town's sub-states with its pause
// menu (the phone's layout, chosen by the game's screen set-up). The first
// run keeps a screenshot of the menu over the town while the game's
// minigame flag is set; in the second the exit button asks, its yes ends
// the minigame and the flag goes. Its own binary: one program run per
// process, each case its own process.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/features/MinigameMenuLayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MinigameMenuGui.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/states/GS_Shire.h"
#include "game/states/MinigameGameState.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 400;

// A minigame of nothing but its pause menu, shown while it is current; its
// exit ends it.
class MenuOnlyMinigame : public game::MinigameGameState {
public:
    explicit MenuOnlyMinigame(game::Session& session, game::GS_Shire& town)
        : MinigameGameState(session.townHost),
          m_menu(
              session, "", "", [this](bool paused, bool) { lastPaused = paused; }, [] { return false; },
              [this] { PopState(true); }, {[&town] { return town.GetOptionsWindow(); }, {}}) {}
    ~MenuOnlyMinigame() override { SuspendState(); }
    void ResumeState() override { game::GUIStack::GetInstance()->AddGui(&m_menu); }
    void SuspendState() override {
        game::GUIStack* stack = game::GUIStack::GetInstance();
        if (stack->Contains(&m_menu)) stack->RemoveGui(&m_menu);
    }
    void UpdateState() override {}
    void RenderState() override {}
    void SetPaused(bool paused, bool) override { lastPaused = paused; }
    bool lastPaused = false;

private:
    game::CMinigameMenuGui2 m_menu;
};

class WatchedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (!opened && renderCount >= kOpenFrame) {
            opened = true;
            town->PushSubState(new MenuOnlyMinigame(GetSession(), *town), true, 0, false);
            flagWhileOpen = IsMapInputActive();
            menuLayout = game::GetMinigameMenuLayout().layout;
        }
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        menuShown = windows->FindGuiByLayout(game::MinigameMenuLayout::kPhoneLayout) != nullptr;
        if (windows->FindGuiByLayout(game::CPopupGui::kLayout) != nullptr) questionSeen = true;
        flagAtEnd = IsMapInputActive();
    }
    static inline bool opened = false;
    static inline bool flagWhileOpen = false;
    static inline bool flagAtEnd = false;
    static inline bool menuShown = false;
    static inline bool questionSeen = false;
    static inline int menuLayout = -1;
};

int RunOverTown(const std::string& shotPath, const std::string& script) {
    return larktest::RunShotOverTown(shotPath, script, LARK_DATA_DIR,
                                     [] { return std::make_unique<WatchedGame>(); });
}

TEST(MinigameMenuShot, ThePauseMenuStandsOverTheTownWhileTheMinigameRuns) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/minigame-menu.png";
    ASSERT_EQ(0, RunOverTown(shotPath, ""));
    ASSERT_TRUE(WatchedGame::opened) << "the town never showed";
    EXPECT_EQ(WatchedGame::menuLayout, game::MinigameMenuLayout::kPhoneLayout);
    EXPECT_TRUE(WatchedGame::flagWhileOpen) << "the game's minigame flag";
    EXPECT_TRUE(WatchedGame::flagAtEnd);
    EXPECT_TRUE(WatchedGame::menuShown);

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level53.json: the panel and the resume, options and exit
    // buttons, captions in white on them, the title in dark brown.
    EXPECT_GT(shot.Count(330, 140, 630, 230, Colour{0xf0, 0xe0, 0xc0}, 12), 10000) << "no panel";
    EXPECT_GT(shot.Count(360, 240, 600, 310, Colour{0x4e, 0x9a, 0x3a}, 12), 8000) << "no resume button";
    EXPECT_GT(shot.Count(360, 325, 600, 395, Colour{0x3f, 0x6f, 0xb8}, 12), 8000) << "no options button";
    EXPECT_GT(shot.Count(360, 410, 600, 480, Colour{0xb8, 0x43, 0x3a}, 12), 8000) << "no exit button";
    EXPECT_GT(shot.Count(360, 240, 600, 480, Colour{0xff, 0xff, 0xff}, 40), 150) << "no captions";
    EXPECT_GT(shot.Count(360, 160, 600, 220, Colour{0x40, 0x20, 0x10}, 40), 50) << "no title";
}

TEST(MinigameMenuShot, TheExitAsksAndItsYesEndsTheMinigame) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/minigame-menu-exit.png";
    // The menu's exit (480, 445), then the question's yes (data/gui/level68.json, element 20).
    ASSERT_EQ(0, RunOverTown(shotPath,
                             "420 down 1 480 445\n422 up 1 480 445\n440 down 1 330 460\n442 up 1 330 460\n"));
    ASSERT_TRUE(WatchedGame::opened) << "the town never showed";
    EXPECT_TRUE(WatchedGame::flagWhileOpen);
    EXPECT_TRUE(WatchedGame::questionSeen) << "no exit question";
    EXPECT_FALSE(WatchedGame::menuShown) << "the minigame and its menu are gone";
    EXPECT_FALSE(WatchedGame::flagAtEnd) << "the minigame flag goes with the minigame";
}

}  // namespace
