/*
 * Checks the driver's shared base through a fake driver: defaults, registries, frame and suspend
 * state, and the free functions that reach the driver through the system. Tests that need the
 * global driver use a fixture that creates it by way of a factory and resets the system
 * afterwards. The others build a local driver that the system does not know. Names are looked up
 * ignoring case throughout, but what a second registration does differs between the registries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/System.h"
#include "renderer/GLES20RenderJob.h"
#include "renderer/Material.h"
#include "renderer/RenderTechnique.h"
#include "renderer/testing/FakeDriver.h"

namespace {

using namespace kesto::video;
using kesto::String;
using test::FakeDriver;
using test::FakeRenderTarget;

// A technique loader that records the file names it is asked for and
// registers a technique for "Water.xml" under the name "Water".
struct LoaderLog {
    std::vector<std::string> files;
    RenderTechnique water;
};
// The loader is installed as a plain function and has no argument for test data, so it finds its
// log here. It does not check for null, so this must be set while the loader is in place.
LoaderLog* g_log = nullptr;

// A loader registers the technique with the driver as well as returning it. That needs a driver in
// the system, so it works only under the SystemDriver fixture.
RenderTechnique* RecordingLoader(const String& fileName) {
    g_log->files.push_back(fileName.c_str());
    if (fileName == String("Water.xml")) {
        g_log->water.SetName(String("Water"));
        kesto::System::GetDriver()->AddTechnique(&g_log->water);
        return &g_log->water;
    }
    return nullptr;
}

// Creates the driver through the system, as the game does, so that the
// free functions and self-removing render targets find it.
class DriverFactoryForTests : public kesto::DriverFactory {
public:
    Driver* CreateDriver(const String&, int, int) override { return new FakeDriver(); }
    void ReleaseFrameResources(Driver*) override {}
    void DestroyDriver(Driver* driver) override { delete driver; }
};

class SystemDriver : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetES2(true);
        // The factory must be in place before Create, which builds the driver with it. The cast
        // below is valid because this factory makes nothing but FakeDriver objects.
        kesto::System::SetDriverFactory(&m_factory);
        ASSERT_TRUE(kesto::System::Create(false, 0));
        m_driver = static_cast<FakeDriver*>(kesto::System::GetDriver());
        ASSERT_NE(m_driver, nullptr);
    }
    void TearDown() override {
        // The loader is static and would outlive the test, so the default is put back before the
        // system is reset. The factory is a fixture member and is still alive at that point.
        Driver::SetTechniqueLoader(nullptr);
        kesto::System::ResetForTests();
    }

    DriverFactoryForTests m_factory;
    FakeDriver* m_driver = nullptr;
};

TEST_F(SystemDriver, TechniquesLoadByFileNameAndAreFoundIgnoringCase) {
    LoaderLog log;
    g_log = &log;
    Driver::SetTechniqueLoader(&RecordingLoader);

    EXPECT_EQ(m_driver->GetTechnique(String("Water")), &log.water);
    EXPECT_EQ(m_driver->GetTechnique(String("fx/Water.tech")), nullptr);
    EXPECT_EQ(m_driver->GetTechnique(String("WATER")), &log.water);
    // "Water" has no extension and is asked for as "Water.xml", while a name with one is passed on
    // as it is. The third lookup is absent from the log because "WATER" was already registered.
    EXPECT_EQ(log.files, (std::vector<std::string>{"Water.xml", "fx/Water.tech"}));

    // With the default loader (the technique cache), a name without a file is unknown.
    Driver::SetTechniqueLoader(nullptr);
    EXPECT_EQ(m_driver->GetTechnique(String("Lava")), nullptr);
    EXPECT_EQ(m_driver->GetTechnique(String("water")), &log.water);

    // A technique added under an existing name replaces it.
    RenderTechnique other;
    other.SetName(String("WATER"));
    m_driver->AddTechnique(&other);
    EXPECT_EQ(m_driver->GetTechnique(String("Water")), &other);
    // The default loader is back by now, so nothing reads the log through this pointer when it is
    // cleared.
    g_log = nullptr;
}

TEST(Driver, NullSelectsTheDefaults) {
    FakeDriver driver;
    auto* target = new FakeRenderTarget(String("default"));
    driver.InstallDefaultTarget(target);
    auto* technique = new RenderTechnique();
    driver.InstallDefaultTechnique(technique);

    RenderTechnique other;
    driver.SetCrtTechnique(&other);
    EXPECT_EQ(driver.GetCrtTechnique(), &other);
    driver.SetCrtTechnique(nullptr);
    // Setting null does not leave the driver without a technique. It selects the installed default
    // again, and targets and materials follow the same rule, so callers can restore the state
    // without keeping the old pointer.
    EXPECT_EQ(driver.GetCrtTechnique(), technique);

    FakeRenderTarget offscreen(String("off"));
    driver.SetCrtRenderTarget(&offscreen);
    EXPECT_EQ(driver.GetCrtRenderTarget(), &offscreen);
    driver.SetCrtRenderTarget(nullptr);
    EXPECT_EQ(driver.GetCrtRenderTarget(), target);

    Material material;
    // The default material is current before anything is set, and it is opaque white.
    EXPECT_EQ(driver.GetCrtMaterial(), driver.GetDefaultMaterial());
    driver.SetCrtMaterial(&material);
    EXPECT_EQ(driver.GetCrtMaterial(), &material);
    driver.SetCrtMaterial(nullptr);
    EXPECT_EQ(driver.GetCrtMaterial(), driver.GetDefaultMaterial());
    EXPECT_NE(driver.GetDefaultMaterial(), nullptr);
    EXPECT_EQ(driver.GetDefaultMaterial()->GetColor().value, 0xFFFFFFFFu);
}

TEST_F(SystemDriver, RenderTargetListKeepsOrderAndDuplicates) {
    auto* a = new FakeRenderTarget(String("Shadow"));
    auto* b = new FakeRenderTarget(String("glow"));
    m_driver->AddRenderTarget(a);
    m_driver->AddRenderTarget(b);
    // The list is now a, b, a. A lookup by name gives the first match, so "Shadow" stays at index
    // 0.
    m_driver->AddRenderTarget(a);
    ASSERT_EQ(m_driver->GetRenderTargetCount(), 3u);
    EXPECT_EQ(m_driver->GetRenderTargetIndex(String("SHADOW")), 0);
    EXPECT_EQ(m_driver->GetRenderTargetIndex(String("Glow")), 1);
    EXPECT_EQ(m_driver->FindRenderTarget(String("glow")), b);
    EXPECT_EQ(m_driver->GetRenderTargetIndex(String("missing")), -1);
    EXPECT_EQ(m_driver->FindRenderTarget(String("missing")), nullptr);

    // Removal takes the first entry only; an unknown or null pointer changes nothing.
    m_driver->RemoveRenderTarget(a);
    // Removing the first entry moves the rest down, giving b, a. Indices that were handed out
    // earlier are stale after a removal.
    ASSERT_EQ(m_driver->GetRenderTargetCount(), 2u);
    EXPECT_EQ(m_driver->GetRenderTarget(0), b);
    EXPECT_EQ(m_driver->GetRenderTarget(1), a);
    FakeRenderTarget stranger(String("stranger"));
    m_driver->RemoveRenderTarget(nullptr);
    m_driver->RemoveRenderTarget(&stranger);  // also what its destructor does
    EXPECT_EQ(m_driver->GetRenderTargetCount(), 2u);

    // A deleted target leaves the list by itself.
    delete b;
    ASSERT_EQ(m_driver->GetRenderTargetCount(), 1u);
    EXPECT_EQ(m_driver->GetRenderTarget(0), a);
}

TEST(Driver, DestructionDeletesEveryTargetItHoldsOnce) {
    int destroyed = 0;
    {
        // The inner scope ends the driver's life before the counter is read. There are four
        // registrations but three objects, so deleting per entry would free the shared target
        // twice.
        FakeDriver driver;
        driver.InstallDefaultTarget(new FakeRenderTarget(String("default"), &destroyed));
        auto* shared = new FakeRenderTarget(String("shadow"), &destroyed);
        driver.AddRenderTarget(shared);
        driver.AddRenderTarget(new FakeRenderTarget(String("glow"), &destroyed));
        driver.AddRenderTarget(shared);  // registered twice, deleted once
        driver.InstallDefaultTechnique(new RenderTechnique());
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(Driver, FramesDoNotNest) {
    FakeDriver driver;
    // A refused call changes nothing: after one proper pair and two stray EndFrame calls the count
    // is 1, and a second BeginFrame leaves the open frame running.
    EXPECT_FALSE(driver.EndFrame());
    EXPECT_EQ(driver.GetFrameCount(), 0u);
    EXPECT_TRUE(driver.BeginFrame());
    EXPECT_FALSE(driver.BeginFrame());
    EXPECT_TRUE(driver.IsInFrame());
    EXPECT_TRUE(driver.EndFrame());
    EXPECT_FALSE(driver.EndFrame());
    EXPECT_EQ(driver.GetFrameCount(), 1u);
    EXPECT_FALSE(driver.IsInFrame());
}

TEST_F(SystemDriver, SuspendReleasesOnceAndResumeRecreatesWhatWasCreated) {
    auto* created = new FakeRenderTarget(String("a"));
    // Create replaces the name given to the constructor and stores the format in upper case. Both
    // are compared after the resume, together with the size, because recreation has to repeat
    // them.
    created->Create(String("Bloom"), "t8888 d16", 300, 200);
    auto* idle = new FakeRenderTarget(String("b"));
    m_driver->AddRenderTarget(created);
    m_driver->AddRenderTarget(idle);

    // Without a suspend before it, Resume reports false and must not create anything a second
    // time.
    EXPECT_FALSE(m_driver->Resume());
    EXPECT_EQ(created->creates, 1);

    EXPECT_TRUE(m_driver->Suspend());
    // A repeated Suspend still reports success, but the release counts below stay at 1.
    EXPECT_TRUE(m_driver->Suspend());
    EXPECT_TRUE(m_driver->IsSuspended());
    EXPECT_EQ(created->releases, 1);
    EXPECT_EQ(idle->releases, 1);

    EXPECT_TRUE(m_driver->Resume());
    EXPECT_FALSE(m_driver->IsSuspended());
    EXPECT_EQ(created->creates, 2);
    EXPECT_EQ(created->GetName(), String("Bloom"));
    EXPECT_EQ(created->GetFormat(), "T8888 D16");
    EXPECT_EQ(created->GetWidth(), 300);
    EXPECT_EQ(created->GetHeight(), 200);
    // A target that was not created is released along with the others, yet Resume leaves it alone
    // instead of creating it with no size or format.
    EXPECT_EQ(idle->creates, 0);
    EXPECT_FALSE(m_driver->Resume());
}

TEST(Driver, FloatScissorTruncatesTowardZero) {
    FakeDriver driver;
    driver.SetScissor(kesto::core::Rectf(10.9f, 20.2f, 100.7f, 50.5f));
    driver.SetScissor(kesto::core::Rectf(-0.5f, -1.7f, 0.99f, -0.2f));
    ASSERT_EQ(driver.scissors.size(), 2u);
    EXPECT_EQ(driver.scissors[0], kesto::core::Recti(10, 20, 100, 50));
    // Negative edges tell truncation from rounding down: -1.7 becomes -1 and -0.5 becomes 0, where
    // rounding down would give -2 and -1.
    EXPECT_EQ(driver.scissors[1], kesto::core::Recti(0, -1, 0, 0));
}

TEST(Driver, LayersGetTheNextIdOnFirstUse) {
    FakeDriver driver;
    EXPECT_EQ(driver.GetEnabledLayers(), 1u);
    // The default layer already has id 0, so the first new name gets 1. Asking for an id is what
    // registers the name, and a different case does not make a new layer.
    EXPECT_EQ(driver.GetLayerId(String("DEFAULT")), 0u);
    EXPECT_EQ(driver.GetLayerId(String("water")), 1u);
    EXPECT_EQ(driver.GetLayerId(String("sky")), 2u);
    EXPECT_EQ(driver.GetLayerId(String("Water")), 1u);
    driver.SetEnabledLayers(0x5);
    EXPECT_EQ(driver.GetEnabledLayers(), 0x5u);
}

TEST(Driver, GlobalUniformsAndSamplers) {
    FakeDriver driver;
    // Index 0: the unnamed float that unknown names fall back to.
    ASSERT_EQ(driver.GetGlobalUniformCount(), 1u);
    const ShaderUniform& fallback = driver.GetGlobalUniform(0);
    EXPECT_EQ(fallback.GetType(), ShaderUniform::TYPE_FLOAT);
    EXPECT_EQ(fallback.GetByteSize(), 4u);
    // A scalar keeps no value array, so this pointer is null for a float and must not be read
    // without checking the type.
    EXPECT_EQ(fallback.GetValues(), nullptr);
    EXPECT_EQ(fallback.GetMinFloat(), -1e8f);
    EXPECT_EQ(fallback.GetMaxFloat(), 1e8f);

    ShaderUniform wind;
    wind.SetType(ShaderUniform::TYPE_VEC2);
    EXPECT_EQ(driver.AddGlobalUniform(String("wind"), wind), 1u);
    EXPECT_EQ(driver.FindGlobalUniform(String("WIND")), 1);
    EXPECT_EQ(driver.FindGlobalUniform(String("rain")), -1);
    ShaderUniform other;
    other.SetType(ShaderUniform::TYPE_INT);
    // Adding a uniform under a known name returns the old index and keeps the first record, so the
    // type stays TYPE_VEC2. Samplers below do the opposite: the index stays but the texture is
    // replaced.
    EXPECT_EQ(driver.AddGlobalUniform(String("Wind"), other), 1u);
    EXPECT_EQ(driver.GetGlobalUniform(1).GetType(), ShaderUniform::TYPE_VEC2);

    EXPECT_EQ(driver.AddGlobalSampler(String("shadowMap"), nullptr), 0u);
    // The address of the driver serves as a distinct texture pointer. It is stored and compared
    // but must never be used as a texture.
    auto* fakeTexture = reinterpret_cast<Texture*>(&driver);
    EXPECT_EQ(driver.AddGlobalSampler(String("noise"), fakeTexture), 1u);
    EXPECT_EQ(driver.FindGlobalSampler(String("NOISE")), 1);
    EXPECT_EQ(driver.GetGlobalSampler(1), fakeTexture);
    EXPECT_EQ(driver.AddGlobalSampler(String("ShadowMap"), fakeTexture), 0u);
    EXPECT_EQ(driver.GetGlobalSampler(0), fakeTexture);
    EXPECT_EQ(driver.FindGlobalSampler(String("none")), -1);
}

TEST(Driver, BaseAnswersForExtensionsAndAnisotropy) {
    FakeDriver driver;
    EXPECT_FALSE(driver.HasExtension("GL_OES_depth_texture"));
    EXPECT_EQ(driver.GetMaxAnisotropy(), 1.0f);
}

TEST_F(SystemDriver, FreeFunctionsForwardToTheSystemsDriver) {
    RenderJob* job = CreateRenderJob();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(static_cast<GLES20RenderJob*>(job)->GetId(), -1);
    delete job;
    EXPECT_EQ(CreateGeometry(1, 1, 1, 1, 0), nullptr);
    // The fake returns null for geometry, just as the free function does without a driver. The
    // request count is what proves the call got through.
    EXPECT_EQ(m_driver->geometryRequests, 1);
}

TEST(Driver, FreeFunctionsWithoutADriverGiveNull) {
    // Fails early if an earlier test left a driver in the system, since the two calls below would
    // then reach it.
    ASSERT_EQ(kesto::System::GetDriver(), nullptr);
    EXPECT_EQ(CreateRenderJob(), nullptr);
    EXPECT_EQ(CreateGeometry(0, 0, 0, 0, 0), nullptr);
}

TEST(RenderJob, KeepsWhatItIsGivenAndCompilesToNoList) {
    GLES20RenderJob job;
    EXPECT_EQ(job.GetId(), -1);
    EXPECT_EQ(job.GetValue(), 0);
    EXPECT_EQ(job.GetCameraDistance(), 0.0f);
    EXPECT_EQ(job.GetRadius(), 0.0f);
    EXPECT_FALSE(job.IsQueued());
    EXPECT_EQ(job.GetMaterial(), nullptr);
    EXPECT_EQ(job.GetTransform(), nullptr);
    EXPECT_EQ(job.GetGeometry(), nullptr);
    EXPECT_EQ(job.GetPosition(), kesto::core::Vector3f(0, 0, 0));

    job.SetId(5);
    // Compile makes no list: it returns -1 and also drops the id that was set, so 5 is gone
    // afterwards.
    EXPECT_EQ(job.Compile(), -1);
    EXPECT_EQ(job.GetId(), -1);

    // The position is held by the job and read back by reference.
    job.SetPosition(kesto::core::Vector3f(1, 2, 3));
    const kesto::core::Vector3f& position = job.GetPosition();
    job.SetPosition(kesto::core::Vector3f(4, 5, 6));
    // The reference taken before the second SetPosition shows the new value. Code that needs the
    // old position has to copy it.
    EXPECT_EQ(position, kesto::core::Vector3f(4, 5, 6));

    Material material;
    kesto::core::Matrix4 transform;
    job.SetMaterial(&material);
    job.SetTransform(&transform);
    EXPECT_EQ(job.GetMaterial(), &material);
    EXPECT_EQ(job.GetTransform(), &transform);
    // Null is accepted and clears the transform, so readers of GetTransform must be ready for a
    // job without one.
    job.SetTransform(nullptr);
    EXPECT_EQ(job.GetTransform(), nullptr);
}

}  // namespace
