/*
 * Turns elapsed time into whole particle spawns and gives each new particle its start position and
 * velocity. Update adds a fractional share of the count to an accumulator, has the emitter fill a
 * shared scratch list and passes that list to the subclass's StartParticles. The start positions
 * use the world position and rotation last stored by UpdateTransform, so call that first for
 * particles to appear where the system now is. SetWindow clamps to the duration, so the duration
 * must be set before it.
 */
#include "game/core/particles/Shape.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "game/core/particles/Emitter.h"
#include "game/core/particles/Particle.h"
#include "game/core/particles/ParticleSystem.h"

namespace ps {

namespace {

constexpr float kHalfPi = 1.5707964f;
const Vec3 kDown(0.0f, -1.0f, 0.0f);

// New particles of one shape update; shared by all shapes (main thread only).
std::vector<Particle*>& Scratch() {
    static std::vector<Particle*> scratch;
    return scratch;
}

// A turn of `angle` radians about a unit axis, normalised unless exactly unit.
Quat AxisTurn(const Vec3& axis, float angle) {
    // The angle goes into sine and cosine unhalved, and a unit quaternion of this form turns a
    // vector by twice that angle; callers therefore pass half the turn they want.
    const float s = std::sin(angle);
    return NormalizeQuat(Quat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle)));
}

}  // namespace

void Shape::SetWindow(std::uint32_t a, std::uint32_t b) {
    // The bounds may come in either order: with a duration of 1000, (1500, 200) gives a window of
    // 200 to 1000 and a rate of 1.25 per second. An empty window gets an infinite rate, which
    // Update never multiplies because no time lies inside it.
    windowStart = std::min({a, b, duration});
    windowEnd = std::min(std::max(a, b), duration);
    windowRate = windowEnd > windowStart ? 1000.0f / static_cast<float>(windowEnd - windowStart)
                                         : std::numeric_limits<float>::infinity();
}

void Shape::Update(float dt, std::uint32_t ms) {
    if (finished != 0) return;
    float add = 0.0f;
    if (windowStart <= time && time < windowEnd) {
        const float factor = emitter != nullptr ? emitter->emissionFactor : 0.0f;
        // With a factor of 1, a count of 100 and a rate of 1.25, a 0.016 s step adds 2. The cap
        // matters when a step outlasts the window: one update never adds more than the full count.
        add = std::min(factor * count * dt * windowRate, count);
    }
    accumulator += add;
    time += ms;
    if (time >= duration) {
        if (loop != 0) {
            time = 0;
        } else {
            finished = 1;
        }
    }
    if (accumulator >= 1.0f && emitter != nullptr) {
        const float whole = std::trunc(accumulator);
        // The fraction carries over, so 2.75 spawns 2 and keeps 0.25. The whole part is gone even
        // if Spawn delivers fewer; the shortfall is not retried.
        accumulator -= whole;
        // More than the pool can ever hold is never spawned.
        const std::uint32_t n = whole >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(whole);
        std::vector<Particle*>& scratch = Scratch();
        scratch.clear();
        const std::uint32_t spawned = emitter->Spawn(n, scratch);
        StartParticles(scratch.data(), spawned);
        scratch.clear();
    }
}

void Shape::UpdateTransform(bool moveParticles) {
    if (emitter == nullptr || emitter->system == nullptr) return;
    const ParticleSystem& system = *emitter->system;
    const Vec3 world = system.GetPosition() + Rotate(localPosition, system.GetRotation());
    // Must be taken before worldPosition is overwritten. Living particles receive only this shift;
    // they are not rotated with the system.
    const Vec3 delta = world - worldPosition;
    worldPosition = world;
    if (moveParticles) emitter->MoveParticles(delta);
    worldRotation = Mul(localRotation, system.GetRotation());
}

// The copy also carries the source's emitter pointer, so the caller, who owns the new shape, must
// point it at its own emitter.
Shape* Sphere::Clone() const {
    auto* copy = new Sphere(*this);
    copy->accumulator = 0.0f;
    return copy;
}

void Sphere::StartParticles(Particle* const* particles, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        Particle& p = *particles[i];
        Vec3 d;
        if (angle >= kFullAngle) {
            // Separate statements fix the order of the draws; as constructor arguments their order
            // would be unspecified and one seed could give different directions.
            const float x = SeedRandom(seed);
            const float y = SeedRandom(seed);
            const float z = SeedRandom(seed);
            d = ApproxNormalize(Vec3(x, y, z));
        } else {
            // The tilt q2 leans the direction away from straight down, then q1 spins it around the
            // down axis, making a cone.
            const Quat q1 = AxisTurn(kDown, SeedRandom(seed) * kHalfPi);
            const Quat q2 = AxisTurn(Vec3(0.0f, 0.0f, 1.0f), SeedRandom(seed) * angle * 0.5f);
            d = Rotate(kDown, Mul(Mul(q2, q1), worldRotation));
        }
        const float distance = fill != 0 ? radius * SeedFraction(seed) : radius;
        p.position = worldPosition + d * distance;
        p.velocity = d * speed;
    }
}

Shape* Disk::Clone() const {
    auto* copy = new Disk(*this);
    copy->accumulator = 0.0f;
    return copy;
}

void Disk::StartParticles(Particle* const* particles, std::uint32_t n) {
    const Vec3 normal = Rotate(Vec3(0.0f, 0.0f, 1.0f), worldRotation);
    for (std::uint32_t i = 0; i < n; ++i) {
        Particle& p = *particles[i];
        Vec3 d;
        if (angle >= kFullAngle) {
            const float a = SeedRandom(seed);
            const float b = SeedRandom(seed);
            const Vec3 flat = ApproxNormalize(Vec3(a, b, 0.0f));
            d = Rotate(flat, worldRotation);
        } else {
            const Quat q = AxisTurn(Vec3(0.0f, 0.0f, 1.0f), SeedRandom(seed) * angle * 0.5f);
            d = Rotate(kDown, Mul(q, worldRotation));
        }
        // An unfilled disk throws particles outward from its rim, while a filled one sends them
        // all along the normal.
        if (fill == 0) {
            p.position = worldPosition + d * radius;
            p.velocity = d * speed;
        } else {
            p.position = worldPosition + d * (radius * SeedFraction(seed));
            p.velocity = normal * speed;
        }
    }
}

}  // namespace ps
