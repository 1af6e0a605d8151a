/*
 * Runs one reward icon from its launch to its payout. The constructors choose the picture, start
 * the bounce and join the map renderer; Update moves the icon and counts its life down, and Draw
 * records the screen position from which OnCollect later starts a particle. An icon without a
 * template carries an amount that CreditRest pays, while one with a template hands over its item
 * in OnCollect, and m_rewardGiven then keeps CreditRest from giving it again. The manager calls
 * OnCollect before CreditRest; an icon that is cleared away gets CreditRest alone. Tutorial icons
 * do not run out of time, and Draw keeps them on the screen and off the advisor's window.
 */
#include "game/rewards/RewardIcon.h"

#include <algorithm>
#include <vector>

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/CollectionProgressGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/TutorialParticle.h"
#include "game/gui/TutorialPopupGui.h"
#include "game/map/FlyingIconParticle.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/player/Player.h"
#include "game/rewards/FlyingIconManager.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Pellis/ASprite.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

constexpr int kQuestItemCollected = 2;
constexpr int kQuestPetFoodCollected = 35;

// Spells count as inventory items throughout. OnCollect casts whatever passes this test to
// CInventoryItemsTemplateEntity, so a tag added here must belong to a class for which that cast is
// valid.
bool IsInventoryTag(std::uint32_t tag) {
    return tag == CInventoryItemsTemplateEntity::kTag || tag == CSpellInventoryItemTemplateEntity::kTag;
}

// Frame of the picture beside the collect label; kind 0 and the kinds not listed share frame 20.
int LabelFrame(int kind) {
    switch (kind) {
        case 1:
            return 23;
        case 2:
            return 19;
        case 4:
            return 21;
        case 5:
            return 22;
        case 6:
            return 59;
        case 7:
            return 63;
        default:
            return 20;
    }
}

// First of three consecutive animations, from the smallest pile to the largest: kind 1 uses 26 to
// 28. Zero is a real animation, so -1 stands for a kind with no pictures here.
int BaseAnimation(int kind) {
    switch (kind) {
        case 0:
            return 0;
        case 1:
            return 26;
        case 2:
            return 9;
        case 4:
            return 6;
        case 5:
            return 3;
        default:
            return -1;
    }
}

// The screen rectangles of the tutorial advisor's window: its portrait, and
// its page while that shows (a faded page leaves the portrait).
std::vector<kesto::core::Rectf> AdvisorWindow() {
    std::vector<kesto::core::Rectf> rects;
    GUIStack* stack = GUIStack::GetInstance();
    auto* advisor = stack != nullptr
                        ? dynamic_cast<CTutorialPopupGui*>(stack->FindGuiByLayout(CTutorialPopupGui::kLayout))
                        : nullptr;
    // An empty list puts no limit on the icon beyond the screen's edges.
    if (advisor == nullptr || advisor->GetLayout() == nullptr) return rects;
    for (int zone : {CTutorialPopupGui::kAdvisorZone, CTutorialPopupGui::kPageZone}) {
        float r[4];
        if (zone == CTutorialPopupGui::kPageZone && advisor->GetPageAlpha() <= 0) continue;
        // The layout gives x, y, width and height, which become two corners: 10, 20, 100, 50 turns
        // into (10, 20) to (110, 70). Zones without a size are left out.
        if (advisor->GetLayout()->GetElementRect(zone, r) && r[2] > 0.0f && r[3] > 0.0f)
            rects.emplace_back(r[0], r[1], r[0] + r[2], r[1] + r[3]);
    }
    return rects;
}

}  // namespace

CRewardIcon::CRewardIcon(CFlyingIconManager& manager, CIsoRenderer* renderer,
                         const kesto::core::Vector2f& start, int amount, int kind, bool tutorial)
    : CFlyingIcon(renderer), m_manager(manager), m_amount(amount), m_kind(kind), m_tutorial(tutorial) {
    Launch(start);
    auto player = std::make_unique<SpritePlayer>(manager.GetIconSprite(), 0.0f, 0.0f);
    const int base = BaseAnimation(kind);
    const int units = CFlyingIconManager::GetUnitsPerIcon(kind);
    // Whole division picks the picture: 9 of kind 2 gives 9 / 4 = 2 and animation 9 + 2 = 11. A
    // full icon of 12 gives 3, which the clamp brings back to 2 so as not to run into another
    // kind's pictures.
    player->SetAnim(base < 0 ? 0 : base + std::clamp(amount / units, 0, 2), true);
    SetSprite(std::move(player));
    // Comes last, so the renderer receives an icon that already has its sprite, position and draw
    // priority.
    JoinRenderer();
}

