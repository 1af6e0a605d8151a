// The grown pet over the town in a headless run of the program: once the
// town shows, the session's pet scene shows "pet.btamsa", the pet is
// stroked (its "AnimPet" animation starts its script, whose commands hand
// the pet its hearts and warm its shadow's material) and given the ball
// (the toy file loads into its own namespace, the ball hangs on the pet's
// front node and its attach script hands it its sparkles). The screenshot
// of the pet holding the ball is kept.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneMaterials.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kShowFrame = 400;

const tamsa::NameSpace* SpaceOf(const char* name) {
    game::ParticleManager2D* manager = game::ParticleManager2D::GetInstance();
    return manager != nullptr ? manager->GetFile()->GetNameSpace(kesto::String(name)) : nullptr;
}

template <class T>
T* Named(const char* space, const char* name) {
    const tamsa::NameSpace* found = SpaceOf(space);
    return found != nullptr ? dynamic_cast<T*>(found->entities.FindByName(kesto::String(name))) : nullptr;
}

class PetActorGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        if (larktest::ShownTown(GetCurrentState()) == nullptr) return;
        game::IPetScene& scene = GetSession().petScene;
        if (asked) return;
        if (renderCount < kShowFrame) return;
        asked = true;
        shown = scene.Show("pet.btamsa");
        // The scene file's host is the game's: no options window open; the
        // scripts' window switch is the layouts' visible flag.
        game::ParticleManager2D* manager = game::ParticleManager2D::GetInstance();
        auto* file =
            manager != nullptr ? dynamic_cast<game::ExtendedTamsaFile*>(manager->GetFile()) : nullptr;
        if (file != nullptr && &file->GetHost() != &game::NullPetSceneHost()) {
            game::PetSceneHost& host = file->GetHost();
            host.SetGUIVisible(false);
            const bool hidden = !game::GUILayout::AreLayoutsVisible();
            host.SetGUIVisible(true);
            hostIsTheGame = hidden && game::GUILayout::AreLayoutsVisible() &&
                            !host.IsWindowOpen(game::PetActor::kSilencingLayout);
        }
        unknownGroupRefused = !scene.PlayPetAnimation("AnimDance", 0, false);
        stroked = scene.PlayPetAnimation("AnimPet", 0, false);
        const auto* pet = Named<game::PetActor>("pet.btamsa", "PetActor");
        const auto* shadow = Named<game::Deco>("pet.btamsa", "PetShadow");
        heartsOnPet = pet != nullptr ? pet->GetAttachedParticleSystems().size() : 0;
        shadowWarmed = shadow != nullptr && !shadow->GetMaterialDefinitions().empty() &&
                       shadow->GetMaterialDefinitions()[0] ==
                           Named<game::MaterialDef>("pet.btamsa", "WarmShadowMaterial");
        missingToyRefused = !scene.GivePetToy("toy_ball.btamsa", "toy_kite");
        given = scene.GivePetToy("toy_ball.btamsa", "toy_ball");
        if (pet != nullptr && pet->GetToy() != nullptr && !pet->GetToy()->GetSubModels().empty()) {
            const game::Deco* ball = pet->GetToy()->GetSubModels()[0].deco;
            ballOnPet = ball != nullptr && ball->GetParentDeco() == pet && ball->HangsOnNode() &&
                        ball->GetRenderLayer() == pet->GetRenderLayer();
            sparklesOnBall = ball != nullptr ? ball->GetAttachedParticleSystems().size() : 0;
        }
    }

    static inline bool asked = false;
    static inline bool shown = false;
    static inline bool hostIsTheGame = false;
    static inline bool unknownGroupRefused = false;
    static inline bool stroked = false;
    static inline std::size_t heartsOnPet = 0;
    static inline bool shadowWarmed = false;
    static inline bool missingToyRefused = false;
    static inline bool given = false;
    static inline bool ballOnPet = false;
    static inline std::size_t sparklesOnBall = 0;
};

TEST(PetActorShot, TheGrownPetIsStrokedAndHoldsItsBallOverTheTown) {
    LARK_TEST_SET_ONLY();
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/pet-with-toy.png";
    ASSERT_EQ(0, larktest::RunShotOverTown(shotPath, "", LARK_DATA_DIR,
                                           [] { return std::make_unique<PetActorGame>(); }));
    ASSERT_TRUE(PetActorGame::asked) << "the town never showed";
    EXPECT_TRUE(PetActorGame::shown);
    EXPECT_TRUE(PetActorGame::hostIsTheGame);
    EXPECT_TRUE(PetActorGame::unknownGroupRefused);
    EXPECT_TRUE(PetActorGame::stroked);
    EXPECT_EQ(1u, PetActorGame::heartsOnPet) << "the stroke script's AddPetParticleEffect";
    EXPECT_TRUE(PetActorGame::shadowWarmed) << "the stroke script's SetAllMaterials";
    EXPECT_TRUE(PetActorGame::missingToyRefused);
    EXPECT_TRUE(PetActorGame::given);
    EXPECT_TRUE(PetActorGame::ballOnPet);
    EXPECT_EQ(1u, PetActorGame::sparklesOnBall) << "the ball's attach script";
    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    // The pet stands in the middle of the 960 x 640 screen: its orange fur
    // (data/textures/pet_fur.json), the blue ball it holds (toy_ball.json).
    EXPECT_GT(shot.Count(330, 100, 630, 600, Colour{0xf0, 0xa0, 0x40}, 60), 8000) << "no pet";
    EXPECT_GT(shot.Count(330, 250, 630, 600, Colour{0x30, 0x70, 0xe0}, 60), 1500) << "no ball";
}

}  // namespace
