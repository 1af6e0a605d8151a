/*
 * Turns rewards into CRewardIcon objects, holds them in m_icons and carries them through to
 * payout. An Add call makes the icons, plays the jump sound and reports to tracking. Update then
 * collects the icons that have finished, moves the rest and ages the particles that collection put
 * into m_trail and m_panel. Icons leave the list before their reward is credited, because
 * crediting can add icons to that same list. The session reaches all this through a forwarding
 * object that looks the manager up on each call, so the manager can be replaced while the
 * reference is held.
 */
#include "game/rewards/FlyingIconManager.h"

#include <algorithm>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/gui/CollectionProgressGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundMgr.h"
#include "game/map/FlyingIconParticle.h"
#include "game/map/GameMap.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/rewards/RewardIcon.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

constexpr std::int16_t kTutorialStepAfterIcons = 6;

// Keeps no pointer between calls: a cached one would dangle once the manager is deleted. The last
// two arguments of AddIcons arrive in the manager as its tutorial and fromTreasure flags.
class FlyingIconsNow final : public IFlyingIconManager {
public:
    void AddIcons(int amount, int kind, const kesto::core::Vector2f& start, bool progressCounter,
                  bool tracking) override {
        Icons().AddIcons(amount, kind, start, progressCounter, tracking);
    }
    void AddItemIcon(const kesto::core::Vector2f& start, int itemTemplateId, int count, bool flag) override {
        Icons().AddItemIcon(start, itemTemplateId, count, flag);
    }
    void Update(int elapsedMs) override { Icons().Update(elapsedMs); }
    void Draw() override { Icons().Draw(); }
    void DrawOverlayParticles() override { Icons().DrawOverlayParticles(); }
    void ClearIcons() override { Icons().ClearIcons(); }
    void SetHidden(bool hidden) override { Icons().SetHidden(hidden); }
    void AddParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y) override {
        Icons().AddParticle(sprite, animation, x, y);
    }

private:
    static IFlyingIconManager& Icons() {
        CFlyingIconManager* icons = CFlyingIconManager::GetInstance();
        // The cast gives both arms of the conditional the interface type, so the result is a
        // reference to the manager itself.
        return icons != nullptr ? static_cast<IFlyingIconManager&>(*icons) : NullFlyingIcons();
    }
};

// Null without a map. CRewardIcon accepts that: it does not join a renderer, but the manager still
// updates and credits it.
CIsoRenderer* MapRenderer() {
    const CGameMap* map = CGameMap::GetInstance();
    return map != nullptr ? map->GetIsoRenderer() : nullptr;
}

}  // namespace

CFlyingIconManager::CFlyingIconManager(Session& session, ITrackingServices* tracking)
    : m_tracking(tracking), m_session(&session) {
    const char* name = m_session->mapHost.IsLargeScreen() ? kLargeIconSprite : kIconSprite;
    m_iconSprite = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(name));
    // This hold is given back by Drop in the destructor; both are skipped when the sprite did not
    // load.
    if (m_iconSprite != nullptr) m_iconSprite->Grab();
}

CFlyingIconManager::~CFlyingIconManager() {
    // Out of the list before they are credited: crediting may spawn icons.
    std::list<std::unique_ptr<CRewardIcon>> icons = std::move(m_icons);
    for (std::unique_ptr<CRewardIcon>& icon : icons) {
        icon->CreditRest();
        // Deleted right after its credit, which also takes the icon off the map renderer's list.
        icon.reset();
    }
    // The panel the icons opened is the stack's, which outlives the game:
    // it goes with the icons.
    if (GUIStack::HasInstance()) {
        auto* panel = dynamic_cast<CCollectionProgressGui*>(
            GUIStack::GetInstance()->FindGuiByLayout(CCollectionProgressGui::kLayout));
        // A panel with another owner is left alone. Ownership is switched before the delete so
        // that the stack, which deletes what it owns, has no claim left on the panel.
        if (panel != nullptr && panel->GetOwnership() == WindowOwnership::kStack) {
            panel->SetOwnership(WindowOwnership::kOwner);
            delete panel;
        }
    }
    // Particles of resource icons were made with m_iconSprite, so they go before the manager drops
    // its hold on it.
    m_trail.clear();
    m_panel.clear();
    m_sparkle.reset();
    if (m_iconSprite != nullptr) m_iconSprite->Drop();
}

// The result sets the size of a full icon in AddIcons and is the divisor that picks the picture in
// CRewardIcon, so it must stay above zero. Kind 2 has 4 units: a full icon holds 12, and 9 energy
// gives 9 / 4 = 2, the largest picture.
int CFlyingIconManager::GetUnitsPerIcon(int kind) {
    switch (kind) {
        case 0:
        case 1:
            return 70;
        case 2:
        case 5:
            return 4;
        case 4:
            return 20;
        default:
            return 1;
    }
}