CRewardIcon::CRewardIcon(CFlyingIconManager& manager, CIsoRenderer* renderer,
                         const kesto::core::Vector2f& start, int kind,
                         std::shared_ptr<const CTemplateEntity> itemTemplate, bool sparkle)
    : CFlyingIcon(renderer),
      m_manager(manager),
      m_kind(kind),
      m_template(std::move(itemTemplate)),
      m_sparkle(sparkle) {
    Launch(start);
    std::string file;
    std::string folder;
    int animation = 0;
    if (m_template != nullptr) {
        file = ToBinarySpritePath(m_template->GetSprite());
        folder = m_template->GetSpriteFolder();
        animation = ParseEntityIdString(*m_template);
    }
    auto player = std::make_unique<SpritePlayer>(kesto::String(folder.c_str()), kesto::String(file.c_str()),
                                                 0.0f, 0.0f);
    player->SetAnim(animation, true);
    SetSprite(std::move(player));
    // Draw divides by this, so 0.5 doubles the picture on large screens. Resource icons do not
    // need it, as the manager loads a larger sprite for them there.
    m_iconScale = m_manager.GetSession().mapHost.IsLargeScreen() ? 0.5f : 1.0f;
    JoinRenderer();
}

// Physics and map position start from the same point; from then on Update derives the position
// from the physics.
void CRewardIcon::Launch(const kesto::core::Vector2f& start) {
    drawPriority = kDrawPriority;
    LaunchRewardIcon(m_physics, start.x, start.y);
    SetPosition(start.x, start.y);
}

// The renderer gets a bare pointer, which the destructor has to take back.
void CRewardIcon::JoinRenderer() {
    if (GetRenderer() != nullptr) GetRenderer()->AddObject(this);
}

// Pays once, however often it is called. The flag is set before anything is applied, so a call
// that comes back here during the payment finds it set.
void CRewardIcon::CreditRest() {
    if (m_restCredited) return;
    m_restCredited = true;
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
    // Resource icons pay their amount here. A template icon that went through OnCollect also takes
    // this branch, so its item is not given a second time; one cleared without collection goes on
    // below and receives the item now.
    if (m_template == nullptr || m_rewardGiven) {
        PurseChange change;
        if (m_amount != 0 && ResourceChange(PurseReason::kCollect, m_kind, m_amount, change))
            player->Apply(change);
        return;
    }
    const std::uint32_t tag = m_template->GetType();
    PurseEntry entry = PurseEntry::kInventoryItem;
    if (tag == CPetFoodTemplateEntity::kTag) {
        entry = PurseEntry::kPetFood;
    } else if (tag == CCollectionItemTemplateEntity::kTag) {
        entry = PurseEntry::kCollectionItem;
    } else if (!IsInventoryTag(tag)) {
        // Other templates, such as those of element icons, put nothing in the purse.
        return;
    }
    player->Apply({.reason = PurseReason::kCollect, .entry = entry, .amount = 1, .id = m_template->GetId()});
}

CRewardIcon::~CRewardIcon() {
    // The map may have gone before a tutorial icon did: only its own
    // renderer's list is left.
    CGameMap* map = CGameMap::GetInstance();
    // The stored renderer is compared by address before it is used, so an icon left over from an
    // earlier map does not call into a renderer that may be gone.
    if (GetRenderer() != nullptr && map != nullptr && map->GetIsoRenderer() == GetRenderer())
        GetRenderer()->RemoveObject(this);
}

int CRewardIcon::GetAnimation() const {
    return GetSprite() != nullptr ? GetSprite()->GetAnim() : -1;
}

// The ranges follow BaseAnimation: 0 to 2 is kind 0, 3 to 8 covers kinds 5 and 4, and the rest,
// among them 9 to 11 and 26 to 28, get 24. So does the -1 of an icon without a sprite.
int CRewardIcon::GetTrailAnim(int iconAnimation) {
    if (iconAnimation >= 0 && iconAnimation <= 2) return 21;
    if (iconAnimation >= 3 && iconAnimation <= 8) return 22;
    return 24;
}

