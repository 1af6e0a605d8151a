#pragma once
// CFlyingIconOverGui: a reward icon jumping over a window: it hops out of a
// point, bounces (within the window's bounds when given) and waits to be
// tapped; after 8000 ms it expires, blinking for its last 2507 ms. It
// carries an amount of a reward type, an item template, or just a picture.
// Its manager collects it. Screen pixels and milliseconds; main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "game/core/graphics/PhysicsUtils.h"
#include "master_libs/Kesto/core/Rect.h"

class CTemplateEntity;

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class SpritePlayer;

class CFlyingIconOverGui {
public:
    using Collected = std::function<void(int amount, int type)>;
    static constexpr int kLifeMs = 8000;

    // Units of a type one icon's picture counts in: 70 coins, 10 rubies, 4
    // energy and experience, 20 mana, else 1.
    static int GetUnitsPerIcon(int type);

    // A reward icon of `amount` of `type` on `sprite` (the reward sprite);
    // `multiplier` scales the units of the picture.
    CFlyingIconOverGui(kesto::Pellis::ASprite* sprite, int amount, int type, kesto::core::Vector2f start,
                       Collected onCollected, int multiplier,
                       const std::optional<kesto::core::Rectf>& bounds);
    // An item icon (type 6) of the template.
    CFlyingIconOverGui(std::shared_ptr<const CTemplateEntity> item, kesto::core::Vector2f start);
    // A picture icon (type 7): the animation when 0 or more, else the frame.
    CFlyingIconOverGui(kesto::Pellis::ASprite* sprite, int animation, int frame, kesto::core::Vector2f start,
                       Collected onCollected, const std::optional<kesto::core::Rectf>& bounds);
    virtual ~CFlyingIconOverGui();

    virtual void Update(int elapsedMs);
    virtual void Draw();

    // The current frame's rectangle at the player's position, bounds included.
    bool Contains(float x, float y) const;
    std::uint32_t GetBlinkColor() const;

    int GetAmount() const { return m_amount; }
    int GetType() const { return m_type; }
    int GetLifetime() const { return m_lifetime; }
    bool IsExpired() const { return m_expired; }
    float GetDrawnX() const { return m_drawnX; }
    float GetDrawnY() const { return m_drawnY; }
    float GetScreenX() const { return m_screenX; }
    float GetScreenY() const { return m_screenY; }
    const CTemplateEntity* GetTemplate() const { return m_template.get(); }
    SpritePlayer& GetPlayer() const { return *m_player; }
    const Collected& GetCallback() const { return m_onCollected; }

private:
    void Launch(kesto::core::Vector2f start, const std::optional<kesto::core::Rectf>& bounds);

    SBasicPhysicsParams m_motion{};
    int m_amount = 0;
    int m_type = 0;
    int m_lifetime = kLifeMs;
    bool m_expired = false;
    float m_drawnX = 0.0f;
    float m_drawnY = 0.0f;
    std::shared_ptr<const CTemplateEntity> m_template;
    std::unique_ptr<SpritePlayer> m_player;
    float m_screenX = 0.0f;
    float m_screenY = 0.0f;
    Collected m_onCollected;
};

}  // namespace game
