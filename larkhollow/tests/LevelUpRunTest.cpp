// A level reached in a headless run of the program: once the own town
// shows, the profile gains the experience of its next level; the level-up
// state comes over the town through the profile's pending popups, its
// window shows 2000 ms later, and its OK takes it away. The window's
// screenshot is kept beside the test binary and read back. Its own binary:
// one program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LevelUpGui.h"
#include "game/player/Player.h"
#include "game/states/GS_LevelUpState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kGainFrame = 500;
constexpr int kQueuedFrame = 502;
// 2000 ms of 60 refreshes a second, and a few more.
constexpr int kShownFrame = 630;
constexpr int kFrames = 650;
// The OK of the generic popup's layout (data/gui/level68.json).
constexpr const char* kScript =
    "630 shot level-up\n"
    "636 down 1 480 460\n"
    "638 up 1 480 460\n";

game::GS_LevelUpState* LevelUpOver(game::GameState* state) {
    auto* town = dynamic_cast<game::GS_Shire*>(state);
    if (town == nullptr) return nullptr;
    for (const auto& sub : town->GetSubStates().GetStates())
        if (auto* levelUp = dynamic_cast<game::GS_LevelUpState*>(sub.get())) return levelUp;
    return nullptr;
}

class LevelUpGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        CPlayer* player = CPlayer::GetInstance();
        if (frames == kGainFrame && player != nullptr && dynamic_cast<game::GS_Shire*>(GetCurrentState())) {
            levelBefore = player->GetLevel();
            player->AddXp(player->GetNextLevelXp() - player->GetXp(), true);
        }
        if (frames == kQueuedFrame) {
            const game::GS_LevelUpState* state = LevelUpOver(GetCurrentState());
            queuedLevel = state != nullptr ? state->GetLevel() : -1;
            queuedShown = state != nullptr && state->IsShown();
        }
        if (frames == kShownFrame) {
            const game::GS_LevelUpState* state = LevelUpOver(GetCurrentState());
            shown = state != nullptr && state->IsShown() &&
                    game::GUIStack::GetInstance()->Contains(state->GetWindow());
            items = state != nullptr ? state->GetWindow()->GetUnlockedCount() : 0;
        }
        if (frames == kFrames) gone = LevelUpOver(GetCurrentState()) == nullptr;
    }

    static inline int frames = 0;
    static inline int levelBefore = -1;
    static inline int queuedLevel = -1;
    static inline bool queuedShown = true;
    static inline bool shown = false;
    static inline int items = 0;
    static inline bool gone = false;
};

TEST(LevelUpRun, AReachedLevelShowsItsWindowAfterTwoSecondsAndOkTakesItAway) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/level-up-run.png";
    const std::string windowShot = std::string(LARK_SHOT_DIR) + "/level-up.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, shot, user, LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<LevelUpGame>());
              }));
    ASSERT_GT(LevelUpGame::levelBefore, 0) << "the own town did not show by frame " << kGainFrame;
    EXPECT_EQ(LevelUpGame::queuedLevel, LevelUpGame::levelBefore + 1);
    EXPECT_FALSE(LevelUpGame::queuedShown) << "shown before its delay";
    EXPECT_TRUE(LevelUpGame::shown);
    EXPECT_GT(LevelUpGame::items, 0) << "the demo shop unlocks items at the next level";
    EXPECT_TRUE(LevelUpGame::gone) << "OK did not end the state";

    const Shot window(windowShot);
    ASSERT_TRUE(window.Valid());
    // The generic popup's backdrop, its text and its OK button.
    EXPECT_GT(window.Count(200, 140, 760, 500, Colour{0xf0, 0xe0, 0xc0}, 30), 100000) << "window";
    EXPECT_GT(window.Count(240, 180, 720, 400, Colour{0x40, 0x20, 0x10}, 40), 100) << "text";
}

}  // namespace
