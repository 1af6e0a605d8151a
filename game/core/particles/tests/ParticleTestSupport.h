#pragma once
// Test support: particle template records made in code, and a fixture with a
// fresh particle manager and a known shared random sequence.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "datarecords/tamsa/PSTemplateRecord.h"
#include "game/core/particles/Emitter.h"
#include "game/core/particles/Particle.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/core/particles/Shape.h"
#include "master_libs/Kesto/core/Random.h"

namespace ps::test {

// One emitter: a sphere of radius 0 emitting `count` particles in the window
// [start, end) of a `duration` cycle, particles living `keyframes` x 64 ms.
inline tamsa::PSTemplateRecord OneEmitter(std::uint32_t count, std::uint32_t start, std::uint32_t end,
                                          std::uint32_t duration, bool loop, std::uint32_t keyframes = 4) {
    tamsa::PSTemplateRecord record;
    record.id = 7;
    record.name = kesto::String("test");
    tamsa::PSEmitter emitter;
    emitter.definition.keyframes.assign(keyframes, tamsa::PSKeyframe());
    emitter.shape.tag = 's';
    emitter.shape.duration = duration;
    emitter.shape.windowA = start;
    emitter.shape.windowB = end;
    emitter.shape.loop = loop ? 1 : 0;
    emitter.shape.count = count;
    record.emitters.push_back(emitter);
    return record;
}

class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ParticleMgr::DestroyInstance();
        manager = ParticleMgr::CreateInstance();
        kesto::core::RandomSeedWith(12345);
    }
    void TearDown() override {
        templates.clear();
        ParticleMgr::DestroyInstance();
    }

    ParticleTemplate& Template(const tamsa::PSTemplateRecord& record) {
        templates.push_back(std::make_unique<ParticleTemplate>());
        templates.back()->Build(record);
        return *templates.back();
    }

    // An enabled instance whose emitters emit as if drawn every frame.
    std::shared_ptr<ParticleSystem> Playing(ParticleTemplate& t) {
        std::shared_ptr<ParticleSystem> system = t.CreateInstance();
        system->enabled = 1;
        for (const auto& emitter : system->GetEmitters()) emitter->emissionFactor = 1.0f;
        return system;
    }

    static std::size_t LiveCount(const ParticleSystem& system) {
        std::size_t n = 0;
        for (const auto& emitter : system.GetEmitters()) n += emitter->GetParticles().size();
        return n;
    }

    ParticleMgr* manager = nullptr;
    std::vector<std::unique_ptr<ParticleTemplate>> templates;
};

}  // namespace ps::test
