// Billboards built for a camera at the origin looking down -Z with an
// identity view-projection (clip depth = world z), one particle at
// (0, 0, 1) whose keyframe is 2 wide and 4 high, anchored at its centre.

#include <vector>

#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/tests/ParticleTestSupport.h"

namespace ps::test {
namespace {

class BillboardTest : public ParticleFixture {
protected:
    // One particle of the given orientation mode, angle and velocity.
    const std::vector<ParticleMgr::ParticleRenderData>& Build(std::uint32_t mode, std::int32_t angle,
                                                              const Vec3& velocity) {
        tamsa::PSTemplateRecord record = OneEmitter(1, 0, 0, 1000, false);
        record.emitters[0].definition.orientation = mode;
        tamsa::PSKeyframe& k = record.emitters[0].definition.keyframes[0];
        k.width = 2.0f;
        k.height = 4.0f;
        k.color = 0x80112233u;
        k.u0 = 0.25f;
        k.v0 = 0.5f;
        k.u1 = 0.75f;
        k.v1 = 1.0f;
        ParticleTemplate& t = Template(record);
        m_system = t.CreateInstance();
        Emitter& emitter = *m_system->GetEmitters()[0];
        std::vector<Particle*> out;
        EXPECT_EQ(1u, emitter.Spawn(1, out));
        out[0]->position = Vec3(0, 0, 1);
        out[0]->velocity = velocity;
        out[0]->angle = angle;
        manager->SetView(ParticleMgr::View());
        manager->BuildRenderData(emitter);
        return manager->GetRenderData();
    }

    static void ExpectCorners(const ParticleMgr::ParticleRenderData& quad, const Vec3 (&corners)[4]) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, quad.corners[i].x, 1e-5f) << "corner " << i;
            EXPECT_NEAR(corners[i].y, quad.corners[i].y, 1e-5f) << "corner " << i;
            EXPECT_NEAR(corners[i].z, quad.corners[i].z, 1e-5f) << "corner " << i;
        }
    }

    std::shared_ptr<ParticleSystem> m_system;
};

TEST_F(BillboardTest, CornersForEachOrientationMode) {
    const struct {
        const char* what;
        std::uint32_t mode;
        std::int32_t angle;
        Vec3 velocity;
        Vec3 corners[4];
    } cases[] = {
        // n = (0,0,-1), up = n x right = (0,-1,0), side = n x up = (-1,0,0).
        {"facing", 0, 0, Vec3(0, 2, 0), {{1, 2, 1}, {-1, 2, 1}, {1, -2, 1}, {-1, -2, 1}}},
        // A full turn (2048 units) is table entry 0: no spin.
        {"facing, full turn", 0, 2048, Vec3(0, 2, 0), {{1, 2, 1}, {-1, 2, 1}, {1, -2, 1}, {-1, -2, 1}}},
        // 512 units: table entry 256, a half turn of up about n.
        {"facing, spun", 0, 512, Vec3(0, 2, 0), {{-1, -2, 1}, {1, -2, 1}, {-1, 2, 1}, {1, 2, 1}}},
        // up = velocity (0,1,0), side = n x up = (1,0,0).
        {"along motion", 1, 0, Vec3(0, 2, 0), {{-1, -2, 1}, {1, -2, 1}, {-1, 2, 1}, {1, 2, 1}}},
        // side = v x forward = (1,0,0), up = v x side = (0,0,-1).
        {"across motion", 2, 0, Vec3(0, 2, 0), {{-1, 0, 3}, {1, 0, 3}, {-1, 0, -1}, {1, 0, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& data = Build(c.mode, c.angle, c.velocity);
        ASSERT_EQ(1u, data.size());
        ExpectCorners(data[0], c.corners);
        const float uv[8] = {0.75f, 1.0f, 0.25f, 1.0f, 0.75f, 0.5f, 0.25f, 0.5f};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(uv[i], data[0].texCoords[i]);
        EXPECT_EQ(0x80332211u, data[0].color);
    }
}

TEST_F(BillboardTest, ParticlesBehindTheNearLimitAreAgedInsteadOfDrawn) {
    manager->SetNearLimit(2.0f);  // the particle's depth is 1
    ASSERT_TRUE(Build(0, 0, Vec3(0, 1, 0)).empty());
    const Particle& p = *m_system->GetEmitters()[0]->GetParticles()[0];
    EXPECT_EQ(p.lifetime - 1, p.age);
}

TEST_F(BillboardTest, TheCoverageBudgetKillsWhatWouldOverdraw) {
    // Every particle covers the whole clip square (area 1): with a budget of
    // 2.5 and the depth test always on, two are drawn.
    manager->SetCoverageDepth(10.0f);
    manager->SetCoverageBudget(2.5f);
    tamsa::PSTemplateRecord record = OneEmitter(1, 0, 0, 1000, false);
    ParticleTemplate& t = Template(record);
    m_system = t.CreateInstance();
    Emitter& emitter = *m_system->GetEmitters()[0];
    std::vector<Particle*> out;
    ASSERT_EQ(4u, emitter.Spawn(4, out));
    for (Particle* p : out) p->position = Vec3(0, 0, 1);
    manager->SetView(ParticleMgr::View());
    ParticleMgr::View view;
    view.viewProjection.MakeIdentity();
    view.viewProjection[15] = 1.0f;
    manager->SetView(view);
    manager->AppendEmitter(emitter);
    EXPECT_EQ(2u, manager->GetRenderData().size());
    int aged = 0;
    for (Particle* p : out) aged += p->age == p->lifetime - 1 ? 1 : 0;
    EXPECT_EQ(2, aged);
}

}  // namespace
}  // namespace ps::test
