#pragma once
// One particle: a fixed-size record the particle manager allocates once and
// recycles through its pool. Emitters only point at particles.

#include <cstdint>

#include "game/core/particles/ParticleMath.h"

namespace ps {

class ParticleDef;

struct Particle {
    std::int32_t age = 0;       // milliseconds lived
    std::int32_t lifetime = 0;  // the age at which it dies
    const ParticleDef* definition = nullptr;
    Vec3 position;
    Vec3 velocity;           // units per second
    std::int32_t angle = 0;  // 2048 units per turn
    std::int32_t spinDirection = 1;
    std::int16_t brownianTimer = 0;
    float cameraDistance = 0.0f;  // squared, the draw sort key

    bool IsAlive() const { return age < lifetime; }
    // Killed from outside: well past its lifetime.
    void Kill() { age = lifetime + 1000; }
};

}  // namespace ps
