#pragma once
// How the particles of one emitter look and live: one keyframe per 64 ms of
// life, the material they are drawn with, how their quads are turned and the
// range of their starting angle. Shared by a prototype emitter and all its
// clones.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "renderer/Material.h"

namespace ps {

struct Particle;

struct Keyframe {
    std::uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB
    float velocityFactor = 1.0f;        // applied once per update
    float width = 1.0f;
    float height = 1.0f;
    float pivotX = 0.5f;  // anchor, as fractions of width and height
    float pivotY = 0.5f;
    std::int32_t spinRate = 0;  // angle units per 1024 ms
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

class ParticleDef {
public:
    enum Orientation : std::uint32_t {
        ORIENT_CAMERA = 0,  // facing the camera
        ORIENT_MOTION = 1,  // stretched along the velocity
        ORIENT_ACROSS = 2,  // across the velocity
    };
    static constexpr std::int32_t kMillisPerKeyframe = 64;

    // The keyframe for an age: min(age >> 6, count - 1). Needs a keyframe.
    const Keyframe& KeyframeAt(std::int32_t age) const;
    // Starts new particles: definition, lifetime, spin direction and angle
    // (the spin and angle from the engine's shared random generator).
    void InitParticles(Particle* const* particles, std::size_t count) const;

    std::vector<Keyframe> keyframes;
    std::uint32_t lifetime = 0;  // keyframe count x 64
    kesto::video::Material material;
    std::uint32_t orientation = ORIENT_CAMERA;
    float storedFactor = 1.0f;  // kept from the record; nothing reads it
    std::int32_t angleLow = 0;
    std::int32_t angleHigh = 0;
    std::uint8_t randomSpin = 0;
};

}  // namespace ps
