// The screen particle manager and its systems: the camera that maps pixels,
// placement with zoom and the dead band, template lookup across namespaces,
// pooling with stale holders, and loading.

#include <gtest/gtest.h>

#include <cmath>

#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/actors/tests/ActorsTestSupport.h"
#include "game/core/particles/Emitter.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/Shape.h"
#include "master_libs/Scene3D/Camera.h"

namespace actorstest {
namespace {

using game::ParticleManager2D;
using game::ParticleSystem2D;

// Drives the particle manager singleton in the way the town does. A test names the templates of
// the default namespace through StartParticles, asks CreateParticleSystem for holders it owns, and
// then either reads the ps system behind a holder or looks at the quads that Frames reports.
class ScreenParticlesTest : public ActorsTest {
protected:
    ParticleManager2D& Manager() { return *ParticleManager2D::GetInstance(); }
    // Frames of the town state: update, then the layer drawn (which lets
    // the emitters emit); the quads of the last one.
    std::uint32_t Frames(int n) {
        // The result covers the last draw alone, not a sum over the rounds. With n of 0 nothing is
        // drawn and the count left by an earlier draw comes back.
        for (int i = 0; i < n; ++i) {
            Manager().Update();
            Manager().RenderLayer(0);
        }
        return ps::ParticleMgr::GetInstance()->GetQuadsDrawn();
    }
    // The particle count of the system's template (10 + its place in the file).
    static float Count(const ParticleSystem2D& system) {
        // The count tells which template a system was made from: the first in its file carries 10,
        // the second 11. The holder must still have its system, since GetSystem returns null once
        // that has been taken back.
        return system.GetSystem()->GetEmitters()[0]->shape->count;
    }
};

TEST_F(ScreenParticlesTest, ASystemStaysOnItsPixelAtEveryZoom) {
    StartParticles({"PS005 Petals"});
    kesto::scene::Camera& camera = *Manager().GetCameraNode();
    const float d = Manager().GetCameraDistance();
    struct Case {
        float px, py, zoom, z;
    };
    // Zoom moves the system towards the camera: z = d * (1 - 1 / zoom), so zoom 1 gives 0, zoom 2
    // gives d / 2 and zoom 4 gives 0.75 d. The offset from the view centre has to shrink along
    // with the remaining distance, or the system would drift off its pixel.
    const Case cases[] = {{10.0f, 20.0f, 1.0f, 0.0f},
                          {32.0f, 32.0f, 2.0f, d / 2.0f},
                          {50.0f, 5.0f, 2.0f, d / 2.0f},
                          {3.0f, 60.0f, 4.0f, d * 0.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        auto system = Manager().CreateParticleSystem("PS005 Petals");
        ASSERT_NE(nullptr, system);
        system->SetZoom(c.zoom);
        system->SetPosition(c.px, c.py);
        // These systems are not auto-rendered, so the setters only mark them dirty; without this
        // call the ps system would keep its old place.
        system->ApplyTransform();
        const ps::Vec3 at = system->GetSystem()->GetPosition();
        EXPECT_NEAR(c.z, at.z, 1e-4f);
        // The projection is read between BeginRender and EndRender, after the view is updated and
        // applied, so that it goes through the same camera state as a draw.
        Manager().BeginRender();
        camera.UpdateView();
        camera.Apply();
        kesto::core::Vector3f screen;
        ASSERT_TRUE(camera.ProjectToScreen(screen, at));
        Manager().EndRender();
        EXPECT_NEAR(c.px, screen.x, 0.01f);
        EXPECT_NEAR(c.py, screen.y, 0.01f);
    }
    // A template's z axis is screen up: (0, 0, 1) turns into (0, 1, 0).
    auto system = Manager().CreateParticleSystem("PS005 Petals");
    // Comparing y and z is enough: a rotation keeps the length, so a y of 1 leaves x practically
    // nothing.
    const ps::Vec3 up = ps::Rotate(ps::Vec3(0.0f, 0.0f, 1.0f), system->GetSystem()->GetRotation());
    EXPECT_NEAR(1.0f, up.y, 1e-6f);
    EXPECT_NEAR(0.0f, up.z, 1e-6f);
}

TEST_F(ScreenParticlesTest, MovesInsideTheDeadBandChangeNothing) {
    StartParticles({"PS005 Petals"});
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        auto system = Manager().CreateParticleSystem("PS005 Petals");
        system->SetAutoRendering(automatic);
        system->SetPosition(100.0f, 40.0f);
        // Applying clears the dirty flag, so the later IsDirty checks speak of the following moves
        // only.
        system->ApplyTransform();
        const ps::Vec3 before = system->GetSystem()->GetPosition();
        system->SetPosition(100.0004f, 40.0004f);
        EXPECT_FALSE(system->IsDirty());
        EXPECT_EQ(100.0f, system->GetX());
        // Leaving the band on one axis is enough. The distance is taken from the stored 40, which
        // makes it 0.0006; measured from the ignored 40.0004 it would be 0.0002 and the move would
        // be dropped. An ignored move must therefore leave the stored position alone.
        system->SetPosition(100.0f, 40.0006f);
        EXPECT_EQ(40.0006f, system->GetY());
        // An auto-rendered system moves at once, another at its next Render.
        EXPECT_EQ(!automatic, system->IsDirty());
        EXPECT_EQ(automatic, system->GetSystem()->GetPosition().y != before.y);
    }
}

TEST_F(ScreenParticlesTest, ANameMissingInThePetNamespaceComesFromTheDefaultOne) {
    StartParticles({"PS005 Petals", "PS007 Fireworks"});
    PutScene("pets.btamsa", {"PS026 stars"});
    // Loading also makes the namespace current, while the templates of the default one stay loaded
    // and can still be found by name.
    Manager().LoadFile(kesto::String("pets.btamsa"), kesto::String("pets"));
    tamsa::TamsaFile& file = *Manager().GetFile();
    ASSERT_EQ(kesto::String("pets"), file.GetCurrentNameSpace());
    auto own = Manager().CreateParticleSystem("PS026 stars");
    // The case of the name does not matter. The count of 11 proves where it came from: Fireworks
    // is second in the default file, 10 + 1, while the single pets template carries 10.
    auto common = Manager().CreateParticleSystem("ps007 FIREWORKS");
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, common);
    EXPECT_EQ(11.0f, Count(*common));
    EXPECT_EQ(kesto::String("pets"), file.GetCurrentNameSpace());
    // An unknown name and an empty one give null, and pets must still be current after such a
    // miss, just as after a hit in the default namespace.
    EXPECT_EQ(nullptr, Manager().CreateParticleSystem("PS099 Nothing"));
    EXPECT_EQ(nullptr, Manager().CreateParticleSystem(""));
    EXPECT_EQ(kesto::String("pets"), file.GetCurrentNameSpace());
    // By index: the current namespace's templates only.
    EXPECT_NE(nullptr, Manager().CreateParticleSystemByIndex(0));
    // The default namespace does have a template at index 1, so null here shows that an index,
    // unlike a name, has no fallback.
    EXPECT_EQ(nullptr, Manager().CreateParticleSystemByIndex(1));
    // Loading a namespace again reads nothing.
    const int opened = m_files->asked;
    Manager().LoadFile(kesto::String("pets.btamsa"), kesto::String("pets"));
    EXPECT_EQ(opened, m_files->asked);
}

TEST_F(ScreenParticlesTest, TheLastTemplateOfANameWins) {
    for (int size : {3, 40}) {
        SCOPED_TRACE(size);
        std::vector<std::string> names;
        for (int i = 0; i < size; ++i) names.push_back("PS" + std::to_string(i));
        names[0] = "Twice";
        // The second spelling sits one before the end, so simply taking the last entry would fail.
        // With 3 names it is at index 1 and carries 11, the first "Twice" carries 10 and the last
        // entry 12; with 40 names it carries 48.
        names[size - 2] = "twice";
        StartParticles(names);
        auto system = Manager().CreateParticleSystem("TWICE");
        ASSERT_NE(nullptr, system);
        EXPECT_EQ(static_cast<float>(10 + size - 2), Count(*system));
        // The holder is released while its manager still exists; the manager then goes too, so
        // that the next size starts from a new one.
        system.reset();
        ParticleManager2D::DestroyInstance();
    }
}

TEST_F(ScreenParticlesTest, NothingShowsBeforePlay) {
    StartParticles({"PS005 Petals"});
    auto system = Manager().CreateParticleSystem("PS005 Petals");
    system->SetAutoRendering(true);
    system->SetPosition(32.0f, 32.0f);
    // A system that has not been played counts as finished; turning on auto-rendering and placing
    // it do not start it.
    EXPECT_TRUE(system->IsFinished());
    const ps::ParticleMgr& particles = *ps::ParticleMgr::GetInstance();
    EXPECT_EQ(0u, Frames(3));
    system->Play();
    EXPECT_FALSE(system->IsFinished());
    EXPECT_GT(Frames(3), 0u);
    // Paused: held, not drawn, its particles kept.
    system->Pause();
    Manager().RenderLayer(0);
    EXPECT_EQ(0u, particles.GetQuadsDrawn());
    EXPECT_FALSE(system->IsFinished());
}

TEST_F(ScreenParticlesTest, AStaleHolderLeavesTheNextHoldersSystemAlone) {
    StartParticles({"PS005 Petals"});
    auto first = Manager().CreateParticleSystem("PS005 Petals");
    first->Play();
    // Only a finished system goes back to its template, at the next manager update. StopNow
    // finishes it at once, without waiting for particles to die.
    first->StopNow();
    // The template takes the finished system back and hands it out again.
    Manager().Update();
    auto second = Manager().CreateParticleSystem("PS005 Petals");
    ASSERT_NE(nullptr, second->GetSystem());
    second->Play();
    second->SetAutoRendering(true);
    EXPECT_EQ(nullptr, first->GetSystem());
    EXPECT_TRUE(first->IsFinished());
    // Nothing called through the old holder may get through: StopNow would finish the system that
    // second is playing, and destroying first would hand it back a second time.
    first->StopNow();
    first->Play();
    first.reset();
    const ps::ParticleSystem& shared = *second->GetSystem();
    EXPECT_FALSE(shared.IsFinished());
    EXPECT_EQ(1, shared.enabled);
    EXPECT_TRUE(shared.IsAutoRendering());
    EXPECT_GT(Frames(3), 0u);
    // The rightful holder gives it back.
    second.reset();
    // The reference is read after its holder is gone, which relies on the template keeping a
    // returned system alive for reuse. Giving it back also turns auto-rendering off, so the next
    // holder does not inherit the setting.
    EXPECT_TRUE(shared.IsFinished());
    EXPECT_FALSE(shared.IsAutoRendering());
}

TEST_F(ScreenParticlesTest, LoadingClosesTheFileAndAMissingFileLeavesAnEmptyNamespace) {
    StartParticles({"PS005 Petals"});
    EXPECT_TRUE(m_files->open.empty());
    EXPECT_EQ(1, m_files->closed);
    // A failed load still creates the namespace and makes it current, so GetNameSpace gives an
    // empty one here and not null.
    Manager().LoadFile(kesto::String("missing.btamsa"), kesto::String("pets"));
    tamsa::TamsaFile& file = *Manager().GetFile();
    EXPECT_EQ(kesto::String("pets"), file.GetCurrentNameSpace());
    ASSERT_NE(nullptr, file.GetNameSpace());
    EXPECT_TRUE(file.GetNameSpace()->particleTemplates.empty());
    EXPECT_EQ(nullptr, Manager().FindEntity("anything"));
}

}  // namespace
}  // namespace actorstest
