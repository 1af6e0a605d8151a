#pragma once
// The screen particle systems that windows draw over themselves (the
// tutorial sparkle), made by name from the effects subsystem's particle
// templates. The effects subsystem registers its factory; until then no
// system is made and the windows draw no sparks.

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

// The registered factory, or null.
IScreenParticleFactory* GetScreenParticleFactory();
// `factory` (not owned) makes the systems from now on; null: none are made.
void SetScreenParticleFactory(IScreenParticleFactory* factory);

}  // namespace game