// A tutorial icon's life does not count down, so it keeps plain white instead of a blink that
// depends on the time left.
std::uint32_t CRewardIcon::GetBlinkColor() const {
    return m_tutorial ? 0xFFFFFFFFu : RewardIconBlinkColor(m_lifeMs);
}

void CRewardIcon::Update(int elapsedMs) {
    if (m_tutorial) {
        if (CTutorialParticle* sparkle = m_manager.GetSparkle()) sparkle->Update(elapsedMs);
    } else {
        m_lifeMs -= elapsedMs;
        if (m_lifeMs <= 0) {
            // Just marks the icon: the manager owns it and collects it at its next Update.
            m_finished = true;
            return;
        }
    }
    if (GetSprite() != nullptr) GetSprite()->Update(elapsedMs);
    PhysicsUtils::BounceUpdate(m_physics, static_cast<float>(elapsedMs));
    // The height z is taken off y because y grows downwards on the screen: y 100 with a height of
    // 30 is shown at 70.
    SetPosition(m_physics.position.x, m_physics.position.y - m_physics.position.z);
}

void CRewardIcon::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer != 2) return;
    // Dividing by the zoom cancels the map's scaling, so the icon keeps its size on the screen: at
    // zoom 2 the scale is 0.5.
    float s = 1.0f / (m_iconScale * zoom);
    if (GetRenderer() != nullptr && GetRenderer()->GetScreenWidth() < 500.0f) s *= 0.5f;
    scale = kesto::core::Vector2f(s, s);
    // Kept for OnCollect, whose particles start where the icon was last drawn.
    m_screenX = originX + zoom * GetPosition().x;
    m_screenY = originY + zoom * GetPosition().y;
    if (GetSprite() != nullptr) GetSprite()->color = GetBlinkColor();
    CVisualMapObject::Draw(originX, originY, zoom, layer);
    CTutorialParticle* sparkle = m_manager.GetSparkle();
    // After the icon's own drawing, so the sparkle lies over it. It takes a centre and half sizes.
    if (m_tutorial && sparkle != nullptr && GetSprite() != nullptr) {
        kesto::core::Rectf r;
        GetSprite()->GetRect(r);
        const float w = r.max.x - r.min.x;
        const float h = r.max.y - r.min.y;
        sparkle->Render(m_screenX + w / 2.0f, m_screenY + h / 2.0f, w / 2.0f, h / 2.0f);
    }
    if (m_tutorial && GetRenderer() != nullptr && GetSprite() != nullptr && zoom > 0.0f) {
        // How far the picture may move each way and stay whole on the screen,
        // off the advisor's window, in map units from where the icon is now.
        kesto::core::Rectf r;
        GetSprite()->GetScreenRect(r);
        const kesto::core::Rectf screen(0.0f, 0.0f, GetRenderer()->GetScreenWidth(),
                                        GetRenderer()->GetScreenHeight());
        const kesto::core::Rectf room = RoomClearOf(r, screen, AdvisorWindow());
        const kesto::core::Vector3f& at = m_physics.position;
        // The room is in screen pixels relative to the icon, so it is divided by the zoom and
        // added to the map position: at x 50, with a left limit of -80 and zoom 2, the icon may go
        // down to x 10. If the picture does not fit on the screen, the earlier bounds stay;
        // KeepWithin needs a minimum that is not above the maximum.
        if (room.min.x <= room.max.x && room.min.y <= room.max.y)
            KeepWithin(kesto::core::Rectf(at.x + room.min.x / zoom, at.y + room.min.y / zoom,
                                          at.x + room.max.x / zoom, at.y + room.max.y / zoom));
    }
}

