/*
 * Works out how to scale and place one sprite frame so that it covers a whole screen, overflowing
 * on one axis when the proportions differ.
 */
#include "game/states/CoverPicture.h"

#include <algorithm>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

CoverPlacement PlaceToCover(kesto::Pellis::Sprite& picture, int frame, float screenWidth, float screenHeight,
                            bool wideScreen) {
    CoverPlacement placement;
    kesto::core::Rectf rect;
    picture.GetFrameRect(rect, frame, 0.0f, 0.0f, 0, 0.0f, 0.0f);
    const float width = rect.GetWidth();
    const float height = rect.max.y - rect.min.y;
    if (width <= 0.0f || height <= 0.0f) return placement;
    // The larger ratio wins, so neither axis leaves a gap. A 400x300 frame on 800x480 takes max(2,
    // 1.6) = 2; y becomes -120 on a wide screen, else -60.
    placement.scale = std::max(screenWidth / width, screenHeight / height);
    placement.x = (screenWidth - width * placement.scale) / 2.0f;
    placement.y = wideScreen ? screenHeight - height * placement.scale
                             : (screenHeight - height * placement.scale) / 2.0f;
    return placement;
}

}  // namespace game
