// The pond scenes in headless runs of the program, over the running game's
// shipped data, sound manager and screen particles: once the town shows, a
// minigame state over the town's sub-states (the stand-in of the lottery's
// play state, which will own these scenes) shows the golden pond's frogs and
// insects, or the big prize level with the stars, and updates and draws it
// every frame; the last frame is kept as a screenshot. Its own binary: one
// program run per process, each case its own process.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/actors/ParticleSystem2D.h"
#include "game/application/Game.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/PondSounds.h"
#include "game/minigames/lottery/PrizeLevelScene.h"
#include "game/states/GS_Shire.h"
#include "game/states/MinigameGameState.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 400;

enum class Show { kPond, kPrizeLevel };

// Owns one scene, updated and drawn while it is current.
class SceneMinigame : public game::MinigameGameState {
public:
    SceneMinigame(game::Session& session, Show show) : MinigameGameState(session.townHost) {
        const bool wide = session.gameHost.IsWideScreen();
        if (show == Show::kPond) {
            auto pond = std::make_unique<game::Lottery::FrogScene>(2, wide, game::Lottery::GamePondSounds());
            pond->PlayLoopedAnimation(2);
            frogs = pond.get();
            scene = std::move(pond);
        } else {
            auto level = std::make_unique<game::Lottery::PrizeLevelScene>(200.0f, 160.0f, 2, wide,
                                                                          game::Lottery::GamePondSounds());
            level->PlayLoopedAnimation(2);
            level->ShowPrize(nullptr, 25, 7, 5);
            level->GetRewardObject()->PlayAnimation(0, true);
            level->StartZoom();
            level->AnimateZoom(1.1f, 1.4f, 1000);
            prize = level.get();
            scene = std::move(level);
        }
    }
    void ResumeState() override {}
    void SuspendState() override {}
    void UpdateState() override { scene->Update(17); }
    void RenderState() override { scene->Draw(); }
    void SetPaused(bool, bool) override {}

    std::unique_ptr<game::SpriteScene> scene;
    game::Lottery::FrogScene* frogs = nullptr;
    game::Lottery::PrizeLevelScene* prize = nullptr;
};

class SceneGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (minigame == nullptr && renderCount >= kOpenFrame) {
            minigame = new SceneMinigame(GetSession(), show);
            town->PushSubState(minigame, true, 0, false);
        }
        if (minigame == nullptr) return;
        if (minigame->frogs != nullptr) {
            game::Lottery::FrogScene& pond = *minigame->frogs;
            insectSeen = insectSeen || pond.GetInsect() != nullptr;
            for (int i = 0; i < 3; ++i) {
                frogX[i] = pond.GetFrog(i)->GetPosition().x;
                frogY[i] = pond.GetFrog(i)->GetPosition().y;
            }
            if (const game::Lottery::Insect* insect = pond.GetInsect()) {
                insectX = insect->GetPosition().x;
                insectY = insect->GetPosition().y;
            }
        }
        if (minigame->prize != nullptr) {
            starsMade = minigame->prize->GetStars() != nullptr;
            zoomedIn = !minigame->prize->IsZooming();
        }
    }

    static inline Show show = Show::kPond;
    static inline SceneMinigame* minigame = nullptr;
    static inline bool insectSeen = false;
    static inline float frogX[3] = {};
    static inline float frogY[3] = {};
    static inline float insectX = -1000.0f;
    static inline float insectY = -1000.0f;
    static inline bool starsMade = false;
    static inline bool zoomedIn = false;
};

int RunShowing(Show show, const std::string& shotPath) {
    SceneGame::show = show;
    return larktest::RunShotOverTown(shotPath, "", LARK_DATA_DIR,
                                     [] { return std::make_unique<SceneGame>(); });
}

TEST(PondSceneShot, TheGoldenPondShowsThreeFrogsOnTheirPadsAndAnInsect) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pond-scene.png";
    ASSERT_EQ(0, RunShowing(Show::kPond, shotPath));
    ASSERT_NE(SceneGame::minigame, nullptr) << "the town never showed";
    EXPECT_TRUE(SceneGame::insectSeen);
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/sprites/frogs_scene.json: the golden pond's water all round, the
    // pads' green beside each frog, the frogs' greens on them
    // (frog_anim.json), and an insect (insects.json) somewhere over the water.
    EXPECT_GT(shot.Count(40, 40, 920, 300, Colour{0x7f, 0x6f, 0x2f}, 18), 150000) << "no golden pond";
    for (int i = 0; i < 3; ++i) {
        const int x = static_cast<int>(SceneGame::frogX[i]);
        const int y = static_cast<int>(SceneGame::frogY[i]);
        EXPECT_GT(shot.Count(x - 110, y - 30, x - 64, y + 30, Colour{0x2f, 0x8f, 0x3f}, 18), 600)
            << "no pad " << i;
        EXPECT_GT(shot.Count(x - 60, y - 110, x + 60, y, Colour{0x48, 0xa8, 0x48}, 40), 2000)
            << "no frog " << i;
    }
    const int ix = static_cast<int>(SceneGame::insectX);
    const int iy = static_cast<int>(SceneGame::insectY);
    if (ix > 20 && ix < 940 && iy > 20 && iy < 620) {
        EXPECT_LT(shot.Count(ix - 10, iy - 8, ix + 10, iy + 8, Colour{0x7f, 0x6f, 0x2f}, 18), 200)
            << "the insect at " << ix << ", " << iy << " does not show";
    }
}

TEST(PondSceneShot, TheBigPrizeLevelShowsTheRubiesWithTheGoldenStars) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/prize-level.png";
    ASSERT_EQ(0, RunShowing(Show::kPrizeLevel, shotPath));
    ASSERT_NE(SceneGame::minigame, nullptr) << "the town never showed";
    EXPECT_TRUE(SceneGame::starsMade) << "\"PS026 stars\" from the shipped common.btamsa";
    EXPECT_TRUE(SceneGame::zoomedIn);
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // data/sprites/level3.json under the sparkles; the rubies' red diamond
    // (jumping_icons_2048.json) in the box above the centre.
    EXPECT_GT(shot.Count(0, 400, 960, 640, Colour{0xb0, 0x60, 0xa0}, 40), 60000) << "no big stage";
    EXPECT_GT(shot.Count(380, 130, 580, 340, Colour{0xe0, 0x40, 0x50}, 40), 8000) << "no rubies";
}

}  // namespace
