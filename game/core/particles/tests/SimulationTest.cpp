// The particle simulation: seeded randomness, emission windows, influences,
// stopping and restarting, moving systems, and the particle pool.

#include <cmath>
#include <limits>
#include <vector>

#include "game/core/particles/Influence.h"
#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/ParticleMath.h"
#include "game/core/particles/tests/ParticleTestSupport.h"

namespace ps::test {
namespace {

// The float whose bits are 0x40000000 | (seed & 0x7FFFFF), minus 3.
float Expected(std::uint32_t seed) {
    // The masked seed over 2^23 lies in [0, 1), so the bracket lies in [1, 2) and the result in
    // [-1, 1). Seed 16807 gives 2 x 1.0020036 - 3 = -0.995993.
    return 2.0f * (1.0f + static_cast<float>(seed & 0x7FFFFFu) / 8388608.0f) - 3.0f;
}

// The table holds the products of 16807 kept to 32 bits. The third, 282475249 x 16807 =
// 4747561509943, no longer fits and leaves 1622647863, so the generator wraps at 2^32 and not at
// 2^31 - 1.
TEST(SeedRandomTest, EachStepMultipliesTheSeedAndTakesItsLowBits) {
    const struct {
        std::uint32_t seed;  // after the step
    } steps[] = {{16807u}, {282475249u}, {1622647863u}, {3095271137u}};
    std::uint32_t seed = 1;
    for (const auto& step : steps) {
        const float r = SeedRandom(seed);
        EXPECT_EQ(step.seed, seed);
        EXPECT_FLOAT_EQ(Expected(step.seed), r);
        EXPECT_GE(r, -1.0f);
        EXPECT_LT(r, 1.0f);
    }
    std::uint32_t again = 1;
    // SeedFraction takes the same single step from the seed but moves the range to [0, 1):
    // -0.995993 x 0.5 + 0.5 = 0.0020036.
    EXPECT_FLOAT_EQ(Expected(16807u) * 0.5f + 0.5f, SeedFraction(again));
}

TEST(ParticleMathTest, ApproximationsAndTheTurningFormula) {
    // Exact equality holds for 1 and 4, while 25 is allowed an error of 0.002. The magnet case
    // below relies on the exact 0.5 for a squared distance of 4.
    EXPECT_EQ(1.0f, ApproxInvSqrt(1.0f));
    EXPECT_EQ(0.5f, ApproxInvSqrt(4.0f));
    EXPECT_NEAR(0.2f, ApproxInvSqrt(25.0f), 0.002f);
    // A zero vector has no direction and must come back as zero, not as NaN or infinity.
    EXPECT_EQ(Vec3(0, 0, 0), ApproxNormalize(Vec3(0, 0, 0)));
    // A quarter turn about +Z takes -Y to -X under the engine's formula.
    const float h = std::sqrt(0.5f);
    // The quaternion is in x, y, z, w order. The usual right-handed formula would take -Y to +X
    // here, so the engine turns the other way, and the wind, force and magnet values below depend
    // on that sense.
    const Vec3 turned = Rotate(Vec3(0, -1, 0), Quat(0, 0, h, h));
    EXPECT_NEAR(-1.0f, turned.x, 1e-6f);
    EXPECT_NEAR(0.0f, turned.y, 1e-6f);
    // The operand order matters through the cross product: here it adds (-4, 8, -4) to (28, 40,
    // 52), while swapped operands would give (32, 32, 56) for the vector part.
    const Quat q = Mul(Quat(1, 2, 3, 4), Quat(5, 6, 7, 8));
    EXPECT_EQ(Quat(24, 48, 48, -6), q);
}

TEST(ShapeWindowTest, BoundsAreOrderedAndHeldInsideTheCycle) {
    const struct {
        std::uint32_t a, b, duration, start, end;
        float rate;
    } cases[] = {
        {300, 100, 200, 100, 200, 10.0f},
        {100, 300, 1000, 100, 300, 5.0f},
        {400, 400, 1000, 400, 400, std::numeric_limits<float>::infinity()},
        {900, 1200, 500, 500, 500, std::numeric_limits<float>::infinity()},
    };
    // The ends are sorted, then each is held at the duration: 300 and 100 in a 200 cycle become
    // 100 to 200. The rate is 1000 / length, so 100 ms gives 10 windows a second and a window of
    // no length gives infinity. The duration is set before SetWindow because the clamp reads it.
    for (const auto& c : cases) {
        Sphere shape;
        shape.duration = c.duration;
        shape.SetWindow(c.a, c.b);
        EXPECT_EQ(c.start, shape.windowStart) << c.a << " " << c.b;
        EXPECT_EQ(c.end, shape.windowEnd) << c.a << " " << c.b;
        EXPECT_EQ(c.rate, shape.windowRate) << c.a << " " << c.b;
    }
}

class SimulationTest : public ParticleFixture {};

TEST_F(SimulationTest, TwentyParticlesComeOutInTheWindowOfEveryCycle) {
    // Thirty-two keyframes make a life of 2048 ms, so particles of the first cycle die during the
    // third. The counting below has to stay right while records go back to the manager.
    ParticleTemplate& t = Template(OneEmitter(20, 100, 300, 1000, true, 32));
    std::shared_ptr<ParticleSystem> system = Playing(t);
    std::vector<int> perTenMs;
    std::size_t spawned = 0;
    for (int frame = 0; frame < 300; ++frame) {  // three seconds of 10 ms frames
        // Allocated minus free is the number of records in use. Dead ones return to the free list
        // in the RenderLayer sweep, which runs after the second reading, so the difference across
        // Update holds new particles alone.
        const std::size_t before = manager->GetAllocatedCount() - manager->GetFreeCount();
        system->Update(10);
        const std::size_t after = manager->GetAllocatedCount() - manager->GetFreeCount();
        perTenMs.push_back(static_cast<int>(after - before));
        spawned += after - before;
        manager->RenderLayer(0);  // no camera: only the sweep
    }
    for (int cycle = 0; cycle < 3; ++cycle) {
        int inWindow = 0;
        int outside = 0;
        for (int i = 0; i < 100; ++i) {
            // Entry i covers the step that begins at i x 10 ms, so the window from 100 to 300 is
            // entries 10 to 29 of each hundred: 20 steps for 20 particles.
            const int ms = i * 10;
            (ms >= 100 && ms < 300 ? inWindow : outside) +=
                perTenMs[static_cast<std::size_t>(cycle * 100 + i)];
        }
        EXPECT_EQ(20, inWindow) << "cycle " << cycle;
        EXPECT_EQ(0, outside) << "cycle " << cycle;
    }
    EXPECT_EQ(60u, spawned);
}

TEST_F(SimulationTest, AnEmptyWindowEmitsNothingAndANewCloneWaitsForTheManager) {
    ParticleTemplate& empty = Template(OneEmitter(20, 400, 400, 1000, true));
    std::shared_ptr<ParticleSystem> a = Playing(empty);
    for (int i = 0; i < 200; ++i) a->Update(10);
    EXPECT_EQ(0u, LiveCount(*a));

    // Emission factor 0 until the manager queues the emitter for drawing.
    ParticleTemplate& full = Template(OneEmitter(100, 0, 1000, 1000, true, 16));
    std::shared_ptr<ParticleSystem> b = full.CreateInstance();
    EXPECT_EQ(0, b->enabled);  // a fresh clone stays idle until its owner enables it
    b->enabled = 1;
    for (int i = 0; i < 50; ++i) b->Update(10);
    EXPECT_EQ(0u, LiveCount(*b));
    b->GetEmitters()[0]->emissionFactor = 1.0f;
    for (int i = 0; i < 50; ++i) b->Update(10);
    // The 500 ms spent at factor 0 leave no backlog: 100 particles a cycle over the next 500 of
    // 1000 ms make exactly 50. All are still alive because their life is 16 x 64 = 1024 ms.
    EXPECT_EQ(50u, LiveCount(*b));
}

TEST_F(SimulationTest, FrameStepsAreClampedToTenAndFiftyMilliseconds) {
    const struct {
        std::uint32_t frame;
        std::int32_t age;
    } cases[] = {{3, 10}, {10, 10}, {33, 33}, {50, 50}, {200, 50}};
    for (const auto& c : cases) {
        // A thousand particles over 1000 ms is one per millisecond, so even the shortest step of
        // 10 ms spawns some to read an age from.
        ParticleTemplate& t = Template(OneEmitter(1000, 0, 1000, 1000, false, 16));
        std::shared_ptr<ParticleSystem> system = Playing(t);
        system->Update(c.frame);
        ASSERT_FALSE(system->GetEmitters()[0]->GetParticles().empty());
        // Spawned in this update, then aged by the clamped step.
        EXPECT_EQ(c.age, system->GetEmitters()[0]->GetParticles()[0]->age) << c.frame;
    }
}

TEST_F(SimulationTest, InitialAnglesAndSpinsComeFromTheSharedGenerator) {
    tamsa::PSTemplateRecord record = OneEmitter(1000, 0, 1000, 1000, false);
    record.emitters[0].definition.angleA = -1.0f;
    record.emitters[0].definition.angleB = 7.0f;
    record.emitters[0].definition.randomSpin = 1;
    ParticleTemplate& t = Template(record);
    const ParticleDef& def = *t.GetPrototype().GetEmitters()[0]->definition;
    // Angles are stored in 2048 steps to the turn and held within one turn: -1.0 becomes 0, and
    // 7.0 radians, more than a full turn, becomes 2048.
    EXPECT_EQ(0, def.angleLow);
    EXPECT_EQ(2048, def.angleHigh);

    kesto::core::RandomSeedWith(99);
    std::vector<std::int32_t> angles;
    std::vector<std::int32_t> spins;
    // This loop repeats the draws of InitParticles by hand: for each particle first the spin word,
    // then the angle word. Changing that order, or drawing once more or less, shifts the values of
    // the particles that follow.
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = 0;
        // A word whose low 31 bits are all ones is thrown away and drawn again, so a particle may
        // use more than two words.
        do {
            word = kesto::core::RandomWord();
        } while ((word & 0x7FFFFFFFu) == 0x7FFFFFFFu);
        spins.push_back((word & 0x8000u) != 0 ? -1 : 1);
        do {
            word = kesto::core::RandomWord();
        } while ((word & 0x7FFFFFFFu) == 0x7FFFFFFFu);
        // The top bit is dropped, then the two lowest, and the rest is taken modulo 2048. For
        // example 0x80002010 becomes 8208, then 2052, then angle 4.
        angles.push_back(static_cast<std::int32_t>(((word & 0x7FFFFFFFu) >> 2) % 2048));
    }
    // Seeding again with the same value makes InitParticles start from the first word used above.
    kesto::core::RandomSeedWith(99);
    Particle particles[4];
    Particle* list[4] = {&particles[0], &particles[1], &particles[2], &particles[3]};
    def.InitParticles(list, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(angles[static_cast<std::size_t>(i)], particles[i].angle);
        EXPECT_EQ(spins[static_cast<std::size_t>(i)], particles[i].spinDirection);
        // The lifetime is the keyframe count times 64 ms, here 256.
        EXPECT_EQ(4 * 64, particles[i].lifetime);
    }
}

// Each influence alone on a particle at rest at (1, 0, 0) for one 20 ms step.
TEST_F(SimulationTest, EachInfluenceChangesVelocityAsRead) {
    const float h = std::sqrt(0.5f);
    const float dt = 0.02f;
    struct Case {
        const char* what;
        tamsa::PSInfluence influence;
        Vec3 velocity;
    };
    std::vector<Case> cases;
    tamsa::PSInfluence g;
    g.tag = 'g';
    g.floats[0] = -0.001f;  // held at -0.01: gravity pointing up
    // Positive strength pulls towards -Y, so the held value of -0.01 pushes up by 0.01 x 0.02 =
    // 0.0002 in this step.
    cases.push_back({"gravity", g, Vec3(0, 0.01f * dt, 0)});
    tamsa::PSInfluence w;
    w.tag = 'w';
    // Floats 0 to 3 are the rotation as x, y, z, w, and float 4 is the strength. The unturned
    // direction is -Y.
    w.floats[2] = h;
    w.floats[3] = h;
    w.floats[4] = 2.0f;  // a quarter turn about +Z turns the wind from -Y to the side
    cases.push_back({"wind", w, Vec3(-2.0f * dt, 0, 0)});
    tamsa::PSInfluence f = w;
    f.tag = 'f';
    cases.push_back({"force", f, Vec3(-2.0f * dt, 0, 0)});
    tamsa::PSInfluence m;
    m.tag = 'm';
    m.floats[0] = 3.0f;  // two units from the particle
    m.floats[3] = 100.0f;
    m.floats[4] = 1.0f;  // capped at 1 x dt
    // Floats 0 to 2 are the magnet's position, float 3 its strength and float 4 the cap. The
    // offset of 2 times the inverse distance 0.5 is a unit direction, and the cap leaves 1 x 0.02,
    // so the velocity is 0.02 along +X.
    cases.push_back({"magnet", m, Vec3(2.0f * 0.5f * (1.0f * dt), 0, 0)});
    for (const Case& c : cases) {
        tamsa::PSTemplateRecord record = OneEmitter(1, 0, 0, 1000, false);
        record.emitters[0].shape.tag = 0;  // no shape: the particle is placed by hand
        record.emitters[0].influences.push_back(c.influence);
        ParticleTemplate& t = Template(record);
        std::shared_ptr<ParticleSystem> system = Playing(t);
        Emitter& emitter = *system->GetEmitters()[0];
        std::vector<Particle*> out;
        // Spawn is called directly because the window from 0 to 0 emits nothing by itself. The
        // particle stays in the emitter's list, so the next Update applies the influence to it.
        ASSERT_EQ(1u, emitter.Spawn(1, out));
        out[0]->position = Vec3(1, 0, 0);
        out[0]->velocity = Vec3(0, 0, 0);
        // A step of 20 ms lies inside the limits of 10 and 50, so it is used as given and matches
        // dt.
        system->Update(20);
        const Vec3 v = emitter.GetParticles()[0]->velocity;
        EXPECT_NEAR(c.velocity.x, v.x, 1e-6f) << c.what;
        EXPECT_NEAR(c.velocity.y, v.y, 1e-6f) << c.what;
        EXPECT_NEAR(c.velocity.z, v.z, 1e-6f) << c.what;
    }
}

TEST_F(SimulationTest, BrownianKicksWhenItsTimerRunsOut) {
    tamsa::PSTemplateRecord record = OneEmitter(1, 0, 0, 1000, false);
    record.emitters[0].shape.tag = 0;
    tamsa::PSInfluence b;
    b.tag = 'b';
    b.floats[0] = 2.0f;
    b.floats[1] = 1.0f;  // raised to the minimum
    b.periods[0] = 0;    // taken as 1
    b.periods[1] = 0;
    record.emitters[0].influences.push_back(b);
    ParticleTemplate& t = Template(record);
    // The prototype's influences are already corrected by Build. The maximum magnitude of 1 is
    // below the minimum of 2 and is raised to it, which leaves a range of no width.
    const auto& brownian = static_cast<const Brownian&>(*t.GetPrototype().GetEmitters()[0]->influences[0]);
    EXPECT_EQ(2.0f, brownian.maxMagnitude);
    EXPECT_EQ(1u, brownian.minPeriod);
    EXPECT_EQ(1u, brownian.maxPeriod);

    std::shared_ptr<ParticleSystem> system = Playing(t);
    Emitter& emitter = *system->GetEmitters()[0];
    std::vector<Particle*> out;
    ASSERT_EQ(2u, emitter.Spawn(2, out));
    Particle& waiting = *out[0];
    // One update of 20 ms takes 50 off this timer, not 20: 120 falls to 70 and the particle stays
    // at rest, while a timer of 50 runs out at once.
    waiting.brownianTimer = 120;  // counts down first
    Particle& due = *out[1];
    due.brownianTimer = 50;
    system->Update(20);
    EXPECT_EQ(Vec3(0, 0, 0), waiting.velocity);
    EXPECT_EQ(70, waiting.brownianTimer);
    // The kick: three seed values times lo + span x fraction, with span 0.
    std::uint32_t seed = 1;
    // Declarators are evaluated from left to right, so x, y and z take the first, second and third
    // draw. As arguments of one call their order would not be fixed. The first draw, -0.995993,
    // gives an x velocity of about -0.03984.
    const float x = SeedRandom(seed), y = SeedRandom(seed), z = SeedRandom(seed);
    // The result is dropped: with a magnitude range of no width and both periods 1, no expected
    // value depends on it.
    SeedFraction(seed);
    EXPECT_NEAR(x * 2.0f * 0.02f, due.velocity.x, 1e-6f);
    EXPECT_NEAR(y * 2.0f * 0.02f, due.velocity.y, 1e-6f);
    EXPECT_NEAR(z * 2.0f * 0.02f, due.velocity.z, 1e-6f);
    // After the kick the timer is set anew from the period range, which is 1 to 1 here.
    EXPECT_EQ(1, due.brownianTimer);
}

TEST_F(SimulationTest, StopLetsParticlesFinishOrClearsThemAndRestartReopens) {
    ParticleTemplate& t = Template(OneEmitter(100, 0, 1000, 1000, true, 4));
    std::shared_ptr<ParticleSystem> soft = Playing(t);
    std::shared_ptr<ParticleSystem> hard = Playing(t);
    for (int i = 0; i < 10; ++i) {
        soft->Update(10);
        hard->Update(10);
    }
    ASSERT_GT(LiveCount(*soft), 0u);
    soft->Stop(false);
    hard->Stop(true);
    EXPECT_EQ(0u, LiveCount(*hard));
    // A system is finished once it has been stopped and has no living particle. The hard stop
    // meets both at once, the soft stop only after its particles have died.
    EXPECT_TRUE(hard->IsFinished());
    EXPECT_FALSE(soft->IsFinished());
    soft->Update(10);
    EXPECT_GT(LiveCount(*soft), 0u);  // still living, no new ones
    // With the update above this makes 310 ms after the stop, longer than the life of 4 x 64 = 256
    // ms, so even the youngest particle has died.
    for (int i = 0; i < 30; ++i) soft->Update(10);
    EXPECT_EQ(0u, LiveCount(*soft));
    EXPECT_TRUE(soft->IsFinished());

    soft->Restart();
    EXPECT_FALSE(soft->IsFinished());
    // One step is enough because the window opens at 0 and Restart lets the emitter start emitting
    // again.
    soft->Update(10);
    EXPECT_GT(LiveCount(*soft), 0u);
}

TEST_F(SimulationTest, MovingASystemCarriesItsParticlesOnlyWhenAsked) {
    ParticleTemplate& t = Template(OneEmitter(100, 0, 1000, 1000, true, 16));
    std::shared_ptr<ParticleSystem> system = Playing(t);
    system->Update(10);
    // No update follows, so the reference stays good and velocity cannot move the particle: each
    // change of position below comes from SetPosition.
    Particle& p = *system->GetEmitters()[0]->GetParticles().at(0);
    const Vec3 start = p.position;
    system->SetPosition(Vec3(5, 0, 0), true);
    EXPECT_NEAR(start.x + 5.0f, p.position.x, 1e-5f);
    // Particles hold world positions. With false the emitter's shape goes back to the origin, but
    // the particle stays where the first move left it.
    system->SetPosition(Vec3(0, 0, 0), false);
    EXPECT_NEAR(start.x + 5.0f, p.position.x, 1e-5f);
    EXPECT_EQ(Vec3(0, 0, 0), system->GetEmitters()[0]->shape->worldPosition);
}

TEST_F(SimulationTest, InstancesArePooledAndReused) {
    ParticleTemplate& t = Template(OneEmitter(5, 0, 20, 20, false, 1));
    std::shared_ptr<ParticleSystem> first = Playing(t);
    EXPECT_EQ(1u, manager->GetLayer(0).size());
    // Kept only to compare addresses. The template's active list still holds the system after the
    // reset, so the object lives on.
    ParticleSystem* raw = first.get();
    first.reset();
    // The cycle of 20 ms and the life of 64 ms end within 84 ms. The limit of 20 turns, 200 ms,
    // keeps a system that fails to finish from looping forever.
    for (int i = 0; i < 20 && !t.GetActive().empty(); ++i) {
        t.Update(10);
        manager->RenderLayer(0);
    }
    ASSERT_EQ(1u, t.GetFree().size());  // finished with auto release: back in the pool
    EXPECT_EQ(0, t.GetFree()[0]->enabled);
    EXPECT_EQ(1u, manager->GetLayer(0).size());  // still listed, skipped while disabled

    std::shared_ptr<ParticleSystem> again = t.CreateInstance();
    EXPECT_EQ(raw, again.get());
    // A reused system comes back enabled, unlike a newly made clone, which starts at 0.
    EXPECT_EQ(1, again->enabled);
    EXPECT_FALSE(again->IsFinished());
    EXPECT_EQ(1u, manager->GetLayer(0).size());  // not listed twice

    // Releasing by hand also takes the system out of its layer, whereas the automatic return above
    // leaves it listed but disabled.
    t.ReleaseInstance(again);
    EXPECT_TRUE(t.GetActive().empty());
    EXPECT_EQ(1u, t.GetFree().size());
    EXPECT_TRUE(manager->GetLayer(0).empty());
    EXPECT_FALSE(again->IsAutoRendering());

    // A system that goes while listed leaves the layer with it.
    std::shared_ptr<ParticleSystem> listed = std::make_shared<ParticleSystem>(t.GetPrototype());
    // The layer does not own what it lists: dropping this last shared pointer destroys the system,
    // which then removes itself from the layer.
    listed->SetAutoRenderingOnLayer(true, 3);
    EXPECT_EQ(1u, manager->GetLayer(3).size());
    listed.reset();
    EXPECT_TRUE(manager->GetLayer(3).empty());
}

TEST_F(SimulationTest, TheFirstInstanceMakesTheManager) {
    ParticleTemplate& t = Template(OneEmitter(5, 0, 20, 20, false, 1));
    ParticleMgr::DestroyInstance();
    std::shared_ptr<ParticleSystem> system = t.CreateInstance();
    ASSERT_TRUE(ParticleMgr::HasInstance());
    // The pointer taken in SetUp died with the old manager and must be fetched again before use.
    manager = ParticleMgr::GetInstance();
    EXPECT_EQ(1u, manager->GetLayer(0).size());
}

TEST_F(SimulationTest, ClonesKeepTheirOwnMagnetAndForce) {
    tamsa::PSTemplateRecord record = OneEmitter(1, 0, 0, 1000, false);
    tamsa::PSInfluence m;
    m.tag = 'm';
    m.floats[0] = 1.0f;
    m.floats[3] = 1.0f;
    m.floats[4] = 100.0f;
    tamsa::PSInfluence f;
    f.tag = 'f';
    f.floats[3] = 1.0f;
    f.floats[4] = 1.0f;
    tamsa::PSInfluence g;
    g.tag = 'g';
    g.floats[0] = 9.81f;
    // The order given here fixes the indexes below: magnet 0, force 1, gravity 2.
    record.emitters[0].influences = {m, f, g};
    ParticleTemplate& t = Template(record);
    std::shared_ptr<ParticleSystem> a = t.CreateInstance();
    std::shared_ptr<ParticleSystem> b = t.CreateInstance();
    const float h = std::sqrt(0.5f);
    a->SetTransform(Vec3(10, 0, 0), Quat::Identity);
    b->SetTransform(Vec3(-10, 0, 0), Quat(0, 0, h, h));
    const auto& ia = a->GetEmitters()[0]->influences;
    const auto& ib = b->GetEmitters()[0]->influences;
    // SetTransform writes world values into the magnet and the force. If clones shared them,
    // placing b would also move a's.
    EXPECT_NE(ia[0], ib[0]);
    EXPECT_NE(ia[1], ib[1]);
    EXPECT_EQ(ia[2], ib[2]);  // gravity does not follow the system: shared
    EXPECT_EQ(Vec3(11, 0, 0), static_cast<const Magnet&>(*ia[0]).worldPosition);
    const Vec3 bMagnet = static_cast<const Magnet&>(*ib[0]).worldPosition;
    EXPECT_NEAR(-10.0f, bMagnet.x, 1e-5f);
    // The quarter turn takes the magnet's local (1, 0, 0) to (0, -1, 0), and adding b's position
    // gives (-10, -1, 0). The force turns from -Y to -X in the same way.
    EXPECT_NEAR(-1.0f, bMagnet.y, 1e-5f);
    EXPECT_EQ(Vec3(0, -1, 0), static_cast<const Force&>(*ia[1]).worldVector);
    EXPECT_NEAR(-1.0f, static_cast<const Force&>(*ib[1]).worldVector.x, 1e-5f);
}

TEST_F(SimulationTest, ThePoolNeverAllocatesMoreThanTenThousand) {
    // Thirty thousand particles in 20 ms ask for 15000 in the first 10 ms step, more than the
    // limit. Each lives 2 x 64 = 128 ms.
    ParticleTemplate& t = Template(OneEmitter(30000, 0, 20, 1000, false, 2));
    std::shared_ptr<ParticleSystem> system = Playing(t);
    system->Update(10);
    EXPECT_EQ(ParticleMgr::kParticleLimit, manager->GetAllocatedCount());
    EXPECT_EQ(ParticleMgr::kParticleLimit, LiveCount(*system));
    system->Update(10);  // the second half of the window finds the pool empty
    EXPECT_EQ(ParticleMgr::kParticleLimit, manager->GetAllocatedCount());

    // Once they die and are swept, the same records come back.
    for (int i = 0; i < 20; ++i) system->Update(10);
    EXPECT_EQ(0u, LiveCount(*system));
    // Dying only takes particles out of the emitter. They count as free after this sweep, so
    // without it the restart would find nothing to reuse.
    manager->RenderLayer(0);
    EXPECT_EQ(ParticleMgr::kParticleLimit, manager->GetFreeCount());
    system->Restart();
    system->Update(10);
    EXPECT_EQ(ParticleMgr::kParticleLimit, manager->GetAllocatedCount());
    EXPECT_GT(LiveCount(*system), 0u);
}

}  // namespace
}  // namespace ps::test