// The result is a range of offsets, not a place: min and max say how far the picture may move
// left, up, right and down. With a screen 100 wide and a picture from x 20 to 40, x runs from -20
// to 60. Each window in turn narrows what the windows before it left.
kesto::core::Rectf CRewardIcon::RoomClearOf(const kesto::core::Rectf& picture,
                                            const kesto::core::Rectf& screen,
                                            const std::vector<kesto::core::Rectf>& windows) {
    kesto::core::Rectf room(screen.min.x - picture.min.x, screen.min.y - picture.min.y,
                            screen.max.x - picture.max.x, screen.max.y - picture.max.y);
    for (const kesto::core::Rectf& window : windows) {
        // Where the picture may still go meets the window?
        if (picture.min.x + room.min.x >= window.max.x || picture.max.x + room.max.x <= window.min.x ||
            picture.min.y + room.min.y >= window.max.y || picture.max.y + room.max.y <= window.min.y)
            continue;
        // Each cut keeps the picture wholly on one side of the window. Take a 100 by 100 screen, a
        // picture at x 20 to 40, y 50 to 70, and a window over the full width from y 80 to 100.
        // Above it, y may run from -50 to 10; the other three cuts end with a minimum above the
        // maximum and drop out.
        kesto::core::Rectf cuts[4] = {room, room, room, room};
        cuts[0].max.y = std::min(room.max.y, window.min.y - picture.max.y);  // above it
        cuts[1].min.y = std::max(room.min.y, window.max.y - picture.min.y);  // below it
        cuts[2].max.x = std::min(room.max.x, window.min.x - picture.max.x);  // left of it
        cuts[3].min.x = std::max(room.min.x, window.max.x - picture.min.x);  // right of it
        const kesto::core::Rectf* best = nullptr;
        bool bestHere = false;
        float bestArea = -1.0f;
        for (const kesto::core::Rectf& cut : cuts) {
            if (cut.min.x > cut.max.x || cut.min.y > cut.max.y) continue;
            // The side the picture lies on now keeps it where it is.
            const bool here =
                cut.min.x <= 0.0f && cut.max.x >= 0.0f && cut.min.y <= 0.0f && cut.max.y >= 0.0f;
            const float area = (cut.max.x - cut.min.x) * (cut.max.y - cut.min.y);
            // A cut that holds the zero offset beats any that does not, so the icon does not jump
            // across the window for a larger space. Between equals the larger area wins.
            if (best == nullptr || (here && !bestHere) || (here == bestHere && area > bestArea)) {
                best = &cut;
                bestHere = here;
                bestArea = area;
            }
        }
        // When no side has space, the window is ignored and the room stays as it was. The cut is
        // copied because best points into an array that ends with this pass.
        if (best != nullptr) room = *best;
    }
    return room;
}

// Draw calls this each time a tutorial icon is drawn, so the limits follow the map as it scrolls
// or zooms. The position is clamped at once as well, which brings back an icon that the new area
// leaves outside.
void CRewardIcon::KeepWithin(const kesto::core::Rectf& area) {
    if (!m_tutorial) return;
    m_physics.boundsMin = kesto::core::Vector3f(area.min.x, area.min.y, -1.0f);
    m_physics.boundsMax = kesto::core::Vector3f(area.max.x, area.max.y, -1.0f);
    m_physics.position.x = std::clamp(m_physics.position.x, area.min.x, area.max.x);
    m_physics.position.y = std::clamp(m_physics.position.y, area.min.y, area.max.y);
    SetPosition(m_physics.position.x, m_physics.position.y - m_physics.position.z);
}

// Changes the icon's own player in place. OnCollect calls it before adding the particle, because
// the particle takes its sprite and animation from that player.
void CRewardIcon::SwitchToInventoryPicture(const std::string& sprite, const std::string& folder,
                                           const std::string& anim) {
    SpritePlayer* player = GetSprite();
    if (player == nullptr) return;
    kesto::String name(ToBinarySpritePath(sprite).c_str());
    player->SetSprite(SpriteCache::GetInstance()->GetSprite(name, kesto::String(folder.c_str())));
    player->SetAnim(ParseAnimationNumber(anim), false);
}

