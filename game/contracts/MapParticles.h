#pragma once
// The 2D particle systems that map objects start at the emitter markers of
// their sprites. The session holds the effects subsystem's factory; the null
// form makes no system.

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

// The null form.
IMapParticleFactory& NullMapParticleFactory();

}  // namespace game
