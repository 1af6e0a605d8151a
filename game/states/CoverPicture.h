#pragma once
// Where a full-screen picture goes so that it covers the whole screen: scaled
// up uniformly, centred, and on wide screens with its bottom edge in view.

namespace kesto::Pellis {
class Sprite;
}

namespace game {

struct CoverPlacement {
    float scale = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

// The placement of `frame` of `picture`; the default placement (scale 1 at the
// origin) when the frame has no area.
CoverPlacement PlaceToCover(kesto::Pellis::Sprite& picture, int frame, float screenWidth, float screenHeight,
                            bool wideScreen);

}  // namespace game
