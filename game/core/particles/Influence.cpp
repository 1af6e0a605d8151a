/*
 * Changes particle velocities once per emitter update and leaves positions to the emitter. Magnet
 * and Force work from world values that UpdateTransform derives from the owner's system, so it has
 * to run after the system moves and before Apply. The other kinds read nothing from the system.
 */
#include "game/core/particles/Influence.h"

#include <algorithm>

#include "game/core/particles/Emitter.h"
#include "game/core/particles/Particle.h"
#include "game/core/particles/ParticleSystem.h"
#include "master_libs/Kesto/core/Random.h"

namespace ps {

std::shared_ptr<Influence> Influence::CloneFor(Emitter& newOwner, const std::shared_ptr<Influence>& self) {
    owner = &newOwner;
    return self;
}

void Brownian::Apply(std::vector<Particle*>& particles, float dt) {
    const float lo = minMagnitude * dt;
    const float span = maxMagnitude * dt - lo;
    const std::uint32_t periodSpan = maxPeriod - minPeriod;
    for (Particle* p : particles) {
        // The timer drops by 50 per call whatever dt is; a new particle starts at 0 and is kicked
        // at once.
        if (p->brownianTimer > 50) {
            p->brownianTimer = static_cast<std::int16_t>(p->brownianTimer - 50);
            continue;
        }
        const std::uint32_t w = kesto::core::RandomWord();
        // Sixteen random bits scale the span: with periods 500 and 1000, 32768 gives 32768 * 500
        // >> 16 = 250, a timer of 750 and the next kick on the 15th call.
        const std::uint64_t step = (static_cast<std::uint64_t>((w >> 2) & 0xFFFFu) * periodSpan) >> 16;
        p->brownianTimer = static_cast<std::int16_t>(minPeriod + step);
        // Separate statements fix the order of the seed draws, which argument evaluation would
        // leave open.
        const float x = SeedRandom(seed);
        const float y = SeedRandom(seed);
        const float z = SeedRandom(seed);
        const float f = SeedFraction(seed);
        p->velocity = p->velocity + Vec3(x, y, z) * (lo + span * f);
    }
}

void Magnet::UpdateTransform() {
    if (owner == nullptr || owner->system == nullptr) return;
    const ParticleSystem& system = *owner->system;
    worldPosition = system.GetPosition() + Rotate(localPosition, system.GetRotation());
}

void Magnet::Apply(std::vector<Particle*>& particles, float dt) {
    const float cap = maxAcceleration * dt;
    for (Particle* p : particles) {
        const Vec3 d = worldPosition - p->position;
        const float y = ApproxInvSqrt(d.Dot(d));
        // A negative strength pushes away and is not capped.
        const float a = std::min(cap, strength * dt * y * y);
        // `d * y` has about unit length and `a` falls with the squared distance: strength 200, dt
        // 0.1 and distance 10 give 200 * 0.1 / 100 = 0.2.
        p->velocity = p->velocity + d * (y * a);
    }
}

std::shared_ptr<Influence> Magnet::CloneFor(Emitter& newOwner, const std::shared_ptr<Influence>&) {
    auto copy = std::make_shared<Magnet>(*this);
    copy->owner = &newOwner;
    return copy;
}

void Force::UpdateTransform() {
    if (owner == nullptr || owner->system == nullptr) return;
    // Rotate applies the left factor first, so the local turn comes before the system's.
    worldRotation = Mul(localRotation, owner->system->GetRotation());
    worldVector = Rotate(Vec3(0.0f, -1.0f, 0.0f), worldRotation) * strength;
}

void Force::Apply(std::vector<Particle*>& particles, float dt) {
    const Vec3 dv = worldVector * dt;
    for (Particle* p : particles) p->velocity = p->velocity + dv;
}

std::shared_ptr<Influence> Force::CloneFor(Emitter& newOwner, const std::shared_ptr<Influence>&) {
    auto copy = std::make_shared<Force>(*this);
    copy->owner = &newOwner;
    return copy;
}

void Gravity::Apply(std::vector<Particle*>& particles, float dt) {
    const Vec3 dv = vector * dt;
    for (Particle* p : particles) p->velocity = p->velocity + dv;
}

void Wind::Apply(std::vector<Particle*>& particles, float dt) {
    // An acceleration, not a target speed: each update adds to the velocity again.
    const Vec3 dv = vector * dt;
    for (Particle* p : particles) p->velocity = p->velocity + dv;
}

}  // namespace ps
