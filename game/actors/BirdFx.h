#pragma once
// CBirdFx: a bird crossing the town, tinted at random, with its shadow on the
// ground below it. It fades in over its first 2000 ms and ends once it has
// left the map's bounds. Variant 3 flies to the left, mirrored.

#include <cstdint>
#include <memory>

#include "game/actors/FxObject.h"

namespace game {

class CBirdFx : public CFxObject {
public:
    static constexpr int kFlyRight = 0;
    static constexpr int kFlyLeft = 3;
    static constexpr int kFadeMs = 2000;
    static constexpr const char* kSprite = "iso_map/bird.bsprite";
    static constexpr std::uint32_t kTints[10] = {0xFFFFFFFFu, 0xFFFFFF88u, 0xFFFBCCE7u, 0xFFBCD4E6u,
                                                 0xFFF4BBFFu, 0xFFFF6961u, 0xFFE9967Au, 0xFFA8E4A0u,
                                                 0xFF93CCEAu, 0xFFF0EAD6u};

    // Tile-placed; the offset's y is the bird's height above its tile.
    CBirdFx(CIsoRenderer* renderer, int column, int row, float offsetX, float offsetY, int variant);
    ~CBirdFx() override;

    // The shadow on layer 1 (whether visible or not), then the bird.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int ms) override;
    // Above the map (y < -2000) or past its side in the flying direction.
    bool IsFinished() const override;

    float GetSpeedX() const { return m_speedX; }
    float GetSpeedY() const { return m_speedY; }
    int GetVariant() const { return m_variant; }
    SpritePlayer* GetShadow() const { return m_shadow.get(); }

private:
    std::unique_ptr<SpritePlayer> m_shadow;
    float m_speedX = 0.0f;
    float m_speedY = 0.0f;
    std::int32_t m_fadeTime = 0;
    std::int32_t m_variant = 0;
};

}  // namespace game
