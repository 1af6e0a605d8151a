#pragma once
// CRewardIcon: one reward icon on the town map. It hops out of its source,
// bounces to rest and waits to be tapped; untapped it is collected after
// 8000 ms (blinking for the last 2507 ms), unless it is a tutorial icon,
// which waits for the tap. Resource icons carry an amount of a resource
// kind; item icons carry an item template (inventory item, spell, pet food,
// collectible); element icons only show a map element. Whatever collection
// did not hand over is credited by the manager just before it deletes the
// icon (CreditRest), so no reward is lost. The icon manager owns the icons;
// main thread only.

#include <memory>
#include <utility>
#include <vector>

#include "game/core/graphics/PhysicsUtils.h"
#include "game/map/FlyingIcon.h"
#include "master_libs/Kesto/core/Rect.h"

class CTemplateEntity;

namespace game {

class CFlyingIconManager;

class CRewardIcon final : public CFlyingIcon {
public:
    static constexpr int kLifeMs = 8000;
    // From this life on the icon blinks, four times to its end.
    static constexpr int kBlinkFromMs = 2506;
    static constexpr int kDrawPriority = 4;

    // A resource icon carrying `amount` of `kind`.
    CRewardIcon(CFlyingIconManager& manager, CIsoRenderer* renderer, const kesto::core::Vector2f& start,
                int amount, int kind, bool tutorial);
    // An item (kind 6) or element (kind 7) icon of the template.
    CRewardIcon(CFlyingIconManager& manager, CIsoRenderer* renderer, const kesto::core::Vector2f& start,
                int kind, std::shared_ptr<const CTemplateEntity> itemTemplate, bool sparkle);
    // Leaves the draw list.
    ~CRewardIcon() override;

    std::pair<int, int> GetColumnAndRow() const override { return {0, 0}; }
    // Layer 2 only: the icon at its size at every zoom, blinking near its end.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    void CollectNow() override { MarkTapped(); }
    // A tutorial icon waits for the player's tap, so it must stay where the
    // player sees it: its hop bounces back off the edges of `area` (map
    // coordinates; Draw passes RoomClearOf the screen and the tutorial
    // advisor's window, less the icon's size) and it is
    // never outside it (a tap at the edge starts it on the edge). Other
    // icons hop freely and expire.
    void KeepWithin(const kesto::core::Rectf& area);
    // The moves (min: left and up, max: right and down, screen pixels) that
    // keep `picture` whole on `screen` and off each of `windows` (the
    // tutorial advisor's page and portrait, which would hide the icon the
    // tutorial waits for): each window cuts the room on one side, the side
    // the picture already lies on (the most room of those), else the side
    // leaving the most room (the icon is then moved out from under it). A
    // window leaving no room on any side is passed over. The room is empty
    // (min above max) when the picture is larger than the screen.
    static kesto::core::Rectf RoomClearOf(const kesto::core::Rectf& picture, const kesto::core::Rectf& screen,
                                          const std::vector<kesto::core::Rectf>& windows);

    void Update(int elapsedMs);
    // Hands the reward over with its trail, panel and label; the manager
    // then deletes the icon.
    void OnCollect();
    // Credits, through the purse command, what collection did not hand over:
    // a resource icon's amount, or an item icon's item when untapped. Once;
    // nothing without a player.
    void CreditRest();
    void MarkTapped() { m_finished = m_tapped = true; }
    // The trail animation for a resource icon's animation: 21 coins, 22
    // experience and mana, 24 the others.
    static int GetTrailAnim(int iconAnimation);

    int GetAmount() const { return m_amount; }
    int GetKind() const { return m_kind; }
    int GetLifeMs() const { return m_lifeMs; }
    bool IsFinished() const { return m_finished; }
    bool IsTapped() const { return m_tapped; }
    bool IsTutorial() const { return m_tutorial; }
    bool IsRewardGiven() const { return m_rewardGiven; }
    float GetScreenX() const { return m_screenX; }
    float GetScreenY() const { return m_screenY; }
    float GetIconScale() const { return m_iconScale; }
    const SBasicPhysicsParams& GetPhysics() const { return m_physics; }
    const CTemplateEntity* GetTemplate() const { return m_template.get(); }
    // The colour the icon is drawn with at its current life.
    std::uint32_t GetBlinkColor() const;
    int GetAnimation() const;

private:
    void Launch(const kesto::core::Vector2f& start);
    void JoinRenderer();
    // The template's own picture for the inventory, then a trail or panel flight.
    void SwitchToInventoryPicture(const std::string& sprite, const std::string& folder,
                                  const std::string& anim);
    void ShowLabel();

    CFlyingIconManager& m_manager;
    SBasicPhysicsParams m_physics{};
    int m_amount = 0;
    int m_kind = 0;
    int m_lifeMs = kLifeMs;
    bool m_finished = false;
    bool m_tapped = false;
    float m_screenX = 0.0f;
    float m_screenY = 0.0f;
    float m_iconScale = 1.0f;
    std::shared_ptr<const CTemplateEntity> m_template;
    bool m_tutorial = false;
    bool m_rewardGiven = false;
    bool m_restCredited = false;
    bool m_sparkle = false;
};

}  // namespace game
