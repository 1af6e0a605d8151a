#pragma once
// CFlyingIconOverGuiManager: the reward icons jumping over one window. The
// window makes it (CGui::SetFlyingIcons), hands rewards to it and passes the
// presses no button took to TouchIcons; the window base updates and draws
// it. A reward splits into icons of three units-per-icon times the
// multiplier; the jump sound plays once a frame. Collecting an icon pays it
// (its callback, else the player's resources, plus its item), and starts a
// sparkle where it was and one to the map's counters. The window collects
// everything before it closes. Given a generator of its own, every random
// draw it makes (the icons' jumps, the trails) comes from that one. Main
// thread only.

#include <list>
#include <memory>
#include <optional>

#include "game/gui/FlyingIconOverGui.h"
#include "game/gui/Gui.h"

namespace kesto {
namespace core {
class RandomStream;
}
}  // namespace kesto

namespace game {

struct Session;

class CFlyingIconParticle;

class CFlyingIconOverGuiManager : public IGuiFlyingIcons {
public:
    static constexpr const char* kJumpSound = "sfx_rewards_jumping_icons.mpc";

    // Takes the reward sprite (the large one on large screens) from the cache.
    // It answers through `session`, which outlives it.
    CFlyingIconOverGuiManager(Session& session, CGui* owner);
    // Deletes the particles and the icons left (uncollected: collect first).
    ~CFlyingIconOverGuiManager() override;
    CFlyingIconOverGuiManager(const CFlyingIconOverGuiManager&) = delete;
    CFlyingIconOverGuiManager& operator=(const CFlyingIconOverGuiManager&) = delete;

    // Icons of 3 x units x multiplier each, the rest in one more; nothing
    // for an amount below 1.
    void AddIcons(int amount, int type, kesto::core::Vector2f start,
                  CFlyingIconOverGui::Collected onCollected, int multiplier,
                  const std::optional<kesto::core::Rectf>& bounds);
    void AddCollectibleIcon(kesto::core::Vector2f start, std::shared_ptr<const CTemplateEntity> item);
    void AddInventoryItemIcon(kesto::core::Vector2f start, std::shared_ptr<const CTemplateEntity> item);
    void AddSpriteIcon(kesto::core::Vector2f start, kesto::Pellis::ASprite* sprite, int animation, int frame,
                       CFlyingIconOverGui::Collected onCollected,
                       const std::optional<kesto::core::Rectf>& bounds);

    void Update(int elapsedMs) override;
    void Render() override;
    // Collects the first icon (oldest first) whose frame holds the point;
    // false when none does.
    bool TouchIcons(float x, float y);
    void CollectAll();
    // Null: the shared generator. The stream outlives the manager.
    void SetRandomStream(kesto::core::RandomStream* stream) { m_random = stream; }

    kesto::Pellis::ASprite* GetSprite() const { return m_sprite; }
    const std::list<std::unique_ptr<CFlyingIconOverGui>>& GetIcons() const { return m_icons; }
    const std::list<std::unique_ptr<CFlyingIconParticle>>& GetParticles() const { return m_particles; }

private:
    void Added();
    void Collect(std::list<std::unique_ptr<CFlyingIconOverGui>>::iterator it);

    std::list<std::unique_ptr<CFlyingIconOverGui>> m_icons;
    std::list<std::unique_ptr<CFlyingIconParticle>> m_particles;
    kesto::Pellis::ASprite* m_sprite = nullptr;
    kesto::core::RandomStream* m_random = nullptr;
    bool m_soundAllowed = true;
    Session& m_session;
    CGui* m_owner;
};

}  // namespace game
