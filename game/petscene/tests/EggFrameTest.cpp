// One headless frame of the shipped egg scene in its own render layer
// between two 2D passes: the backdrop, then the egg, its shadow, its bow and
// its sparkles, then a band over the top. Pixels are read back and the frame
// is kept as egg_scene.png beside the test binary.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneEntities.h"
#include "game/petscene/tests/PetSceneTestSupport.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/Camera.h"
#include "platform/host/Screenshot.h"
#include "renderer/RenderTarget.h"
#include "renderer/gl/GLCalls.h"

namespace petscenetest {
namespace {

namespace gl = kesto::video::gl;

struct Rgb {
    int r, g, b;
};

class EggFrameTest : public PetSceneTest {
protected:
    Rgb At(const kesto::core::Vector3f& world) {
        kesto::core::Vector3f screen;
        EXPECT_TRUE(m_camera->ProjectToScreen(screen, world));
        return PixelAt(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // (x, y) from the top left.
    Rgb PixelAt(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
        return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
    }

    void SetUpCamera() {
        m_camera = std::make_unique<kesto::scene::Camera>(nullptr, kesto::core::Vector3f(0.0f, 1.3f, 6.5f),
                                                          kesto::core::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
        m_camera->SetAspectRatio(static_cast<float>(kWidth) / kHeight);
        m_camera->fov = 0.8f;
        m_camera->nearPlane = 0.5f;
        m_camera->farPlane = 50.0f;
        m_camera->projectionDirty = true;
        m_scene.SetActiveCamera(m_camera.get());
    }
    // Frames of the layer over a blue backdrop (the first 2D pass), `last`
    // run after the 3D drawing of the last one; that frame is read back and
    // kept as `shot` (unless empty).
    void RenderFrames(int layer, int frames, const std::string& shot,
                      const std::function<void()>& last = {}) {
        for (int frame = 0; frame < frames; ++frame) {
            m_file->Update(33);
            m_driver->BeginFrame();
            // The frame's target is cleared once, when first bound.
            m_driver->GetDefaultRenderTarget()->Bind(false);
            gl::ClearColor(0.2f, 0.35f, 0.6f, 1.0f);
            gl::Clear(gl::COLOR_BUFFER_BIT | gl::DEPTH_BUFFER_BIT);
            m_camera->UpdateAbsoluteTransform();
            m_camera->UpdateView();
            m_scene.Render(layer);
            ps::ParticleMgr::GetInstance()->RenderLayer(layer);
            m_driver->FlushRenderJobs();
            if (frame == frames - 1 && last) last();
            ASSERT_TRUE(m_driver->EndFrame());
        }
        m_pixels.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
        gl::ReadPixels(0, 0, kWidth, kHeight, gl::RGBA, gl::UNSIGNED_BYTE, m_pixels.data());
        if (shot.empty()) return;
        const std::string path = std::string(LARK_PETSCENE_SHOT_DIR) + "/" + shot;
        EXPECT_TRUE(app::WritePng(path, m_pixels, kWidth, kHeight)) << path;
        RecordProperty("screenshot", path);
    }

    // The grown pet's scene loaded, the test set's pet or the play set's,
    // its actor drawn in the pet scene's layer; null when it did not load.
    game::PetActor* LoadPet(bool playSet) {
        kesto::core::RandomSeedWith(12345);
        if (playSet) {
            PutPlayPetContent();
        } else {
            PutPetContent();
        }
        UseLoadingHost();
        if (!Load("pet.btamsa", "pet.btamsa")) return nullptr;
        game::PetActor* pet = Find<game::PetActor>("PetActor");
        if (pet != nullptr) pet->SetRenderLayerByName(kesto::String("petscene"));
        return pet;
    }

    std::unique_ptr<kesto::scene::Camera> m_camera;
    std::vector<unsigned char> m_pixels;
};

TEST_F(EggFrameTest, TheEggSceneDrawsInItsOwnLayerBetweenTwo2DPasses) {
    kesto::core::RandomSeedWith(12345);
    PutEggContent();
    ASSERT_TRUE(Load("egg.btamsa", "egg"));
    game::Deco* egg = Find<game::Deco>("PetActor");
    game::Deco* bow = Find<game::Deco>("EggBow");
    game::Deco* shadow = Find<game::Deco>("EggShadow");
    game::ParticleSystemEntity* sparkles = Find<game::ParticleSystemEntity>("EggSparkles");
    ASSERT_TRUE(egg != nullptr && bow != nullptr && shadow != nullptr && sparkles != nullptr);
    bow->AttachTo(egg, kesto::String());
    sparkles->AttachTo(*egg);
    egg->SetRenderLayerByName(kesto::String("petscene"));
    shadow->SetRenderLayerByName(kesto::String("petscene"));
    const int layer = egg->GetRenderLayer();
    ASSERT_EQ(layer, sparkles->GetSystem()->GetLayer());

    SetUpCamera();
    std::uint32_t quads = 0;
    RenderFrames(layer, 12, "egg_scene.png", [&] {
        quads = ps::ParticleMgr::GetInstance()->GetQuadsDrawn();
        // The second 2D pass of the last frame: a band over the top rows.
        gl::Enable(gl::SCISSOR_TEST);
        gl::Scissor(0, kHeight - 20, kWidth, 20);
        gl::ClearColor(0.9f, 0.5f, 0.1f, 1.0f);
        gl::Clear(gl::COLOR_BUFFER_BIT);
        gl::Disable(gl::SCISSOR_TEST);
    });

    const Rgb backdrop = PixelAt(5, kHeight - 5);
    EXPECT_NEAR(51, backdrop.r, 2);
    EXPECT_NEAR(153, backdrop.b, 2);
    const Rgb band = PixelAt(kWidth / 2, 5);
    EXPECT_NEAR(230, band.r, 2) << "the band covers the top";
    // The shell: light and warm, lit from the front.
    const Rgb shell = At(kesto::core::Vector3f(0.0f, 1.0f, 0.8f));
    EXPECT_GT(shell.r, 170);
    EXPECT_GT(shell.g, 150);
    EXPECT_GT(shell.r, shell.b);
    // The shadow darkens the backdrop beside the egg's foot.
    const Rgb shade = At(kesto::core::Vector3f(1.1f, 0.0f, 0.4f));
    EXPECT_LT(shade.b, backdrop.b - 20);
    EXPECT_GT(shade.b, 20) << "blended, not opaque";
    // The bow on top: pink.
    const Rgb ribbon = At(kesto::core::Vector3f(0.2f, 2.3f, 0.0f));
    EXPECT_GT(ribbon.r, ribbon.g + 60);
    EXPECT_GT(quads, 0u) << "the sparkles draw on the scene's layer";
    // Beside the egg, below the band, sparkles brighten the backdrop.
    int bright = 0;
    for (int y = 30; y < kHeight - 30; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = PixelAt(x, y);
            if ((x < 110 || x > 210) && p.r > 150 && p.g > 150) ++bright;
        }
    }
    EXPECT_GT(bright, 10);
}

// The grown pet holding the ball: its orange fur, its dark eyes, the blue
// ball hung on its front node, the shadow under it and the ball's sparkles.
TEST_F(EggFrameTest, TheGrownPetHoldsItsToy) {
    game::PetActor* pet = LoadPet(false);
    ASSERT_NE(nullptr, pet);
    ASSERT_TRUE(pet->SetToy(kesto::String("toy_ball.btamsa"), kesto::String("toy_ball"),
                            kesto::stream::StreamManager::GetMainGroup()));
    game::Deco* ball = pet->GetToy()->GetSubModels()[0].deco;
    const int layer = pet->GetRenderLayer();
    ASSERT_EQ(layer, ball->GetRenderLayer());
    ASSERT_EQ(layer, pet->GetShadow()->GetRenderLayer());
    SetUpCamera();
    RenderFrames(layer, 8, "pet_with_toy.png");

    const Rgb fur = At(kesto::core::Vector3f(0.45f, 0.9f, 0.7f));
    EXPECT_GT(fur.r, 170);
    EXPECT_GT(fur.r, fur.b + 80) << "orange fur";
    // The ball in front of the body, at its node's height.
    const Rgb toy = At(kesto::core::Vector3f(0.0f, 0.85f, 1.55f));
    EXPECT_GT(toy.b, toy.r + 60) << "the blue ball";
    // Pixels of each colour in the frame.
    int orange = 0;
    int blue = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb p = PixelAt(x, y);
            if (p.r > 170 && p.g > 80 && p.b < 110) ++orange;
            if (p.b > 150 && p.r < 110 && p.g > 70 && p.g < 150) ++blue;
        }
    }
    EXPECT_GT(orange, 2000);
    EXPECT_GT(blue, 300);
}

// The play set's puppy at the middle of every clip its scene names, each
// frame kept as pet_clip_<clip>.png: its brown fur and dark eyes and nose
// show, and each clip's middle pose differs from the standing puppy's.
TEST_F(EggFrameTest, ThePlaySetsPuppyTakesEachClipsPoseAtItsMiddle) {
    game::PetActor* pet = LoadPet(true);
    ASSERT_NE(nullptr, pet);
    kesto::scene::AnimatedModel* model = pet->GetModel();
    model->blendEnabled = false;  // each clip's own pose, not a blend from the last
    const int layer = pet->GetRenderLayer();
    SetUpCamera();
    RenderFrames(layer, 4, "pet_clip_standing.png");
    const std::vector<unsigned char> standing = m_pixels;
    const auto count = [this](const std::function<bool(const Rgb&)>& of) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) n += of(PixelAt(x, y)) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(count([](const Rgb& p) { return p.r > p.b + 40 && p.r > 90 && p.r < 230; }), 3000)
        << "brown fur";
    EXPECT_GT(count([](const Rgb& p) { return p.r < 70 && p.g < 60 && p.b < 60; }), 20) << "eyes and nose";

    int clips = 0;
    for (const auto& [type, list] : pet->GetGroupsByType()) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string clip = list[i].animation.c_str();
            SCOPED_TRACE(clip);
            pet->PlayAnimationOfType(type, static_cast<int>(i), true);
            ASSERT_NE(nullptr, model->GetAnimation());
            kesto::anim::AnimationController* controller = model->GetNodeController();
            const int middle = controller->end / 2;
            // Advanced to its middle and sampled there, as the scene does
            // before it draws (which these frames leave out), and held.
            controller->playing = true;
            model->Update(middle);
            model->AnimateNodes(true);
            controller->playing = false;
            EXPECT_EQ(middle, controller->time);
            RenderFrames(layer, 1, "pet_clip_" + clip.substr(0, clip.size() - 5) + ".png");
            int changed = 0;
            for (std::size_t p = 0; p < m_pixels.size(); p += 4) {
                if (std::abs(m_pixels[p] - standing[p]) + std::abs(m_pixels[p + 2] - standing[p + 2]) > 40)
                    ++changed;
            }
            EXPECT_GT(changed, 150);
            ++clips;
        }
    }
    EXPECT_GE(clips, 14);
}

}  // namespace
}  // namespace petscenetest
