#pragma once
// The 2D particle systems that map objects start at the emitter markers of
// their sprites. The effects subsystem registers its particle manager; until
// then no system is made.

#include <memory>

namespace game {

class IMapParticleSystem {
public:
    virtual ~IMapParticleSystem() = default;
    // Restarts the system.
    virtual void Play() = 0;
};

class IMapParticleFactory {
public:
    virtual ~IMapParticleFactory() = default;
    // A system of the template, or null when the template is unknown.
    virtual std::unique_ptr<IMapParticleSystem> Create(unsigned templateId) = 0;
};

// The registered factory, or null.
IMapParticleFactory* GetMapParticleFactory();
// `factory` (not owned) makes the systems from now on; null: none are made.
void SetMapParticleFactory(IMapParticleFactory* factory);

}  // namespace game
