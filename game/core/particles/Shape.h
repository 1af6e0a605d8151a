#pragma once
// Where and how fast an emitter's particles start, and when: a shape runs a
// cycle of `duration` ms and emits `count` particles spread over its window
// inside the cycle, looping or finishing at the end. Sphere and Disk differ
// only in the start positions and directions they give new particles.

#include <cstdint>

#include "game/core/particles/ParticleMath.h"

namespace ps {

class Emitter;
struct Particle;

class Shape {
public:
    // A full sphere or circle from this spread on.
    static constexpr float kFullAngle = 3.0915928f;

    virtual ~Shape() = default;

    // A new shape of the same kind with this one's settings and state (time,
    // finished flag, seed and rotations included) and an empty accumulator.
    virtual Shape* Clone() const = 0;
    // Advances the cycle and spawns into the owning emitter (none without one).
    void Update(float dt, std::uint32_t ms);
    // World position and rotation from the owning system; with
    // `moveParticles` the emitter's particles move along.
    void UpdateTransform(bool moveParticles);
    // Window start, end and rate from the stored duration and window bounds.
    void SetWindow(std::uint32_t a, std::uint32_t b);

    Emitter* emitter = nullptr;
    std::uint32_t duration = 0;
    std::uint32_t time = 0;
    std::uint32_t windowStart = 0;
    std::uint32_t windowEnd = 0;
    float windowRate = 0.0f;
    Vec3 localPosition;
    Vec3 worldPosition;
    float count = 100.0f;
    float speed = 1.0f;
    std::uint32_t fill = 0;
    std::uint8_t finished = 0;
    std::uint8_t loop = 0;
    float accumulator = 0.0f;
    float radius = 0.0f;
    float angle = 3.14159265f;
    std::uint32_t seed = 1;
    Quat localRotation = Quat::Identity;
    Quat worldRotation = Quat::Identity;

protected:
    Shape() = default;
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;

    // Start position and velocity of each new particle.
    virtual void StartParticles(Particle* const* particles, std::uint32_t count) = 0;
};

class Sphere : public Shape {
public:
    Sphere() = default;
    Shape* Clone() const override;

protected:
    void StartParticles(Particle* const* particles, std::uint32_t count) override;
};

// Lies in the local XY plane; its normal is local +Z.
class Disk : public Shape {
public:
    Disk() = default;
    Shape* Clone() const override;

protected:
    void StartParticles(Particle* const* particles, std::uint32_t count) override;
};

}  // namespace ps