// Appending to a std::list leaves iterators valid, which the loops in Update and ClearIcons need
// when crediting adds icons midway.
void CFlyingIconManager::Append(std::unique_ptr<CRewardIcon> icon) {
    m_icons.push_back(std::move(icon));
}

void CFlyingIconManager::PlayJumpSound() {
    if (!m_soundAllowed) return;
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(kJumpSound), kesto::stream::StreamManager::GetMainGroup());
    // Cleared until the next Update, so a burst of many icons sounds once. It is cleared even when
    // there is no sound manager.
    m_soundAllowed = false;
}

// The list order is the order of the event's fields. Treasure takes precedence over the place: a
// chest opened in a friend's town is reported as kFromTreasure. Without a map the location stays
// kInOwnTown.
void CFlyingIconManager::Track(int coins, int energy, int value3, int value4, bool fromTreasure,
                               int experience) const {
    if (m_tracking == nullptr) return;
    int location = kInOwnTown;
    if (fromTreasure) {
        location = kFromTreasure;
    } else if (const CGameMap* map = CGameMap::GetInstance(); map != nullptr && map->GetVisitMode() == 1) {
        location = kInFriendsTown;
    }
    m_tracking->SendEvent(kTrackingEvent,
                          {coins, energy, value3, value4, location, experience, GetTrackingLevelValue()});
}

// For templates the two middle values carry the item's tracking id and type, and the resource
// amounts are zero.
void CFlyingIconManager::TrackTemplate(const CTemplateEntity& entity, bool fromTreasure) const {
    Track(0, 0, entity.GetTrackingItemId(), entity.GetTrackingItemType(), fromTreasure, 0);
}

void CFlyingIconManager::AddIcons(int amount, int kind, const kesto::core::Vector2f& start, bool tutorial,
                                  bool fromTreasure) {
    const int total = amount;
    const int full = 3 * GetUnitsPerIcon(kind);
    // Kind 0 has 70 units, so a full icon holds 210: an amount of 500 becomes 210, 210 and 80. The
    // comparison is strict so that an exact multiple leaves a full last icon instead of an empty
    // one: 420 becomes 210 and 210.
    while (amount > full) {
        Append(std::make_unique<CRewardIcon>(*this, MapRenderer(), start, full, kind, false));
        amount -= full;
    }
    // The loop leaves at least 1, so this return is taken just for an amount that came in below 1,
    // before any sound or tracking.
    if (amount < 1) return;
    // There is one sparkle for the whole manager; a further tutorial burst replaces it. The icons
    // fetch it through GetSparkle each time and do not keep the pointer.
    if (tutorial) {
        m_sparkle = std::make_unique<CTutorialParticle>(m_session->screenParticleFactory);
        m_sparkle->SetActive(true);
    }
    Append(std::make_unique<CRewardIcon>(*this, MapRenderer(), start, amount, kind, tutorial));
    PlayJumpSound();
    // The burst's whole reward, not the last icon's share.
    Track(kind == 0 ? total : 0, kind == 2 ? total : 0, 0, 0, fromTreasure, kind == 5 ? total : 0);
}

void CFlyingIconManager::AddItemIcon(const kesto::core::Vector2f& start, int itemTemplateId, int count,
                                     bool fromTreasure) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    std::shared_ptr<const CTemplateEntity> entity =
        templates != nullptr ? templates->GetItemById(itemTemplateId) : nullptr;
    if (entity == nullptr) return;
    // The type tag picks the kind of icon. Each icon of the count is tracked as an event of its
    // own, unlike the single event of AddIcons.
    const std::uint32_t tag = entity->GetType();
    for (int i = 0; i < count; ++i) {
        if (tag == CCollectionItemTemplateEntity::kTag) {
            AddCollectibleIcon(start, entity, fromTreasure);
        } else if (tag == CInventoryItemsTemplateEntity::kTag ||
                   tag == CSpellInventoryItemTemplateEntity::kTag || tag == CPetFoodTemplateEntity::kTag) {
            AddInventoryItemIcon(start, entity, fromTreasure);
        } else {
            AddElementIcon(start, entity, fromTreasure, false);
        }
    }
}

// Looks the same as an inventory item while it bounces; CRewardIcon::OnCollect tells the two apart
// by the template's tag.
void CFlyingIconManager::AddCollectibleIcon(const kesto::core::Vector2f& start,
                                            std::shared_ptr<const CTemplateEntity> item, bool fromTreasure) {
    AddInventoryItemIcon(start, std::move(item), fromTreasure);
}

