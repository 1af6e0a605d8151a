#pragma once
// CCollectFx: the amount a building just gave, rising from it: the reward's
// production icon on layer 3 and the number (with "+" when positive, and an
// optional suffix) on layer 4. It fades out and rises 100 pixels a second,
// and ends after 3000 ms.

#include <cstdint>
#include <string>

#include "game/actors/FxObject.h"

namespace game {

class IMapHost;

class CCollectFx : public CFxObject {
public:
    static constexpr int kLifeMs = 3000;
    static constexpr std::uint32_t kTextColour = 0xFFFFFFFFu;
    static constexpr std::uint32_t kSuffixColour = 0xFFFFF711u;

    // Tile-placed with the icon animation of the production icons, not looping.
    CCollectFx(int iconAnimation, int amount, CIsoRenderer* renderer, int column, int row, float offsetX,
               float offsetY, const std::string& suffix);
    // At tile (0, 0) without offset, then moved to the map point (x, y).
    CCollectFx(int iconAnimation, int amount, CIsoRenderer* renderer, float x, float y,
               const std::string& suffix);

    // Layer 3 the icon, layer 4 the text; the visible flag is not looked at.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void Update(int ms) override;
    bool IsFinished() const override { return m_elapsed > kLifeMs; }

    // "+12", "0", "-5", followed by the suffix.
    std::string GetText() const;
    std::uint32_t GetTextColour() const { return m_textColour; }
    float GetTextScale() const { return m_textScale; }
    float GetScreenWidth() const { return m_screenWidth; }
    // Where a text of `width` starting at `x` goes on a screen `screenWidth`
    // wide: pushed left to end at the edge, or at 0 when wider than the screen.
    static float ClampTextX(float x, float width, float screenWidth);
    // The text's size for the screen class: 2.0 large, 1.0 high resolution, 0.5.
    static float BaseTextScale(const IMapHost& host);

private:
    std::int32_t m_elapsed = 0;
    std::int32_t m_amount = 0;
    std::string m_suffix;
    std::uint32_t m_textColour = kTextColour;
    float m_textScale = 1.0f;
    float m_screenWidth = 0.0f;
};

}  // namespace game
