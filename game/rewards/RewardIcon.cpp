#include "game/rewards/RewardIcon.h"

#include <algorithm>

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
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/TutorialParticle.h"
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

bool IsInventoryTag(std::uint32_t tag) {
    return tag == CInventoryItemsTemplateEntity::kTag || tag == CSpellInventoryItemTemplateEntity::kTag;
}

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

}  // namespace

CRewardIcon::CRewardIcon(CFlyingIconManager& manager, CIsoRenderer* renderer,
                         const kesto::core::Vector2f& start, int amount, int kind, bool tutorial)
    : CFlyingIcon(renderer), m_manager(manager), m_amount(amount), m_kind(kind), m_tutorial(tutorial) {
    Launch(start);
    auto player = std::make_unique<SpritePlayer>(manager.GetIconSprite(), 0.0f, 0.0f);
    const int base = BaseAnimation(kind);
    const int units = CFlyingIconManager::GetUnitsPerIcon(kind);
    player->SetAnim(base < 0 ? 0 : base + std::clamp(amount / units, 0, 2), true);
    SetSprite(std::move(player));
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
    m_iconScale = m_manager.GetSession().mapHost.IsLargeScreen() ? 0.5f : 1.0f;
    JoinRenderer();
}

void CRewardIcon::Launch(const kesto::core::Vector2f& start) {
    drawPriority = kDrawPriority;
    LaunchRewardIcon(m_physics, start.x, start.y);
    SetPosition(start.x, start.y);
}

void CRewardIcon::JoinRenderer() {
    if (GetRenderer() != nullptr) GetRenderer()->AddObject(this);
}

void CRewardIcon::CreditRest() {
    if (m_restCredited) return;
    m_restCredited = true;
    CPlayer* player = CPlayer::GetInstance();
    if (player == nullptr) return;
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
        return;
    }
    player->Apply({.reason = PurseReason::kCollect, .entry = entry, .amount = 1, .id = m_template->GetId()});
}

CRewardIcon::~CRewardIcon() {
    // The map may have gone before a tutorial icon did: only its own
    // renderer's list is left.
    CGameMap* map = CGameMap::GetInstance();
    if (GetRenderer() != nullptr && map != nullptr && map->GetIsoRenderer() == GetRenderer())
        GetRenderer()->RemoveObject(this);
}

int CRewardIcon::GetAnimation() const {
    return GetSprite() != nullptr ? GetSprite()->GetAnim() : -1;
}

int CRewardIcon::GetTrailAnim(int iconAnimation) {
    if (iconAnimation >= 0 && iconAnimation <= 2) return 21;
    if (iconAnimation >= 3 && iconAnimation <= 8) return 22;
    return 24;
}

std::uint32_t CRewardIcon::GetBlinkColor() const {
    return m_tutorial ? 0xFFFFFFFFu : RewardIconBlinkColor(m_lifeMs);
}

void CRewardIcon::Update(int elapsedMs) {
    if (m_tutorial) {
        if (CTutorialParticle* sparkle = m_manager.GetSparkle()) sparkle->Update(elapsedMs);
    } else {
        m_lifeMs -= elapsedMs;
        if (m_lifeMs <= 0) {
            m_finished = true;
            return;
        }
    }
    if (GetSprite() != nullptr) GetSprite()->Update(elapsedMs);
    PhysicsUtils::BounceUpdate(m_physics, static_cast<float>(elapsedMs));
    SetPosition(m_physics.position.x, m_physics.position.y - m_physics.position.z);
}

void CRewardIcon::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer != 2) return;
    float s = 1.0f / (m_iconScale * zoom);
    if (GetRenderer() != nullptr && GetRenderer()->GetScreenWidth() < 500.0f) s *= 0.5f;
    scale = kesto::core::Vector2f(s, s);
    m_screenX = originX + zoom * GetPosition().x;
    m_screenY = originY + zoom * GetPosition().y;
    if (GetSprite() != nullptr) GetSprite()->color = GetBlinkColor();
    CVisualMapObject::Draw(originX, originY, zoom, layer);
    CTutorialParticle* sparkle = m_manager.GetSparkle();
    if (m_tutorial && sparkle != nullptr && GetSprite() != nullptr) {
        kesto::core::Rectf r;
        GetSprite()->GetRect(r);
        const float w = r.max.x - r.min.x;
        const float h = r.max.y - r.min.y;
        sparkle->Render(m_screenX + w / 2.0f, m_screenY + h / 2.0f, w / 2.0f, h / 2.0f);
    }
    if (m_tutorial && GetRenderer() != nullptr && GetSprite() != nullptr && zoom > 0.0f) {
        // How far the picture may move each way and stay whole on the screen,
        // in map units from where the icon is now.
        kesto::core::Rectf r;
        GetSprite()->GetScreenRect(r);
        const float left = -r.min.x;
        const float top = -r.min.y;
        const float right = GetRenderer()->GetScreenWidth() - r.max.x;
        const float bottom = GetRenderer()->GetScreenHeight() - r.max.y;
        const kesto::core::Vector3f& at = m_physics.position;
        if (left <= right && top <= bottom)
            KeepWithin(kesto::core::Rectf(at.x + left / zoom, at.y + top / zoom, at.x + right / zoom,
                                          at.y + bottom / zoom));
    }
}

void CRewardIcon::KeepWithin(const kesto::core::Rectf& area) {
    if (!m_tutorial) return;
    m_physics.boundsMin = kesto::core::Vector3f(area.min.x, area.min.y, -1.0f);
    m_physics.boundsMax = kesto::core::Vector3f(area.max.x, area.max.y, -1.0f);
    m_physics.position.x = std::clamp(m_physics.position.x, area.min.x, area.max.x);
    m_physics.position.y = std::clamp(m_physics.position.y, area.min.y, area.max.y);
    SetPosition(m_physics.position.x, m_physics.position.y - m_physics.position.z);
}

void CRewardIcon::SwitchToInventoryPicture(const std::string& sprite, const std::string& folder,
                                           const std::string& anim) {
    SpritePlayer* player = GetSprite();
    if (player == nullptr) return;
    kesto::String name(ToBinarySpritePath(sprite).c_str());
    player->SetSprite(SpriteCache::GetInstance()->GetSprite(name, kesto::String(folder.c_str())));
    player->SetAnim(ParseAnimationNumber(anim), false);
}

void CRewardIcon::OnCollect() {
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
        if (panel != nullptr && panel->GetTargetPoint() != nullptr) {
            const kesto::core::Vector2f target = *panel->GetTargetPoint();
            m_manager.AddPanelParticle(GetSprite()->GetSprite(), GetAnimation(), m_screenX, m_screenY,
                                       target.x, target.y);
        }
    }
    m_rewardGiven = true;
    ShowLabel();
}

void CRewardIcon::ShowLabel() {
    const float x = GetPosition().x + 60.0f;
    const float y = GetPosition().y;
    if (m_template == nullptr) {
        m_manager.GetSession().mapEffects.ShowCollectLabel(LabelFrame(m_kind), m_amount, std::string(), x, y);
        return;
    }
    const std::uint32_t tag = m_template->GetType();
    if (!IsInventoryTag(tag) && tag != CPetFoodTemplateEntity::kTag) return;
    std::string name;
    if (const StringMgr* texts = StringMgr::GetInstance())
        name = texts->GetString(kesto::String(m_template->GetTextId().c_str()));
    m_manager.GetSession().mapEffects.ShowCollectLabel(LabelFrame(m_kind), 1, " " + name, x, y);
}

}  // namespace game
