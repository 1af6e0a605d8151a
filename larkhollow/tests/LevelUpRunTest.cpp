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

#include "datarecords/entities/LevelUpEntityManager.h"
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
// The continue button beside the share button (data/gui/level35.json).
constexpr const char* kScript =
    "630 shot level-up\n"
    "636 down 1 610 508\n"
    "638 up 1 610 508\n";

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
            coinsBefore = player->GetMoney(0);
            if (const CLevelUpInfoEntity* next =
                    CLevelUpEntityManager::GetInstance()->GetLevelEntry(levelBefore + 1))
                levelCoins = next->GetInt1();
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
            if (player != nullptr) coinsShown = player->GetMoney(0);
        }
        if (frames == kFrames) gone = LevelUpOver(GetCurrentState()) == nullptr;
    }

    static inline int frames = 0;
    static inline int levelBefore = -1;
    static inline int queuedLevel = -1;
    static inline bool queuedShown = true;
    static inline bool shown = false;
    static inline int items = 0;
    static inline int coinsBefore = 0;
    static inline int levelCoins = -1;
    static inline int coinsShown = 0;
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
    ASSERT_GT(LevelUpGame::levelCoins, 0) << "the level table pays coins at the next level";
    EXPECT_EQ(LevelUpGame::coinsShown, LevelUpGame::coinsBefore + LevelUpGame::levelCoins) << "paid once";

    const Shot window(windowShot);
    ASSERT_TRUE(window.Valid());
    // The level-up popup's title band with its title, and its share and
    // continue buttons.
    EXPECT_GT(window.Count(150, 80, 810, 150, Colour{0xc0, 0x80, 0x30}, 20), 30000) << "title band";
    EXPECT_GT(window.Count(300, 90, 660, 140, Colour{0xff, 0xff, 0xff}, 40), 300) << "title";
    EXPECT_GT(window.Count(240, 480, 460, 536, Colour{0x40, 0x70, 0xc0}, 20), 8000) << "share";
    EXPECT_GT(window.Count(500, 480, 720, 536, Colour{0x60, 0xa0, 0x40}, 20), 8000) << "continue";
}

}  // namespace
