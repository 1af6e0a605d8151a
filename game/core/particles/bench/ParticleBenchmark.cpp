// CPU time per frame for a full pool: 10,000 particles simulated (motion,
// gravity and Brownian kicks) and turned into camera-facing billboards.
// Run by hand; the figure is printed, never tested.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "datarecords/tamsa/PSTemplateRecord.h"
#include "game/core/particles/Emitter.h"
#include "game/core/particles/Particle.h"
#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/ParticleTemplate.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

constexpr std::uint32_t kParticles = 10000;

// Ten emitters of 1,000 long-lived particles each, spread over a sphere.
tamsa::PSTemplateRecord FullPool() {
    tamsa::PSTemplateRecord record;
    for (int e = 0; e < 10; ++e) {
        tamsa::PSEmitter emitter;
        emitter.definition.keyframes.assign(1024, tamsa::PSKeyframe());
        for (tamsa::PSKeyframe& k : emitter.definition.keyframes) {
            k.velocityFactor = 0.999f;
            k.spin = 1.0f;
        }
        emitter.definition.angleB = 6.0f;
        emitter.definition.randomSpin = 1;
        emitter.definition.orientation = static_cast<std::uint32_t>(e % 3);
        emitter.shape.tag = 's';
        emitter.shape.duration = 100000;
        emitter.shape.windowA = 0;
        emitter.shape.windowB = 1;
        emitter.shape.count = kParticles / 10;
        emitter.shape.radius = 5.0f;
        emitter.shape.speed = 2.0f;
        tamsa::PSInfluence gravity;
        gravity.tag = 'g';
        gravity.floats[0] = 1.0f;
        tamsa::PSInfluence brownian;
        brownian.tag = 'b';
        brownian.floats[0] = 0.5f;
        brownian.floats[1] = 1.0f;
        brownian.periods[0] = 200;
        brownian.periods[1] = 400;
        emitter.influences = {gravity, brownian};
        record.emitters.push_back(emitter);
    }
    return record;
}

void BM_SimulateAndBuildBillboards(benchmark::State& state) {
    kesto::core::RandomSeedWith(1);
    ps::ParticleMgr::DestroyInstance();
    ps::ParticleMgr* manager = ps::ParticleMgr::CreateInstance();
    ps::ParticleMgr::View view;
    view.position = ps::Vec3(0, 0, 200);
    manager->SetView(view);
    manager->SetNearLimit(-1.0e30f);  // every particle is drawn, none aged away
    {
        ps::ParticleTemplate particleTemplate;
        particleTemplate.Build(FullPool());
        std::shared_ptr<ps::ParticleSystem> system = particleTemplate.CreateInstance();
        system->enabled = 1;
        system->SetPosition(ps::Vec3(0, 0, 100), false);
        for (const auto& emitter : system->GetEmitters()) emitter->emissionFactor = 1.0f;
        system->Update(10);  // the whole pool comes out in the first frame

        std::size_t quads = 0;
        for (auto _ : state) {
            system->Update(16);
            quads = 0;
            for (const auto& emitter : system->GetEmitters()) {
                manager->AppendEmitter(*emitter);
                quads += manager->GetRenderData().size();
            }
            benchmark::DoNotOptimize(manager->GetPositions().data());
            // Without a renderer the batch is only emptied.
            manager->DrawBatch(system->GetEmitters()[0]->definition->material);
        }
        // Quads built in the last frame: the whole pool.
        state.counters["particles"] = static_cast<double>(quads);
    }
    ps::ParticleMgr::DestroyInstance();
}

}  // namespace

// The CPU column is microseconds per frame. 2,000 frames of 16 ms stay inside
// the particles' 65-second life, so the pool stays full.
BENCHMARK(BM_SimulateAndBuildBillboards)->Unit(benchmark::kMicrosecond)->Iterations(2000);
