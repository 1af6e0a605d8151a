// A headless frame: a particle layer drawn through the real OpenGL ES 2.0
// driver with the shipped particle technique, read back pixel by pixel.

#include <array>
#include <fstream>
#include <sstream>

#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/tests/ParticleTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Material.h"
#include "renderer/RenderState.h"
#include "renderer/TechniqueCache.h"
#include "renderer/TextureLoader.h"
#include "renderer/gl/GLCalls.h"
#include "renderer/testing/GLES20DriverFixture.h"

namespace ps::test {
namespace {

using Pixel = std::array<int, 4>;
using kesto::stream::StreamManager;
namespace gl = kesto::video::gl;

constexpr int kSize = 64;

// A file that cannot be opened gives an empty vector, not an error, so a wrong path only shows up
// later in the test.
std::vector<std::uint8_t> ReadSource(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Sets up what a drawn particle layer needs: a driver, a technique file served from memory, a
// particle manager of its own and a current scene with a camera. Tests call MakeTemplate, then
// Place, then Frame, and look at the result through Read or the manager's counters.
class ParticleFrameTest : public kesto::video::test::GLES20DriverFixture {
protected:
    void SetUp() override {
        StartDriver(kSize, kSize);
        m_driver->SetViewport(kesto::core::Recti(0, 0, kSize, kSize));
        StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        // The key must match the technique name that MakeTemplate puts in the material.
        m_files->files[kesto::String("particles.xml")] = ReadSource(PARTICLE_TECHNIQUE_FILE);
        StreamManager::GetInstance().AddFactory(StreamManager::GetCurrentGroup(), m_files);
        ParticleMgr::DestroyInstance();
        m_manager = ParticleMgr::CreateInstance();
        m_camera = std::make_unique<kesto::scene::Camera>(nullptr, Vec3(0, 0, 0), Quat::Identity);
        // Matches the square kSize by kSize viewport, so quads are not stretched.
        m_camera->SetAspectRatio(1.0f);
        m_scene.SetActiveCamera(m_camera.get());
        // A global raw pointer to a member of this fixture, which is why TearDown has to clear it.
        kesto::scene::Scene::current = &m_scene;
    }
    // Instances go first, then their template, and only then the manager whose layers list them.
    // The scene still holds the raw camera pointer, so the scene stops being current before the
    // camera is freed. GoogleTest runs this after a failed assertion too, so the shared singletons
    // and caches are reset for the next test.
    void TearDown() override {
        m_instances.clear();
        m_template.reset();
        ParticleMgr::DestroyInstance();
        kesto::scene::Scene::current = nullptr;
        m_camera.reset();
        GLES20DriverFixture::TearDown();
        kesto::video::TextureLoader::ResetForTests();
        kesto::video::TechniqueCache::ResetForTests();
        kesto::video::Material::ResetForTests();
        StreamManager::ResetForTests();
    }

    // A template of one emitter drawing `color` quads 40 wide (2.5 units on
    // a 64-pixel viewport) with the given blend.
    void MakeTemplate(std::uint32_t color, const char* blend) {
        tamsa::PSTemplateRecord record = OneEmitter(1, 0, 0, 1000, false, 16);
        tamsa::PSDefinition& def = record.emitters[0].definition;
        def.keyframes[0].color = color;
        def.keyframes[0].width = 40.0f;
        def.keyframes[0].height = 40.0f;
        def.material.technique.values.resize(1);
        // The type tag says which member carries the value, so the two are set together: text for
        // TYPE_WORD_TEXT, word for TYPE_INT.
        def.material.technique.values[0].type = tamsa::PSValue::TYPE_WORD_TEXT;
        def.material.technique.values[0].text = kesto::String("particles.xml");
        def.material.passes.resize(1);
        def.material.passes[0].blend.values.resize(1);
        def.material.passes[0].blend.values[0].type = tamsa::PSValue::TYPE_WORD_TEXT;
        def.material.passes[0].blend.values[0].text = kesto::String(blend);
        def.material.passes[0].doubleFace.values.resize(1);
        def.material.passes[0].doubleFace.values[0].type = tamsa::PSValue::TYPE_INT;
        // Double-faced quads need culling off, which ALayerOfParticlesIsDrawn checks on the built
        // render state.
        def.material.passes[0].doubleFace.values[0].word = 1;
        tamsa::PSValue brightness;
        brightness.name = kesto::String("inBrightness");
        brightness.number = 9.0;  // held at the technique's maximum of 4
        def.material.passes[0].uniforms.values.push_back(brightness);
        m_template = std::make_unique<ParticleTemplate>();
        m_template->Build(record);
    }

    // An instance on layer 0 with `count` particles at `where`.
    void Place(std::uint32_t count, const Vec3& where) {
        std::shared_ptr<ParticleSystem> system = m_template->CreateInstance();
        // Build leaves the prototype with enabled cleared, so the instance is switched on here
        // before it is drawn.
        system->enabled = 1;
        std::vector<Particle*> out;
        // A failed ASSERT returns from this helper only, before the push_back, so the test body
        // carries on with m_instances one entry short.
        ASSERT_EQ(count, system->GetEmitters()[0]->Spawn(count, out));
        for (Particle* p : out) p->position = where;
        m_instances.push_back(system);
    }

    // Clears to transparent black, so a pixel no quad touched reads as four zeros. The camera is
    // applied before the layer is rendered. No system is updated here, so particles stay where the
    // test put them from one frame to the next.
    void Frame() {
        gl::ClearColor(0, 0, 0, 0);
        gl::Clear(gl::COLOR_BUFFER_BIT);
        m_driver->BeginFrame();
        m_camera->Apply();
        m_manager->RenderLayer(0);
        m_driver->EndFrame();
    }

    // Coordinates count from the lower left corner, as in OpenGL. Call it after Frame, since it
    // reads whatever the framebuffer holds at that moment.
    static Pixel Read(int x, int y) {
        std::uint8_t rgba[4] = {};
        gl::ReadPixels(x, y, 1, 1, gl::RGBA, gl::UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    // Borrowed from the singleton; it dangles once DestroyInstance has run.
    ParticleMgr* m_manager = nullptr;
    kesto::scene::Scene m_scene;
    std::unique_ptr<kesto::scene::Camera> m_camera;
    std::unique_ptr<ParticleTemplate> m_template;
    // In order of the Place calls, so tests can index an instance by when it was placed.
    std::vector<std::shared_ptr<ParticleSystem>> m_instances;
};

TEST_F(ParticleFrameTest, ALayerOfParticlesIsDrawn) {
    MakeTemplate(0xFF402000u, "Additive");
    const kesto::video::Material& material =
        m_template->GetPrototype().GetEmitters()[0]->definition->material;
    // An ASSERT, because the next two lines use the render state of pass 0.
    ASSERT_EQ(1u, material.GetPassCount());
    EXPECT_TRUE(material.GetRenderState(0)->GetFlag(kesto::video::RenderState::FLAG_BLENDING));
    EXPECT_FALSE(material.GetRenderState(0)->GetFlag(kesto::video::RenderState::FLAG_CULLING));
    Place(1, Vec3(0, 0, -5));
    Frame();
    EXPECT_EQ(1u, m_manager->GetQuadsDrawn());
    // The centre: the keyframe colour times brightness 4 (its maximum), the
    // spark's fade a little below 1 half a pixel off the quad's middle.
    const Pixel centre = Read(kSize / 2, kSize / 2);
    // Red is 0x40 = 64, and 64 * 4 = 256 saturates at 255; green is 0x20 = 32, giving 128; blue
    // stays 0.
    EXPECT_NEAR(255, centre[0], 8);
    EXPECT_NEAR(128, centre[1], 8);
    EXPECT_EQ(0, centre[2]);
    EXPECT_EQ((Pixel{0, 0, 0, 0}), Read(1, 1));

    // Additive: a second particle on the first doubles the light.
    Place(1, Vec3(0, 0, -5));
    Frame();
    EXPECT_EQ(2u, m_manager->GetQuadsDrawn());
    // Green is compared because red is already saturated and could not show a doubling. Even a
    // centre of 128 fits: twice that is 256, read back as 255, within the tolerance of 4.
    EXPECT_NEAR(2 * centre[1], Read(kSize / 2, kSize / 2)[1], 4);

    // A disabled system is skipped; a particle behind the camera is not drawn.
    m_instances[1]->enabled = 0;
    // This system stays enabled, so the count of zero needs both rules to hold: the other system
    // skipped and this particle left out.
    m_instances[0]->GetEmitters()[0]->GetParticles()[0]->position = Vec3(0, 0, 5);
    Frame();
    EXPECT_EQ(0u, m_manager->GetQuadsDrawn());
    EXPECT_EQ((Pixel{0, 0, 0, 0}), Read(kSize / 2, kSize / 2));
}

// Checks the manager's counters, not pixels: quads past the limit must go into another batch, with
// none dropped.
TEST_F(ParticleFrameTest, ASystemListedTwiceNeverPassesTheIndexBuffer) {
    MakeTemplate(0xFF010101u, "Transparent");
    Place(6000, Vec3(0, 0, -5));
    // Listed a second time by hand: its 6000 quads are appended twice.
    m_manager->AddToLayer(m_instances[0].get(), 0);
    Frame();
    EXPECT_EQ(12000u, m_manager->GetQuadsDrawn());
    EXPECT_EQ(2u, m_manager->GetBatchesDrawn());
    // Two batches sharing 12000 quads means the larger holds at least 6000, so this bound is
    // tested with a well-filled batch.
    EXPECT_LE(m_manager->GetLargestBatch(), ParticleMgr::kMaxQuads);
}

}  // namespace
}  // namespace ps::test
