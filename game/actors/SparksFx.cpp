#include "game/actors/SparksFx.h"

#include <cmath>

#include "game/actors/ParticleManager2D.h"
#include "game/actors/ParticleSystem2D.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

CSparksFx::CSparksFx(CIsoRenderer* renderer, int column, int row)
    : CFxObject(renderer, column, row, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false) {
    layerKind = 0;
    if (ParticleManager2D* manager = ParticleManager2D::GetInstance()) {
        m_system = manager->CreateParticleSystem(kTemplate);
    }
    if (m_system != nullptr) {
        m_system->SetTransformFlag(false);
        m_system->Play();
    }
}

CSparksFx::~CSparksFx() = default;

void CSparksFx::Draw(float originX, float originY, float zoom, TDrawLayer /*layer*/) {
    const float t = static_cast<float>(m_elapsed);
    const float x = CurveX(t);
    const float y = CurveY(t);
    const float z = CurveZ(t);
    if (m_system == nullptr) return;
    kesto::core::Vector2f p = GetScreenPositionAt(originX, originY, zoom);
    p.x += zoom * x;
    p.y += zoom * y * 0.5f - zoom * z;
    m_system->SetPosition(p.x, p.y);
    m_system->Render();
}

namespace {

// The owner's tile from its saved column and row.
std::pair<int, int> OwnerTile(const CVisualMapObject& owner) {
    return owner.GetColumnAndRow();
}

}  // namespace

COrbitSparksFx::COrbitSparksFx(CIsoRenderer* renderer, const CVisualMapObject& owner, float speed)
    : CSparksFx(renderer, OwnerTile(owner).first, OwnerTile(owner).second) {
    kesto::core::Rectf r;
    owner.GetScreenRect(r, kesto::core::Vector2f(0.0f, 0.0f), 1.0f);
    m_radius = (r.max.x - r.min.x) * 0.7f;
    m_angularSpeed = speed * 0.001f;
    m_heightSpan = r.max.y - r.min.y;
    m_wraps = 0;
    // The effect stands on the owner's tile; the owner's sprite is drawn at
    // its map position, which the screen rectangle already includes. The
    // circle's centre goes to the middle of the sprite, its height starts at
    // the sprite's bottom above the effect's anchor.
    const kesto::core::Vector2f& own = GetPosition();
    m_centreOffset = (r.min.x + r.max.x) * 0.5f - own.x;
    const float base = owner.GetPosition().y - r.max.y;
    m_baseHeight = base > 0.0f ? base : 0.0f;
}

float COrbitSparksFx::CurveX(float t) {
    return m_centreOffset + m_radius * std::sin(m_angularSpeed * t);
}

float COrbitSparksFx::CurveY(float t) {
    return m_radius * std::cos(m_angularSpeed * t);
}

float COrbitSparksFx::CurveZ(float t) {
    const float v = m_heightSpan * (m_angularSpeed * t * 0.05f) +
                    (m_baseHeight - m_heightSpan * static_cast<float>(m_wraps));
    if (v > m_heightSpan) ++m_wraps;
    return v;
}

}  // namespace game
