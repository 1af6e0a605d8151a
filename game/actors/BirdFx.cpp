/*
 * Moves a bird sprite in a straight upward slant over the map, together with a dark copy of it as
 * its shadow. The constructor picks tint, animation and speeds; Update then moves both and raises
 * their alpha, Draw places the shadow from the bird's position, and IsFinished tests that position
 * against the map's size. The shadow exists only if the sprite was loaded, so each use of it is
 * guarded.
 */
#include "game/actors/BirdFx.h"

#include <algorithm>
#include <cmath>

#include "datarecords/entities/GameRandom.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"

namespace game {

namespace {

std::uint32_t WithAlpha(std::uint32_t colour, int alpha) {
    return (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha & 0xFF) << 24);
}

}  // namespace

CBirdFx::CBirdFx(CIsoRenderer* renderer, int column, int row, float offsetX, float offsetY, int variant)
    : CFxObject(renderer, column, row, offsetX, offsetY, kSprite, RandomRange(0, 3), true),
      m_variant(variant) {
    SpritePlayer* bird = GetSprite();
    const std::uint32_t tint = kTints[RandomRange(0, 10)];
    if (bird != nullptr) {
        bird->color = tint;
        // The shadow shares the bird's sprite and animation, so that both show the same
        // silhouette.
        m_shadow = std::make_unique<SpritePlayer>(bird->GetSprite(), 0.0f, 0.0f);
        m_shadow->color = 0x00000000u;
        m_shadow->SetAnim(bird->GetAnim(), true);
    }
    drawPriority = 3;
    m_speedX = static_cast<float>(40 + RandomRange(0, 40));
    m_speedY = -static_cast<float>(20 + RandomRange(0, 20));
    if (variant == kFlyLeft) {
        m_speedX = -m_speedX;
        scale.x = -1.0f;
    }
}

CBirdFx::~CBirdFx() = default;

void CBirdFx::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer == 1 && m_shadow != nullptr) {
        const kesto::core::Vector2f& p = GetPosition();
        // The anchor's height moves the shadow sideways by a quarter instead of lifting it: an
        // anchor.y of -200 puts it 50 map units to the right. Adding 0.5 before floor rounds to
        // whole pixels.
        m_shadow->x = std::floor(originX + zoom * (p.x - 0.25f * anchor.y) + 0.5f);
        m_shadow->y = std::floor(originY + zoom * p.y + 0.5f);
        m_shadow->SetScale2D(zoom * scale.x, zoom * scale.y);
        IIsoDrawBackend& backend =
            GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
        backend.DrawSprite(*m_shadow);
    }
    CFxObject::Draw(originX, originY, zoom, layer);
}

void CBirdFx::Update(int ms) {
    CFxObject::Update(ms);
    const kesto::core::Vector2f p = GetPosition();
    // Moved without re-sorting the draw list: birds sort by their own group.
    SetPositionUnsorted(p.x + static_cast<float>(ms) * m_speedX * 0.001f,
                        p.y + static_cast<float>(ms) * m_speedY * 0.001f);
    if (m_shadow != nullptr) m_shadow->Update(ms);
    if (m_fadeTime < kFadeMs) {
        m_fadeTime = std::min(m_fadeTime + ms, kFadeMs);
        // The divisors set the final opacity: at 2000 ms the shadow reaches 2000 * 255 / 16000 =
        // 31, the bird 255.
        if (m_shadow != nullptr) m_shadow->color = WithAlpha(m_shadow->color, m_fadeTime * 255 / 16000);
        if (SpritePlayer* bird = GetSprite()) bird->color = WithAlpha(bird->color, m_fadeTime * 255 / 2000);
    }
}

bool CBirdFx::IsFinished() const {
    const kesto::core::Vector2f& p = GetPosition();
    if (p.y < -2000.0f) return true;
    const CIsoRenderer* renderer = GetRenderer();
    if (renderer == nullptr) return false;
    // For tiles 128 wide on a 40 by 40 grid the bound is 128 * 80 / 4 = 2560, so a bird flying
    // right ends beyond x = 4560.
    const int bound = renderer->GetTileWidth() * (renderer->GetGridWidth() + renderer->GetGridHeight()) / 4;
    if (m_variant == kFlyLeft) return p.x < static_cast<float>(-bound - 2000);
    if (m_variant == kFlyRight) return p.x > static_cast<float>(bound + 2000);
    return false;
}

}  // namespace game
