/*
 * Moves and ages the particles of one emitter. Spawn takes particles from the manager into the
 * current list; Update lets the influences change velocities, moves the particles, and carries the
 * survivors into the other list before the two swap roles. The manager owns the memory, so Spawn,
 * Update, MoveParticles and KillParticles go through OwnsLiveParticles first, which drops pointers
 * left from an earlier manager.
 */
#include "game/core/particles/Emitter.h"

#include "game/core/particles/Influence.h"
#include "game/core/particles/Particle.h"
#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/Shape.h"

namespace ps {

Emitter::Emitter() = default;

Emitter::~Emitter() {
    influences.clear();
    KillParticles();
}

std::shared_ptr<Emitter> Emitter::Clone(const Emitter& prototype) {
    auto emitter = std::make_shared<Emitter>();
    emitter->definition = prototype.definition;
    if (prototype.shape) emitter->SetShape(prototype.shape->Clone());
    emitter->influences.reserve(prototype.influences.size());
    for (const std::shared_ptr<Influence>& influence : prototype.influences) {
        // A shared influence also shares its state: clones advance the same Brownian seed. The
        // clone's `system` stays null, so its Magnet and Force keep the copied world values until
        // it is set and UpdateTransform runs.
        emitter->influences.push_back(influence->CloneFor(*emitter, influence));
    }
    return emitter;
}

void Emitter::SetShape(Shape* newShape) {
    shape.reset(newShape);
    if (shape) shape->emitter = this;
}

bool Emitter::IsShapeFinished() const {
    return !shape || shape->finished != 0;
}

bool Emitter::OwnsLiveParticles() {
    if (ParticleMgr::HasInstance() && m_epoch == ParticleMgr::GetEpoch()) return true;
    // The old manager deleted these particles, so the pointers are dropped without being followed.
    m_lists[0].clear();
    m_lists[1].clear();
    m_epoch = ParticleMgr::GetEpoch();
    return ParticleMgr::HasInstance();
}

std::uint32_t Emitter::Spawn(std::uint32_t count, std::vector<Particle*>& out) {
    OwnsLiveParticles();
    ParticleMgr* manager = ParticleMgr::GetInstance();
    // Without keyframes a particle would be dead at birth yet listed here.
    if (manager == nullptr || !definition || definition->keyframes.empty()) return 0;
    // `out` may already hold other particles; only those from here on are started.
    const std::size_t first = out.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        Particle* p = manager->TakeParticle();
        if (p == nullptr) break;  // at the cap: the rest would be skipped too
        out.push_back(p);
    }
    const std::size_t taken = out.size() - first;
    definition->InitParticles(out.data() + first, taken);
    std::vector<Particle*>& list = GetParticles();
    list.insert(list.end(), out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    return static_cast<std::uint32_t>(taken);
}

void Emitter::Update(float dt, std::uint32_t ms) {
    if (shape) shape->Update(dt, ms);
    if (!OwnsLiveParticles()) return;
    std::vector<Particle*>& current = m_lists[m_current];
    for (const std::shared_ptr<Influence>& influence : influences) influence->Apply(current, dt);
    std::vector<Particle*>& next = m_lists[m_current ^ 1];
    next.clear();
    for (Particle* p : current) {
        if (!p->IsAlive()) continue;
        const Keyframe& k = definition->KeyframeAt(p->age);
        // Uses the velocity from before this update's damping.
        p->position = p->position + p->velocity * dt;
        p->velocity = p->velocity * k.velocityFactor;
        // With spinRate 2048 and 16 ms the turn is 32768 >> 10 = 32. A negative product loses its
        // sign in the unsigned shift but keeps the right low 22 bits, enough for the sine table
        // index, which comes from bits 1 to 10.
        const std::uint32_t turn = static_cast<std::uint32_t>(static_cast<std::int64_t>(k.spinRate) *
                                                              static_cast<std::int64_t>(ms)) >>
                                   10;
        p->angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(p->angle) +
                                             turn * static_cast<std::uint32_t>(p->spinDirection));
        p->age += static_cast<std::int32_t>(ms);
        if (p->IsAlive()) next.push_back(p);
    }
    current.clear();
    m_current ^= 1;
}

void Emitter::MoveParticles(const Vec3& delta) {
    if (!OwnsLiveParticles()) return;
    for (Particle* p : GetParticles()) p->position = p->position + delta;
}

void Emitter::KillParticles() {
    if (!OwnsLiveParticles()) return;
    for (std::vector<Particle*>& list : m_lists) {
        // Killed, not just forgotten: the manager's sweep recycles only dead particles, and no
        // emitter ages an unlisted one.
        for (Particle* p : list) p->Kill();
        list.clear();
    }
}

}  // namespace ps
