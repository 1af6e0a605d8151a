#pragma once
// FrameRectArea: the hit area of a map object, built from the collision
// rectangles a sprite frame stores: a bounding rectangle, the rectangles and
// their area-weighted centre. The bounds only grow across builds (they start
// at the origin); only SetFromRect replaces them.

#include <vector>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class SpriteTables;
}
}  // namespace kesto

namespace game {

class FrameRectArea {
public:
    // Rectangles of this width are markers, never hit areas.
    static constexpr float kMarkerWidth = 123.0f;

    // Replaces the rectangles with the frame's stored ones, mirrored and moved
    // by the first animation frame of `animation` (none below 0) and rounded
    // half to even. Markers and rectangles of at most 1 x 1 are passed over;
    // without any, the bounds become the one rectangle. Null keeps everything.
    void BuildFromSpriteFrame(const kesto::Pellis::SpriteTables* sprite, int animation, int frame);
    // The bounds become `rect` and the centre its middle; the rectangles stay.
    void SetFromRect(const kesto::core::Recti& rect);
    float DistanceSquaredToCentre(const kesto::core::Vector2f& point) const;

    kesto::core::Recti bounds = kesto::core::Recti(0, 0, 0, 0);
    std::vector<kesto::core::Recti> rects;
    kesto::core::Vector2f centre = kesto::core::Vector2f(0.0f, 0.0f);
};

}  // namespace game
