/*
 * Turns a sprite frame's stored rectangles into whole-number hit rectangles, grows the bounds over
 * them and derives a centre weighted by area, from which distances are then measured.
 */
#include "game/core/graphics/FrameRectArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "master_libs/Kesto/Pellis/SpriteTables.h"

namespace game {

namespace {

// Half to even, as the current rounding mode (round to nearest) does.
int RoundEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

void FrameRectArea::BuildFromSpriteFrame(const kesto::Pellis::SpriteTables* sprite, int animation,
                                         int frame) {
    if (sprite == nullptr) return;
    const int count = sprite->GetFrameRectCount(frame);
    rects.clear();
    // At least one place is reserved for the bounds that may be pushed below, and a negative count
    // cannot turn into a huge size.
    rects.reserve(static_cast<std::size_t>(std::max(count, 1)));
    for (int i = 0; i < count; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        if (!sprite->GetFrameRectData(frame, i, x, y, width, height)) continue;
        // Tested on the stored size, before the flip and rounding could change the exact marker
        // width. Both sides must be small to drop a rectangle: 1 x 5 is kept.
        if (width == kMarkerWidth || (width <= 1.0f && height <= 1.0f)) continue;
        kesto::core::Rectf r(x, y, x + width, y + height);
        sprite->ApplyAFrameFlip(r, animation, 0);
        const kesto::core::Recti kept(RoundEven(r.min.x), RoundEven(r.min.y), RoundEven(r.max.x),
                                      RoundEven(r.max.y));
        bounds.AddInternalPoint(kept.min.x, kept.min.y);
        bounds.AddInternalPoint(kept.max.x, kept.max.y);
        rects.push_back(kept);
    }
    if (rects.empty()) rects.push_back(bounds);

    // Sums are 64-bit because area times coordinate soon outgrows an int. Areas 100 at middle x 5
    // and 300 at 15 give 5000 / 400, so the centre is 12: the integer division drops the half.
    std::int64_t total = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    for (const kesto::core::Recti& r : rects) {
        const std::int64_t area = static_cast<std::int64_t>(r.max.x - r.min.x) * (r.max.y - r.min.y);
        total += area;
        sumX += area * ((r.min.x + r.max.x) >> 1);
        sumY += area * ((r.min.y + r.max.y) >> 1);
    }
    if (total != 0) {
        centre.Set(static_cast<float>(sumX / total), static_cast<float>(sumY / total));
    } else {
        // Nothing has an area: the middle of the bounds stands in.
        centre.Set(static_cast<float>((bounds.min.x + bounds.max.x) >> 1),
                   static_cast<float>((bounds.min.y + bounds.max.y) >> 1));
    }
}

void FrameRectArea::SetFromRect(const kesto::core::Recti& rect) {
    bounds = rect;
    centre.Set(static_cast<float>((rect.min.x + rect.max.x) >> 1),
               static_cast<float>((rect.min.y + rect.max.y) >> 1));
}

// No root is taken, so compare the result only with squared distances.
float FrameRectArea::DistanceSquaredToCentre(const kesto::core::Vector2f& point) const {
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    return dx * dx + dy * dy;
}

}  // namespace game
