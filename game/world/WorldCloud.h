#pragma once
// CWorldCloud: one cloud drifting across the world map at a depth. Deep
// clouds (far band) move slowly behind the islands, shallow ones (near band)
// in front; each wraps back to where it started once it has crossed the map,
// and is drawn smaller and slower the deeper it is.

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class CWorldCloud {
public:
    // Below this speed (pixels per ms) an axis does not move.
    static constexpr float kMinSpeed = 0.0005f;
    static constexpr float kFarDepth = 100000.0f;

    // `sprite` is not owned; its frame `frame` is painted.
    CWorldCloud(kesto::Pellis::ASprite* sprite, int frame, float depth, const kesto::core::Vector2f& position,
                const kesto::core::Vector2f& velocity, const kesto::core::Vector2f& wrap);

    // Moves by velocity x ms, wrapping past the wrap position back by (start - wrap).
    void Update(int ms);
    // Paints the frame for the camera zoom and screen origin when it shows on
    // the screen; false when nothing was painted.
    bool Draw(float zoom, float originX, float originY, float screenWidth, float screenHeight) const;
    bool IsFar() const { return m_depth > kFarDepth; }

    float GetDepth() const { return m_depth; }
    int GetFrame() const { return m_frame; }
    const kesto::core::Vector2f& GetPosition() const { return m_position; }
    const kesto::core::Vector2f& GetVelocity() const { return m_velocity; }
    const kesto::core::Vector2f& GetStart() const { return m_start; }
    const kesto::core::Vector2f& GetWrap() const { return m_wrap; }
    kesto::Pellis::ASprite* GetSprite() const { return m_sprite; }
    // The screen scale for a zoom; 0 when the cloud is too near to draw.
    float GetScale(float zoom) const;

private:
    void WrapAxis(float& coordinate, float velocity, float start, float wrap) const;

    float m_depth;
    kesto::core::Vector2f m_position;
    kesto::core::Vector2f m_velocity;
    kesto::core::Vector2f m_start;
    kesto::core::Vector2f m_wrap;
    bool m_movesX;
    bool m_movesY;
    kesto::Pellis::ASprite* m_sprite;
    int m_frame;
    kesto::core::Rectf m_bounds;
};

}  // namespace game