void CFlyingIconManager::AddInventoryItemIcon(const kesto::core::Vector2f& start,
                                              std::shared_ptr<const CTemplateEntity> item,
                                              bool fromTreasure) {
    if (item == nullptr) return;
    // Taken before the pointer is moved away. The icon in the list now shares the template, so the
    // reference is still good for the tracking call.
    const CTemplateEntity& entity = *item;
    Append(std::make_unique<CRewardIcon>(*this, MapRenderer(), start, kItem, std::move(item), false));
    PlayJumpSound();
    TrackTemplate(entity, fromTreasure);
}

void CFlyingIconManager::AddElementIcon(const kesto::core::Vector2f& start,
                                        std::shared_ptr<const CTemplateEntity> element, bool fromTreasure,
                                        bool sparkle) {
    if (element == nullptr) return;
    // Bound before the move for the same reason as in AddInventoryItemIcon.
    const CTemplateEntity& entity = *element;
    Append(std::make_unique<CRewardIcon>(*this, MapRenderer(), start, kElement, std::move(element), sparkle));
    PlayJumpSound();
    TrackTemplate(entity, fromTreasure);
}

bool CFlyingIconManager::HasOtherTutorialIcon(const CRewardIcon* icon) const {
    return std::any_of(m_icons.begin(), m_icons.end(),
                       [icon](const auto& other) { return other.get() != icon && other->IsTutorial(); });
}

// OnCollect shows the effects and hands over a template's item; CreditRest then pays what is left,
// such as a resource amount. A pointer that is not in the list is ignored, so collecting an icon
// twice does nothing the second time.
void CFlyingIconManager::CollectIcon(CRewardIcon* icon) {
    auto it =
        std::find_if(m_icons.begin(), m_icons.end(), [icon](const auto& held) { return held.get() == icon; });
    if (it == m_icons.end()) return;
    icon->OnCollect();
    // Out of the list before it is deleted: its crediting may spawn icons.
    std::unique_ptr<CRewardIcon> owned = std::move(*it);
    m_icons.erase(it);
    owned->CreditRest();
}

void CFlyingIconManager::Update(int elapsedMs) {
    m_soundAllowed = true;
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        CRewardIcon* icon = it->get();
        // Advanced first, because CollectIcon erases this icon's node and would leave the iterator
        // invalid.
        ++it;
        if (!icon->IsFinished()) continue;
        // Checked before CollectIcon, while the icon is still in the list, hence the search for
        // another one. The tutorial moves on when its last icon is done, not at each.
        if (icon->IsTutorial() && !HasOtherTutorialIcon(icon)) {
            m_sparkle.reset();
            if (CPlayer* player = CPlayer::GetInstance()) player->SetTutorialStep(kTutorialStepAfterIcons);
            m_session->mapHost.ShowTutorialForCurrentLevel();
        }
        CollectIcon(icon);
    }
    // Runs after the collecting pass, so an icon whose time ends here is collected in the next
    // Update.
    for (auto& icon : m_icons) icon->Update(elapsedMs);
    for (auto* list : {&m_trail, &m_panel}) {
        for (auto it = list->begin(); it != list->end();) {
            (*it)->Update(elapsedMs);
            it = (*it)->IsFinished() ? list->erase(it) : std::next(it);
        }
    }
}

// Draws no icons: those joined the map renderer themselves. Hiding stops the drawing of particles
// but not their updates.
void CFlyingIconManager::Draw() {
    if (m_hidden) return;
    for (auto& particle : m_trail) particle->Draw();
}

void CFlyingIconManager::DrawOverlayParticles() {
    if (m_hidden) return;
    for (auto& particle : m_panel) particle->Draw();
}

// Pays the icons without OnCollect, so there are no particles, labels or quest events. Tutorial
// icons stay, since the tutorial waits for them.
void CFlyingIconManager::ClearIcons() {
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        if ((*it)->IsTutorial()) {
            ++it;
            continue;
        }
        std::unique_ptr<CRewardIcon> owned = std::move(*it);
        it = m_icons.erase(it);
        owned->CreditRest();
    }
}

void CFlyingIconManager::AddTrailParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y) {
    m_trail.push_back(std::make_unique<CFlyingIconParticle>(sprite, animation, x, y));
}

// The target is passed by value: a panel that moves later is not followed.
void CFlyingIconManager::AddPanelParticle(kesto::Pellis::ASprite* sprite, int animation, float x, float y,
                                          float targetX, float targetY) {
    m_panel.push_back(std::make_unique<CFlyingIconParticle>(sprite, animation, x, y, targetX, targetY));
}

IFlyingIconManager& CurrentFlyingIcons() {
    // Built at the first call and kept until the program ends, so the reference can be stored.
    static FlyingIconsNow icons;
    return icons;
}

}  // namespace game
