/*
 * Runs one particle effect from its own emitters and decides when it is over. Update steps the
 * emitters until every shape has closed its cycle and no particle is left, then sets m_finished,
 * which blocks further updates until Restart clears it. A transform change is stored first and
 * then passed on to the shapes and influences. Drawing goes through ParticleMgr, either from its
 * layer list or, for an unlisted system, emitter by emitter from Render; m_autoRendering keeps the
 * two ways apart.
 */
#include "game/core/particles/ParticleSystem.h"

#include <algorithm>

#include "game/core/particles/Emitter.h"
#include "game/core/particles/Influence.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/Shape.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace ps {

ParticleSystem::ParticleSystem() = default;

// Emitters are cloned through AddEmitter so that each clone's system pointer names this object,
// not the prototype. SetTransform follows the loop because it refreshes only emitters already in
// the list.
ParticleSystem::ParticleSystem(const ParticleSystem& prototype) {
    m_emitters.reserve(prototype.m_emitters.size());
    for (const std::shared_ptr<Emitter>& emitter : prototype.m_emitters) AddEmitter(Emitter::Clone(*emitter));
    SetTransform(prototype.m_position, prototype.m_rotation);
    m_basePosition = prototype.m_basePosition;
    m_baseRotation = prototype.m_baseRotation;
    m_scale = prototype.m_scale;
    enabled = prototype.enabled;
}

ParticleSystem::~ParticleSystem() {
    // The manager keeps plain pointers: a system that goes while listed
    // must not be drawn afterwards.
    if (m_autoRendering != 0) {
        if (ParticleMgr* manager = ParticleMgr::GetInstance()) manager->RemoveFromLayer(this, m_layer);
    }
}

void ParticleSystem::AddEmitter(const std::shared_ptr<Emitter>& emitter) {
    if (!emitter) return;
    emitter->system = this;
    m_emitters.push_back(emitter);
}

void ParticleSystem::RemoveAllEmitters() {
    m_emitters.clear();
}

void ParticleSystem::Update() {
    const kesto::Application* application = kesto::System::GetApplication();
    Update(application != nullptr ? application->GetFrameTime().millis : 0);
}

void ParticleSystem::Update(std::uint32_t frameMs) {
    if (enabled == 0 || m_finished != 0) return;
    // A missing application passes 0 and still advances 10 ms; a 200 ms hitch advances only 50 ms.
    const std::uint32_t ms = std::clamp<std::uint32_t>(frameMs, 10, 50);
    const float dt = static_cast<float>(ms) * 0.001f;
    // Starts true, so a system without emitters finishes on its first enabled update. One emitter
    // with a live particle or an unfinished shape turns it false for the frame.
    bool done = true;
    for (const std::shared_ptr<Emitter>& emitter : m_emitters) {
        if (emitter->IsShapeFinished() && emitter->IsEmpty()) continue;
        emitter->Update(dt, ms);
        done = done && emitter->IsShapeFinished() && emitter->IsEmpty();
    }
    m_finished = done ? 1 : 0;
}

void ParticleSystem::Render() {
    if (m_autoRendering != 0) return;
    ParticleMgr* manager = ParticleMgr::GetInstance();
    if (manager == nullptr) return;
    for (const std::shared_ptr<Emitter>& emitter : m_emitters) manager->RenderEmitter(*emitter);
}

void ParticleSystem::Restart() {
    m_finished = 0;
    for (const std::shared_ptr<Emitter>& emitter : m_emitters) {
        if (!emitter->shape) continue;
        emitter->shape->time = 0;
        emitter->shape->finished = 0;
    }
}

// Without `immediate` the live particles play out, and a later Update sets m_finished once the
// last is gone. With it the system is finished at once, without waiting for an Update.
void ParticleSystem::Stop(bool immediate) {
    for (const std::shared_ptr<Emitter>& emitter : m_emitters) {
        if (emitter->shape) emitter->shape->finished = 1;
        if (immediate) emitter->KillParticles();
    }
    if (immediate) m_finished = 1;
}

void ParticleSystem::RefreshTransforms(bool moveParticles) {
    for (const std::shared_ptr<Emitter>& emitter : m_emitters) {
        if (emitter->shape) emitter->shape->UpdateTransform(moveParticles);
        for (const std::shared_ptr<Influence>& influence : emitter->influences) influence->UpdateTransform();
    }
}

void ParticleSystem::SetPosition(const Vec3& position, bool moveParticles) {
    m_position = position;
    RefreshTransforms(moveParticles);
}

void ParticleSystem::SetRotation(const Quat& rotation) {
    m_rotation = rotation;
    RefreshTransforms(false);
}

void ParticleSystem::SetTransform(const Vec3& position, const Quat& rotation) {
    m_position = position;
    m_rotation = rotation;
    RefreshTransforms(false);
}

void ParticleSystem::SetBaseTransform(const Vec3& position, const Quat& rotation) {
    m_basePosition = position;
    m_baseRotation = rotation;
}

void ParticleSystem::SetAutoRendering(bool on) {
    if ((m_autoRendering != 0) == on) return;
    m_autoRendering = on ? 1 : 0;
    ParticleMgr* manager = ParticleMgr::GetInstance();
    if (manager == nullptr) return;
    if (on) {
        manager->AddToLayer(this, m_layer);
    } else {
        manager->RemoveFromLayer(this, m_layer);
    }
}

void ParticleSystem::SetAutoRenderingOnLayer(bool on, int layer) {
    if (layer < 0 || layer >= kLayerCount) return;
    // A listed system does not change layers here: turn it off first, then on with the new layer.
    // Turning off uses m_layer, whatever `layer` says.
    if ((m_autoRendering != 0) == on) return;
    m_autoRendering = on ? 1 : 0;
    ParticleMgr* manager = ParticleMgr::GetInstance();
    if (on) {
        m_layer = layer;
        if (manager != nullptr) manager->AddToLayer(this, layer);
    } else {
        if (manager != nullptr) manager->RemoveFromLayer(this, m_layer);
        m_layer = 0;
    }
}

}  // namespace ps
