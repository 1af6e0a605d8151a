#pragma once
// One source of particles in a particle system: a shape that starts them,
// influences that change their velocities, and the shared definition that
// fixes their life and look. The emitter lists its live particles (which the
// particle manager owns) in two lists: the current one, and the one that
// collects the survivors of the next update.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/particles/ParticleMath.h"

namespace ps {

class Influence;
class ParticleDef;
class ParticleSystem;
class Shape;
struct Particle;

class Emitter {
public:
    Emitter();
    // Kills the listed particles (the manager recycles them) and frees the shape.
    ~Emitter();
    Emitter(const Emitter&) = delete;
    Emitter& operator=(const Emitter&) = delete;

    // A new emitter sharing the prototype's definition and stateless
    // influences, with a clone of its shape, its own Magnet and Force
    // influences, no particles and emission factor 0.
    static std::shared_ptr<Emitter> Clone(const Emitter& prototype);

    // Takes up to `count` particles from the manager (fewer at its cap, none
    // without a manager), starts them with the definition and appends them to
    // `out` and to the current list. Returns how many it took.
    std::uint32_t Spawn(std::uint32_t count, std::vector<Particle*>& out);
    // Shape, influences, then motion, spin and ageing; the dead are dropped.
    void Update(float dt, std::uint32_t ms);
    void MoveParticles(const Vec3& delta);
    // Kills every particle of both lists and empties them.
    void KillParticles();
    // Owns the shape from now on (null for none).
    void SetShape(Shape* shape);

    std::vector<Particle*>& GetParticles() { return m_lists[m_current]; }
    const std::vector<Particle*>& GetParticles() const { return m_lists[m_current]; }
    // True when both lists are empty.
    bool IsEmpty() const { return m_lists[0].empty() && m_lists[1].empty(); }
    // The shape's cycle ended (an emitter without shape never emits).
    bool IsShapeFinished() const;

    ParticleSystem* system = nullptr;
    std::shared_ptr<ParticleDef> definition;
    std::unique_ptr<Shape> shape;
    std::vector<std::shared_ptr<Influence>> influences;
    float cameraDistance = 0.0f;
    float emissionFactor = 0.0f;

    // False (and the lists emptied) when the particles listed belong to a
    // manager that is gone.
    bool OwnsLiveParticles();

private:
    std::vector<Particle*> m_lists[2];
    std::uint32_t m_epoch = 0;
    int m_current = 0;
};

}  // namespace ps
