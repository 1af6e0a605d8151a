#pragma once
// What changes the velocities of an emitter's particles every frame: random
// kicks (Brownian), a pull to a point (Magnet), a push along a direction that
// turns with the system (Force), a fixed gravity and a fixed wind. Influences
// are reference-counted; a clone of an emitter shares the stateless ones with
// its prototype and gets its own copy of those that follow the system's
// transform (Magnet and Force), so every instance pulls towards its own place.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/particles/ParticleMath.h"

namespace ps {

class Emitter;
struct Particle;

class Influence {
public:
    virtual ~Influence() = default;

    // Recomputes what follows the owning system's transform; nothing here.
    virtual void UpdateTransform() {}
    // Changes the velocity of every particle of the list, alive or not.
    virtual void Apply(std::vector<Particle*>& particles, float dt) = 0;
    // The influence a clone of `owner`'s prototype uses: this one shared
    // (`self`), now owned by `owner`, unless the kind keeps one per clone.
    virtual std::shared_ptr<Influence> CloneFor(Emitter& owner, const std::shared_ptr<Influence>& self);

    Emitter* owner = nullptr;
    float strength = 1.0f;
};

class Brownian : public Influence {
public:
    void Apply(std::vector<Particle*>& particles, float dt) override;

    float minMagnitude = 0.5f;
    float maxMagnitude = 1.0f;
    std::uint32_t minPeriod = 500;
    std::uint32_t maxPeriod = 1000;
    std::uint32_t seed = 1;
};

class Magnet : public Influence {
public:
    Magnet() { strength = 1.0f; }
    void UpdateTransform() override;
    void Apply(std::vector<Particle*>& particles, float dt) override;
    std::shared_ptr<Influence> CloneFor(Emitter& owner, const std::shared_ptr<Influence>& self) override;

    float maxAcceleration = 100.0f;
    Vec3 localPosition;
    Vec3 worldPosition;
};

class Force : public Influence {
public:
    void UpdateTransform() override;
    void Apply(std::vector<Particle*>& particles, float dt) override;
    std::shared_ptr<Influence> CloneFor(Emitter& owner, const std::shared_ptr<Influence>& self) override;

    Quat localRotation = Quat::Identity;
    Quat worldRotation = Quat::Identity;
    Vec3 worldVector{0.0f, -1.0f, 0.0f};
};

class Gravity : public Influence {
public:
    void Apply(std::vector<Particle*>& particles, float dt) override;

    float g = 9.81f;
    Vec3 vector{0.0f, -9.81f, 0.0f};
};

class Wind : public Influence {
public:
    void Apply(std::vector<Particle*>& particles, float dt) override;

    Quat rotation = Quat::Identity;
    Vec3 vector{0.0f, -1.0f, 0.0f};
};

}  // namespace ps
