// The egg scene over the town in a headless run of the program: once the
// town shows, the session's pet scene shows "egg.btamsa" (the shipped file,
// loaded into its own namespace of the screen particle manager's file, the
// game's scene classes made by template name). The egg, its shadow, its bow
// and its sparkles draw in the scene's own layer after the town; the
// screenshot is kept. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Scene3D/AnimatedModel.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kShowFrame = 400;

class EggSceneGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        if (larktest::ShownTown(GetCurrentState()) == nullptr) return;
        game::IPetScene& scene = GetSession().petScene;
        if (!asked && renderCount >= kShowFrame) {
            asked = true;
            shown = scene.Show("egg.btamsa");
            missingRefused = !scene.Show("no_such_scene.btamsa") && !scene.IsShown();
            shown = shown && scene.Show("egg.btamsa");
            Inspect();
        }
        if (asked) {
            shownAtEnd = scene.IsShown();
            if (ps::ParticleMgr* particles = ps::ParticleMgr::GetInstance())
                quads = std::max(quads, particles->GetQuadsDrawn());
        }
    }

    static inline bool asked = false;
    static inline bool shown = false;
    static inline bool missingRefused = false;
    static inline bool shownAtEnd = false;
    static inline int decos = 0;
    static inline int decosWithModels = 0;
    static inline int decosAnimated = 0;
    static inline int effects = 0;
    static inline std::uint32_t quads = 0;

private:
    // The scene's entities are the game's classes in the running game.
    static void Inspect() {
        game::ParticleManager2D* manager = game::ParticleManager2D::GetInstance();
        const tamsa::NameSpace* space =
            manager != nullptr ? manager->GetFile()->GetNameSpace(kesto::String("egg.btamsa")) : nullptr;
        if (space == nullptr) return;
        for (std::size_t i = 0; i < space->entities.size(); ++i) {
            if (const auto* deco = dynamic_cast<const game::Deco*>(space->entities[i])) {
                ++decos;
                if (deco->GetModel() != nullptr) ++decosWithModels;
                if (deco->GetModel() != nullptr && deco->GetModel()->GetAnimation() != nullptr &&
                    deco->GetModel()->GetMaterialAnimation() != nullptr)
                    ++decosAnimated;
            }
            if (const auto* effect = dynamic_cast<const game::ParticleSystemEntity*>(space->entities[i]))
                effects += effect->GetSystem() != nullptr ? 1 : 0;
        }
    }
};

TEST(EggSceneShot, TheEggSceneDrawsOverTheTownInItsOwnLayer) {
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/egg-scene.png";
    ASSERT_EQ(0, larktest::RunShotOverTown(shotPath, "", LARK_DATA_DIR,
                                           [] { return std::make_unique<EggSceneGame>(); }));
    ASSERT_TRUE(EggSceneGame::asked) << "the town never showed";
    EXPECT_TRUE(EggSceneGame::shown);
    EXPECT_TRUE(EggSceneGame::missingRefused) << "a file that does not load shows nothing";
    EXPECT_TRUE(EggSceneGame::shownAtEnd);
    EXPECT_EQ(3, EggSceneGame::decos);
    EXPECT_EQ(3, EggSceneGame::decosWithModels);
    EXPECT_EQ(1, EggSceneGame::decosAnimated) << "the egg's idle and shine animations";
    EXPECT_EQ(1, EggSceneGame::effects);
    EXPECT_GT(EggSceneGame::quads, 0u) << "no sparkles on the scene's layer";
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // The egg stands in the middle of the 960 x 640 screen: its lit shell,
    // the pink bow on top (data/textures/egg_shell.json, egg_bow.json).
    EXPECT_GT(shot.Count(380, 150, 580, 560, Colour{0xe6, 0xdc, 0xc4}, 40), 12000) << "no egg";
    EXPECT_GT(shot.Count(380, 100, 580, 250, Colour{0xe8, 0x50, 0x8c}, 40), 1000) << "no bow";
}

}  // namespace
