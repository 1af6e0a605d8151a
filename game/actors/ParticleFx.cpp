/*
 * Plays one screen particle system as a map effect. Both constructors ask the particle manager for
 * the named template, hand the system to the manager's layer pass and start it. From then on Draw
 * only moves the system, because that pass does the drawing. Without a manager or a matching
 * template the effect holds no system; its methods accept that, and it counts as finished from the
 * start.
 */
#include "game/actors/ParticleFx.h"

#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"

namespace game {

CParticleFx::CParticleFx(CIsoRenderer* renderer, int column, int row, const std::string& templateName)
    : CFxObject(renderer, column, row, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false) {
    Start(templateName);
}

CParticleFx::CParticleFx(float x, float y, const std::string& templateName)
    : CFxObject(x, y, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false) {
    layerKind = 1;
    Start(templateName);
}

CParticleFx::~CParticleFx() = default;

void CParticleFx::Start(const std::string& templateName) {
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    if (manager == nullptr) return;
    m_system = manager->CreateParticleSystem(templateName);
    if (m_system == nullptr) return;
    m_system->SetAutoRendering(true);
    m_system->Play();
}

void CParticleFx::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer != 2 || m_system == nullptr) return;
    const kesto::core::Vector2f p = GetScreenPositionAt(originX + static_cast<float>(m_column),
                                                        originY + static_cast<float>(m_row), zoom);
    m_system->SetPosition(p.x, p.y);
}

bool CParticleFx::IsFinished() const {
    return m_system == nullptr || m_system->IsFinished();
}

void CParticleFx::ForceFinish() {
    if (m_system != nullptr) m_system->StopNow();
}

void CParticleFx::SetVisible(bool visible) {
    CFxObject::SetVisible(visible);
    // Showing the effect again does not bring the burst back: its particles are dropped here and
    // Play runs only in Start.
    if (!visible) ForceFinish();
}

}  // namespace game
