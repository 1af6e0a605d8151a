/*
 * Sorts screens into classes by aspect ratio and hands out one shared null host.
 */
#include "game/contracts/GameHost.h"

#include <algorithm>

namespace game {

std::int32_t ScreenTypeFor(float width, float height) {
    const float longSide = std::max(width, height);
    const float shortSide = std::min(width, height);
    // Keeps a zero or negative side out of the division below.
    if (shortSide <= 0.0f) return kScreenPhone;
    const float aspect = longSide / shortSide;
    // 1024 x 768 gives 1.33, a tablet; 640 x 960 gives 1.5, a phone.
    if (aspect < 1.4f) return kScreenTablet;
    if (aspect < 1.6f) return kScreenPhone;
    return kScreenWidePhone;
}

IGameHost& NullGameHost() {
    static NoGameHost host;
    return host;
}

}  // namespace game