void CRewardIcon::OnCollect() {
    // No payment here: the amount follows from CreditRest, which the manager calls next.
    if (m_template == nullptr) {
        m_manager.AddTrailParticle(m_manager.GetIconSprite(), GetTrailAnim(GetAnimation()), m_screenX,
                                   m_screenY);
        ShowLabel();
        return;
    }
    CPlayer* player = CPlayer::GetInstance();
    const std::uint32_t tag = m_template->GetType();
    const int id = m_template->GetId();
    if (IsInventoryTag(tag)) {
        const auto& item = static_cast<const CInventoryItemsTemplateEntity&>(*m_template);
        // Without a player the purse is skipped, but the quest event, the particle and the label
        // still go ahead.
        if (player != nullptr)
            player->Apply({.reason = PurseReason::kCollect,
                           .entry = PurseEntry::kInventoryItem,
                           .amount = 1,
                           .id = id});
        m_manager.GetSession().questEvents.NotifyEvent(kQuestItemCollected, id, 1);
        SwitchToInventoryPicture(item.GetSprite2(), item.GetSpriteFolder2(), item.GetAnimation2());
        m_manager.AddTrailParticle(GetSprite()->GetSprite(), GetAnimation(), m_screenX, m_screenY);
    } else if (tag == CPetFoodTemplateEntity::kTag) {
        const auto& food = static_cast<const CPetFoodTemplateEntity&>(*m_template);
        if (player != nullptr)
            player->Apply(
                {.reason = PurseReason::kCollect, .entry = PurseEntry::kPetFood, .amount = 1, .id = id});
        // Unlike the event for inventory items, this one carries -1 in place of the template's id.
        m_manager.GetSession().questEvents.NotifyEvent(kQuestPetFoodCollected, -1, 1);
        SwitchToInventoryPicture(food.GetSprite1(), food.GetSpriteFolder1(), food.GetAnimation1());
        m_manager.AddTrailParticle(GetSprite()->GetSprite(), GetAnimation(), m_screenX, m_screenY);
    } else if (tag == CCollectionItemTemplateEntity::kTag) {
        auto item = std::static_pointer_cast<const CCollectionItemTemplateEntity>(m_template);
        if (player != nullptr)
            player->Apply({.reason = PurseReason::kCollect,
                           .entry = PurseEntry::kCollectionItem,
                           .amount = 1,
                           .id = id});
        SwitchToInventoryPicture(item->GetIconSprite(), item->GetIconSpriteFolder(),
                                 item->GetIconAnimation());
        GUIStack* stack = GUIStack::GetInstance();
        auto* panel =
            dynamic_cast<CCollectionProgressGui*>(stack->FindGuiByLayout(CCollectionProgressGui::kLayout));
        if (panel != nullptr) {
            // Collectibles picked up in quick succession share one panel, whose display time
            // starts again with each.
            panel->ResetDisplayTime();
        } else if (CCollectionProgressGui::HasCollection(*item)) {
            // An item without a collection has no panel to show it in.
            kesto::core::Vector2f start(LayoutScreen::Current().width, 100.0f);
            panel = new CCollectionProgressGui(m_manager.GetSession(), item, start,
                                               CCollectionProgressGui::kDisplayMs);
            // Nobody else keeps it: the stack deletes it whenever it leaves.
            panel->SetOwnership(WindowOwnership::kStack);
            stack->AddGui(panel);
        }
        // Without a panel or a target point there is nowhere to fly to, so no particle is made;
        // the item is already in the purse.
        if (panel != nullptr && panel->GetTargetPoint() != nullptr) {
            const kesto::core::Vector2f target = *panel->GetTargetPoint();
            m_manager.AddPanelParticle(GetSprite()->GetSprite(), GetAnimation(), m_screenX, m_screenY,
                                       target.x, target.y);
        }
    }
    // Set for every template, including those that matched no branch above, so that CreditRest
    // does not treat the item as still owed.
    m_rewardGiven = true;
    ShowLabel();
}

// The label stands 60 map units to the right of the icon. Resource icons show their amount without
// a name.
void CRewardIcon::ShowLabel() {
    const float x = GetPosition().x + 60.0f;
    const float y = GetPosition().y;
    if (m_template == nullptr) {
        m_manager.GetSession().mapEffects.ShowCollectLabel(LabelFrame(m_kind), m_amount, std::string(), x, y);
        return;
    }
    const std::uint32_t tag = m_template->GetType();
    // Collectibles and elements get no label; a collectible is shown in the collection panel
    // instead.
    if (!IsInventoryTag(tag) && tag != CPetFoodTemplateEntity::kTag) return;
    std::string name;
    if (const StringMgr* texts = StringMgr::GetInstance())
        name = texts->GetString(kesto::String(m_template->GetTextId().c_str()));
    m_manager.GetSession().mapEffects.ShowCollectLabel(LabelFrame(m_kind), 1, " " + name, x, y);
}

}  // namespace game
