/*
 * Wraps one pooled particle system and turns a pixel position and a zoom into its place in the
 * world. Nearly every access to the system first checks Owns, which compares the generation stored
 * at creation with the system's present one; after a mismatch the wrapper does nothing and reports
 * finished. Position and zoom changes mark the transform dirty. It is applied at once for
 * auto-rendered systems, otherwise in Render.
 */
#include "game/actors/ParticleSystem2D.h"

#include <cmath>

#include "game/actors/ParticleManager2D.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/ParticleTemplate.h"

namespace game {

ParticleSystem2D::ParticleSystem2D(std::shared_ptr<ps::ParticleSystem> system, ps::ParticleTemplate* source)
    : m_system(std::move(system)), m_template(source) {
    if (m_system != nullptr) m_generation = m_system->generation;
}

ParticleSystem2D::~ParticleSystem2D() {
    // Releasing a system whose generation has moved on would take it away from its new holder.
    if (Owns() && m_template != nullptr) m_template->ReleaseInstance(m_system);
    m_system.reset();
}

bool ParticleSystem2D::Owns() const {
    return m_system != nullptr && m_system->generation == m_generation;
}

ps::ParticleSystem* ParticleSystem2D::GetSystem() const {
    return Owns() ? m_system.get() : nullptr;
}

void ParticleSystem2D::Play() {
    if (!Owns()) return;
    // A system that finished before its first Play went back to the pool.
    if (m_template != nullptr) m_template->Reclaim(m_system);
    m_system->Restart();
    m_system->enabled = 1;
}

void ParticleSystem2D::Pause() {
    if (Owns()) m_system->enabled = 0;
}

void ParticleSystem2D::StopNow() {
    if (!Owns()) return;
    m_system->enabled = 0;
    m_system->Stop(true);
}

bool ParticleSystem2D::IsFinished() const {
    return !Owns() || m_system->IsFinished();
}

void ParticleSystem2D::SetPosition(float x, float y) {
    // Measured from the last accepted position, not the last request, so slow movement is not
    // lost: two steps of 0.0003 add up to 0.0006 and pass the limit.
    if (std::fabs(m_x - x) <= kDeadBand && std::fabs(m_y - y) <= kDeadBand) return;
    m_x = x;
    m_y = y;
    m_dirty = true;
    // The manager's layer pass draws the system directly and never calls Render here, so nothing
    // later would apply the pending transform.
    if (m_autoRender) ApplyTransform();
}

void ParticleSystem2D::SetZoom(float zoom) {
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    m_dirty = true;
    if (m_autoRender) ApplyTransform();
}

void ParticleSystem2D::SetAutoRendering(bool on) {
    m_autoRender = on;
    if (Owns()) m_system->SetAutoRendering(on);
}

void ParticleSystem2D::ApplyTransform() {
    const ParticleManager2D* manager = ParticleManager2D::GetInstance();
    if (!Owns() || manager == nullptr) return;
    float cx = 0.0f;
    float cy = 0.0f;
    manager->GetCameraPosition(cx, cy);
    const float d = manager->GetCameraDistance();
    const float z = m_zoom;
    // Zoom moves the system towards the camera and shrinks its offset from the view's centre by
    // the same factor, so it grows but stays on its pixel. With the camera at x 20, distance 40
    // and zoom 2, pixel x 800 is unit 40: x becomes 20 + 20 / 2 = 30 and z becomes 40 - 20 = 20.
    // The zoom must not be 0.
    const ps::Vec3 position(cx + (m_x / kPixelsPerUnit - cx) / z, cy + (-m_y / kPixelsPerUnit - cy) / z,
                            d - d / z);
    m_system->SetPosition(position, m_transformFlag);
    m_dirty = false;
}

void ParticleSystem2D::Render() {
    if (!Owns()) return;
    if (m_dirty) ApplyTransform();
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    if (manager != nullptr) manager->BeginRender();
    m_system->Render();
    if (manager != nullptr) manager->EndRender();
}

}  // namespace game
