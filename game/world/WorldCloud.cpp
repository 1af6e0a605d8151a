/*
 * Advances a drifting picture by elapsed time and paints it in a perspective worked out from its
 * depth and the camera zoom. Update changes only the position, one axis at a time; Draw reads it,
 * projects it and skips the painting when nothing would show. That test relies on the frame bounds
 * taken once in the constructor.
 */
#include "game/world/WorldCloud.h"

#include <cmath>

#include "master_libs/Pellis/ASprite.h"

namespace game {

CWorldCloud::CWorldCloud(kesto::Pellis::ASprite* sprite, int frame, float depth,
                         const kesto::core::Vector2f& position, const kesto::core::Vector2f& velocity,
                         const kesto::core::Vector2f& wrap)
    : m_depth(depth),
      m_position(position),
      m_velocity(velocity),
      m_start(position),
      m_wrap(wrap),
      m_movesX(std::fabs(velocity.x) > kMinSpeed),
      m_movesY(std::fabs(velocity.y) > kMinSpeed),
      m_sprite(sprite),
      m_frame(frame) {
    if (sprite != nullptr && frame >= 0 && frame < sprite->GetFrameCount())
        m_bounds = sprite->GetFrameModuleBounds(frame);
}

// With start -200 and wrap 1000, a cloud moving right that reaches 1010 gets -1200 added and goes
// on from -190, keeping its 10 of overshoot. The loop folds back a step longer than the whole
// path.
void CWorldCloud::WrapAxis(float& coordinate, float velocity, float start, float wrap) const {
    const float back = start - wrap;
    // Only a step against the motion brings it back; any other would never end.
    if (velocity > 0.0f) {
        if (back >= 0.0f) return;
        while (coordinate >= wrap) coordinate += back;
    } else {
        if (back <= 0.0f) return;
        while (coordinate < wrap) coordinate += back;
    }
}

void CWorldCloud::Update(int ms) {
    if (!m_movesX && !m_movesY) return;
    m_position.x += m_velocity.x * static_cast<float>(ms);
    m_position.y += m_velocity.y * static_cast<float>(ms);
    if (m_movesX) WrapAxis(m_position.x, m_velocity.x, m_start.x, m_wrap.x);
    if (m_movesY) WrapAxis(m_position.y, m_velocity.y, m_start.y, m_wrap.y);
}

float CWorldCloud::GetScale(float zoom) const {
    const float b = 100000.0f / zoom + m_depth - 100000.0f;
    if (b <= 500.0f) return 0.0f;
    return m_depth >= kFarDepth ? 4.0f * 50000.0f / b : 200000.0f / b;
}

bool CWorldCloud::Draw(float zoom, float originX, float originY, float screenWidth,
                       float screenHeight) const {
    // Same b as in GetScale: at zoom 1 it equals the depth, and zooming out raises it. At depth
    // 100000 and zoom 1, m is 0.5 and k is 2, so a far cloud's position shifts at a quarter of its
    // picture scale.
    const float b = 100000.0f / zoom + m_depth - 100000.0f;
    if (b <= 500.0f || m_sprite == nullptr) return false;
    const bool far = m_depth >= kFarDepth;
    const float m = far ? 50000.0f / b : 200000.0f / b;
    const float k = far ? 4.0f * m : m;
    const float x = m * (m_position.x + originX / zoom);
    const float y = m * (m_position.y + originY / zoom);
    if (y + k * m_bounds.max.y <= 0.0f || y + k * m_bounds.min.y >= screenHeight ||
        x + k * m_bounds.max.x <= 0.0f || x + k * m_bounds.min.x >= screenWidth)
        return false;
    // The sprite is borrowed, so its scale goes back to 1 after painting.
    m_sprite->SetScale(k);
    m_sprite->PaintFrame(m_frame, x, y, 0);
    m_sprite->SetScale(1.0f);
    return true;
}

}  // namespace game
