// The block warning in a headless run of the program: a returning player
// blocked from social features opens the main menu bar and taps its
// friend-world entry; the social warning shows with its OK button instead of
// the world map, and OK closes it. Blocked from the game next, the player's
// update opens the total warning, without a button. The screenshots are kept
// and read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/online/notices/BlockGui.h"
#include "game/player/Player.h"
#include "game/states/GS_Loading.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kBanFrame = 425;
constexpr int kWarningFrame = 500;
constexpr int kClosedFrame = 540;
constexpr int kTotalFrame = 580;
constexpr int kFrames = 600;
// data/gui/level31.json (the HUD's menu button), level29.json (the menu
// bar: friend world its second entry, at (896, 294)) and level45.json (the
// warning placed at (120, 20): its OK button from (260, 500), 200 x 64).
constexpr const char* kScript =
    "440 down 1 896 568\n"
    "442 up 1 896 568\n"
    "470 down 1 896 294\n"
    "472 up 1 896 294\n"
    "495 shot social-block\n"
    "510 down 1 480 552\n"
    "512 up 1 480 552\n"
    "575 shot total-block\n"
    "585 down 1 480 552\n"
    "587 up 1 480 552\n";

class BlockedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        if (frames == kBanFrame && town != nullptr && !town->IsIntroMode()) {
            if (CPlayer* player = CPlayer::GetInstance()) {
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
                player->SetBannedFromSocial(true);
                banned = true;
            }
        }
        const game::GUIStack* windows = game::GUIStack::GetInstance();
        const game::CGui* warning = windows->FindGuiByLayout(game::sns::CBlockGui::kLayout);
        if (frames == kWarningFrame && warning != nullptr) {
            shown = true;
            social = !game::sns::CBlockGui::GetInstance().IsTotal();
        }
        if (frames == kClosedFrame) {
            closed = warning == nullptr;
            if (CPlayer* player = CPlayer::GetInstance()) player->SetBannedFromGame(true);
        }
        // The total warning stays whatever is tapped where the OK button was.
        if (frames == kFrames - 1 && warning != nullptr)
            total = game::sns::CBlockGui::GetInstance().IsTotal();
        if (const auto* loading = dynamic_cast<const game::GS_Loading*>(GetCurrentState());
            loading != nullptr && loading->GetMapName() == "world")
            toWorld = true;
    }

    static inline int frames = 0;
    static inline bool banned = false;
    static inline bool shown = false;
    static inline bool social = false;
    static inline bool closed = false;
    static inline bool toWorld = false;
    static inline bool total = false;
};

TEST(BlockWarningRun, ABlockedPlayersFriendWorldEntryShowsTheSocialWarning) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/block-warning-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(
        0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size",
                                   "960x640", "--screenshot", shot.c_str(), "--user-dir", user.c_str(),
                                   "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                  [] { return larktest::WithServices(std::make_unique<BlockedGame>()); }));
    ASSERT_TRUE(BlockedGame::banned) << "the own town did not show by frame " << kBanFrame;
    EXPECT_TRUE(BlockedGame::shown) << "the friend-world entry";
    EXPECT_TRUE(BlockedGame::social);
    EXPECT_FALSE(BlockedGame::toWorld) << "the world map stays shut";
    EXPECT_TRUE(BlockedGame::closed) << "the OK button";
    EXPECT_TRUE(BlockedGame::total) << "the game's ban";

    // data/gui/level45.json moved by (120, 20): the panel, the message's
    // light box with its dark ink, the green OK button.
    const Shot warning(std::string(LARK_SHOT_DIR) + "/social-block.png");
    ASSERT_TRUE(warning.Valid());
    EXPECT_GT(warning.Count(120, 20, 840, 140, Colour{0x50, 0x30, 0x18}, 24), 40000) << "the panel";
    EXPECT_GT(warning.Count(160, 140, 800, 480, Colour{0xf4, 0xe4, 0xc0}, 12), 100000) << "the message box";
    EXPECT_GT(warning.Count(184, 160, 776, 460, Colour{0x40, 0x20, 0x10}, 40), 300) << "the message";
    EXPECT_GT(warning.Count(380, 520, 580, 584, Colour{0x2f, 0x7e, 0x44}, 12), 8000) << "the OK button";
    const Shot total(std::string(LARK_SHOT_DIR) + "/total-block.png");
    ASSERT_TRUE(total.Valid());
    EXPECT_GT(total.Count(160, 140, 800, 480, Colour{0xf4, 0xe4, 0xc0}, 12), 100000) << "the message box";
    EXPECT_GT(total.Count(184, 160, 776, 460, Colour{0x40, 0x20, 0x10}, 40), 300) << "the message";
    EXPECT_LT(total.Count(380, 520, 580, 584, Colour{0x2f, 0x7e, 0x44}, 12), 100) << "no button";
}

}  // namespace
