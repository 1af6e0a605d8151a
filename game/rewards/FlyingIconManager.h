#pragma once
// CFlyingIconManager: every reward earned on the town map becomes icons that
// hop out of their source and wait to be collected (CRewardIcon). The
// manager splits a reward into icons of at most three units-per-icon each,
// plays the jump sound once a frame, reports each burst to tracking, moves
// and collects the icons, and flies the collected icons' copies to the
// counters (trail particles, drawn with the map) or to the collection panel
// (panel particles, drawn over the windows). One instance: the game's
// session answers the map's icons with it while it exists. Main thread only.

#include <list>
#include <memory>

#include "game/contracts/FlyingIcons.h"
#include "master_libs/Kesto/core/Singleton.h"

class CCollectionItemTemplateEntity;
class CTemplateEntity;

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class CFlyingIconParticle;
class CRewardIcon;
class CTutorialParticle;
class ITrackingServices;
struct Session;

class CFlyingIconManager : public Singleton<CFlyingIconManager>, public IFlyingIconManager {
public:
    static constexpr int kTrackingEvent = 13056;
    static constexpr int kFromTreasure = 16879;
    static constexpr int kInFriendsTown = 16880;
    static constexpr int kInOwnTown = 16881;
    static constexpr const char* kJumpSound = "sfx_rewards_jumping_icons.mpc";
    static constexpr const char* kIconSprite = "ui/jumping_icons.bsprite";
    static constexpr const char* kLargeIconSprite = "ui/jumping_icons_2048.bsprite";

    // Loads the icon sprite (the large one on large screens); it answers
    // through `session` (which outlives it, or is replaced by UseSession);
    // `tracking` (not owned) may be null.
    explicit CFlyingIconManager(Session& session, ITrackingServices* tracking = nullptr);
    // Credits the icons, then deletes them and the particles.
    ~CFlyingIconManager() override;
    CFlyingIconManager(const CFlyingIconManager&) = delete;
    CFlyingIconManager& operator=(const CFlyingIconManager&) = delete;

    // Units of a kind one icon's picture counts in: 70 coins and rubies, 4
    // energy and experience, 20 mana, else 1.
    static int GetUnitsPerIcon(int kind);

    // IFlyingIconManager. Icons of at most 3 x units each, the rest in the
    // last; nothing for an amount below 1. `tutorial` makes the last one a
    // tutorial icon with the sparkle; `fromTreasure` only picks the
    // tracking location.
    void AddIcons(int amount, int kind, const kesto::core::Vector2f& start, bool tutorial,
                  bool fromTreasure) override;
    // `count` icons of the template (collectible, inventory item, spell, pet
    // food; any other template shows as an element icon); none for an
    // unknown template id.
    void AddItemIcon(const kesto::core::Vector2f& start, int itemTemplateId, int count,
                     bool fromTreasure) override;
    void Update(int elapsedMs) override;
    void Draw() override;
    void DrawOverlayParticles() override;
    void ClearIcons() override;
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    void AddParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y) override {
        AddTrailParticle(sprite, animation, x, y);
    }

    void AddCollectibleIcon(const kesto::core::Vector2f& start, std::shared_ptr<const CTemplateEntity> item,
                            bool fromTreasure);
    void AddInventoryItemIcon(const kesto::core::Vector2f& start, std::shared_ptr<const CTemplateEntity> item,
                              bool fromTreasure);
    void AddElementIcon(const kesto::core::Vector2f& start, std::shared_ptr<const CTemplateEntity> element,
                        bool fromTreasure, bool sparkle);
    void AddTrailParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y);
    void AddPanelParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y, float targetX,
                          float targetY);
    // Collection, removal and deletion of one icon of the list.
    void CollectIcon(CRewardIcon* icon);

    void SetTracking(ITrackingServices* tracking) { m_tracking = tracking; }
    // The contracts the icons call (the quests): the session the game gave
    // (it outlives the manager).
    Session& GetSession() const { return *m_session; }
    void UseSession(Session& session) { m_session = &session; }
    kesto::Pellis::ASprite* GetIconSprite() const { return m_iconSprite; }
    CTutorialParticle* GetSparkle() const { return m_sparkle.get(); }
    bool IsHidden() const { return m_hidden; }
    const std::list<std::unique_ptr<CRewardIcon>>& GetIcons() const { return m_icons; }
    const std::list<std::unique_ptr<CFlyingIconParticle>>& GetTrailParticles() const { return m_trail; }
    const std::list<std::unique_ptr<CFlyingIconParticle>>& GetPanelParticles() const { return m_panel; }

private:
    void Append(std::unique_ptr<CRewardIcon> icon);
    void PlayJumpSound();
    void Track(int coins, int energy, int value3, int value4, bool fromTreasure, int experience) const;
    void TrackTemplate(const CTemplateEntity& entity, bool fromTreasure) const;
    bool HasOtherTutorialIcon(const CRewardIcon* icon) const;

    std::list<std::unique_ptr<CRewardIcon>> m_icons;
    std::list<std::unique_ptr<CFlyingIconParticle>> m_trail;
    std::list<std::unique_ptr<CFlyingIconParticle>> m_panel;
    kesto::Pellis::ASprite* m_iconSprite = nullptr;
    bool m_soundAllowed = true;
    std::unique_ptr<CTutorialParticle> m_sparkle;
    bool m_hidden = false;
    ITrackingServices* m_tracking = nullptr;
    Session* m_session;
};

// The reward icons the game's session answers with: one object for the whole
// run that forwards to the manager while it exists and answers as the null
// form while it does not (a data reload makes the manager anew).
IFlyingIconManager& CurrentFlyingIcons();

}  // namespace game
