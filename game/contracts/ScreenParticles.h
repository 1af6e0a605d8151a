#pragma once
// The screen particle systems that windows draw over themselves (the
// tutorial sparkle), made by name from the effects subsystem's particle
// templates. The session holds the effects subsystem's factory; the null
// form makes no system, so the windows draw no sparks.

#include <memory>
#include <string>

namespace game {

class IScreenParticleSystem {
public:
    virtual ~IScreenParticleSystem() = default;
    // Restarts the system.
    virtual void Play() = 0;
    // No new particles; live ones finish.
    virtual void StopEmitting() = 0;
    // Stops and drops the live particles.
    virtual void StopNow() = 0;
    // Screen pixels.
    virtual void SetPosition(float x, float y) = 0;
    virtual void SetTransformFlag(int flag) = 0;
    virtual void Render() = 0;
};

class IScreenParticleFactory {
public:
    virtual ~IScreenParticleFactory() = default;
    // A system of the named template, owned by the caller; null when the
    // template is unknown.
    virtual std::unique_ptr<IScreenParticleSystem> Create(const std::string& templateName) = 0;
};

// The null form.
IScreenParticleFactory& NullScreenParticleFactory();

}  // namespace game
