// The busy overlay and the share bubble in headless runs of the program over
// the demo town: once the town shows, the overlay (mode 1, the sending-gift
// text) is pushed over it; in the second run a generic popup with a share
// button opens and a tap on the button opens the bubble beside it. The
// screenshots are kept and read back. Its own binary: one program run per
// process, each case its own process.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/contracts/ShareBubble.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/BusyOverlayGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/states/GS_BusyOverlay.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The frame the town's extra screen opens on.
constexpr int kOpenFrame = 400;

// The game, opening `open` over the town once it has shown for a while and
// noting what the window stack holds afterwards.
class WatchedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (!opened && renderCount >= kOpenFrame) {
            opened = true;
            if (busy) {
                const std::string text =
                    StringMgr::GetInstance()->GetString(kesto::String("STR_POP_SENDING_GIFT"));
                town->PushSubState(new game::GS_BusyOverlay(text, 1), true, 0, false);
            } else {
                game::GS_PopupState::PushWithButtons(*this, false, game::CPopupGui::kShare, "Share it?", {},
                                                     {}, false, false, 5, "", "", 1, 0, 0);
            }
        }
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        overlayShown = windows->FindGuiByLayout(game::CBusyOverlayGui::kLayoutIndex) != nullptr;
        bubbleShown = windows->FindGuiByLayout(78) != nullptr;
    }
    static inline bool busy = true;
    static inline bool opened = false;
    static inline bool overlayShown = false;
    static inline bool bubbleShown = false;
};

int RunOverTown(const std::string& shotPath, const std::string& script) {
    return larktest::RunShotOverTown(shotPath, script, LARK_DATA_DIR,
                                     [] { return std::make_unique<WatchedGame>(); });
}

TEST(BusyShareShot, TheBusyOverlayInMode1CoversTheTown) {
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/busy-overlay.png";
    WatchedGame::busy = true;
    ASSERT_EQ(0, RunOverTown(shotPath, ""));
    ASSERT_TRUE(WatchedGame::opened) << "the town never showed";
    EXPECT_TRUE(WatchedGame::overlayShown);

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level78.json: the animation's anchor at (448, 228); the gift
    // layer (rectangles, #d04060) under the busy spin (#f0d060); the text
    // below in white; the town dimmed around.
    EXPECT_GT(shot.Count(400, 180, 560, 330, Colour{0xd0, 0x40, 0x60}, 24), 200) << "no gift layer";
    EXPECT_GT(shot.Count(400, 180, 560, 330, Colour{0xf0, 0xd0, 0x60}, 24), 200) << "no busy animation";
    EXPECT_GT(shot.Count(240, 340, 720, 400, Colour{0xff, 0xff, 0xff}, 40), 50) << "no text";
}

TEST(BusyShareShot, TheShareButtonOpensTheBubbleBesideIt) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/share-bubble.png";
    WatchedGame::busy = false;
    // The popup's share button (data/gui/level68.json, element 20).
    ASSERT_EQ(0, RunOverTown(shotPath, "430 down 1 330 460\n432 up 1 330 460\n"));
    ASSERT_TRUE(WatchedGame::opened) << "the town never showed";
    EXPECT_TRUE(WatchedGame::bubbleShown) << "no bubble";

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/gui/level79.json: beside the button's right edge it would cover
    // the continue button, so it sits above the share button (230-430,
    // 430-490), its body (190 x 140) centred over it, and offline (no network
    // in the run) the grey offline look where the network buttons would be.
    EXPECT_GT(shot.Count(235, 290, 425, 430, Colour{0xf8, 0xf0, 0xd8}, 12), 3000) << "no bubble body";
    EXPECT_GT(shot.Count(335, 315, 415, 395, Colour{0xa0, 0xa0, 0xa0}, 12), 3000) << "no offline look";
    // The continue button whole, uncovered.
    EXPECT_GT(shot.Count(530, 430, 730, 490, Colour{0x60, 0xa0, 0x40}, 12), 10000) << "continue covered";
}

}  // namespace
