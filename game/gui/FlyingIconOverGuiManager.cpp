/*
 * Keeps one window's reward icons and sparkle particles in two lists. The adding methods append
 * icons and end in Added, which holds the jump sound to one play between two updates. Icons leave
 * through Collect, reached from Update when they expire, from TouchIcons when pressed and from
 * CollectAll; it pays the reward and puts a particle where the icon was. Entry points that create,
 * move or collect icons open a random scope on m_random first, so draws made deeper down use that
 * stream.
 */
#include "game/gui/FlyingIconOverGuiManager.h"

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/FlyingIconParticle.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

const char* RewardSpriteName(const IMapHost& host) {
    return host.IsLargeScreen() ? "ui/jumping_icons_2048.bsprite" : "ui/jumping_icons.bsprite";
}

// The ranges are closed: 2 gives 21, 3 and 8 give 22, 9 and above give 24. An animation of -1
// shares 21 with 0 to 2, and Collect then also switches to the reward sprite, where that number is
// meant to be played.
int SparkleAnimation(int iconAnimation) {
    if (iconAnimation >= 0 && iconAnimation <= 2) return 21;
    if (iconAnimation >= 3 && iconAnimation <= 8) return 22;
    if (iconAnimation == -1) return 21;
    return 24;
}

}  // namespace

CFlyingIconOverGuiManager::CFlyingIconOverGuiManager(Session& session, CGui* owner)
    : m_session(session), m_owner(owner) {
    m_sprite =
        SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(RewardSpriteName(m_session.mapHost)));
    // Icons receive this sprite as a plain pointer, so the manager holds a reference for its whole
    // life; the destructor's Drop pairs with this Grab, and both skip a null sprite.
    if (m_sprite != nullptr) m_sprite->Grab();
}

CFlyingIconOverGuiManager::~CFlyingIconOverGuiManager() {
    // Particles and icons were handed m_sprite, so they go before the reference to it is dropped.
    m_particles.clear();
    m_icons.clear();
    if (m_sprite != nullptr) m_sprite->Drop();
}

void CFlyingIconOverGuiManager::Added() {
    // The first icon after an Update plays the sound and clears the flag; later ones stay silent
    // until the next Update sets it again. The flag is cleared even when there is no sound
    // manager.
    if (!m_soundAllowed) return;
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(kJumpSound), kesto::stream::StreamManager::GetMainGroup());
    m_soundAllowed = false;
}

void CFlyingIconOverGuiManager::AddIcons(int amount, int type, kesto::core::Vector2f start,
                                         CFlyingIconOverGui::Collected onCollected, int multiplier,
                                         const std::optional<kesto::core::Rectf>& bounds) {
    const kesto::core::RandomStreamScope draws(m_random);
    // With 10 units per icon and a multiplier of 2 a full icon carries 60, so an amount of 150
    // becomes 60, 60 and 30.
    const int full = 3 * CFlyingIconOverGui::GetUnitsPerIcon(type) * multiplier;
    int remaining = amount;
    bool made = false;
    // A `full` of 0 would never reduce `remaining`, so the loop is skipped and one icon carries
    // the whole amount. The strict comparison leaves an exact multiple to the last icon: 120 at 60
    // each makes two icons and no empty third.
    while (full > 0 && full < remaining) {
        m_icons.push_back(std::make_unique<CFlyingIconOverGui>(m_sprite, full, type, start, onCollected,
                                                               multiplier, bounds));
        remaining -= full;
        made = true;
    }
    if (remaining >= 1) {
        m_icons.push_back(std::make_unique<CFlyingIconOverGui>(m_sprite, remaining, type, start, onCollected,
                                                               multiplier, bounds));
        made = true;
    }
    if (made) Added();
}

void CFlyingIconOverGuiManager::AddCollectibleIcon(kesto::core::Vector2f start,
                                                   std::shared_ptr<const CTemplateEntity> item) {
    // The scope must be open before the icon is built, since the constructor may draw random
    // numbers. Which kind of item this is gets decided in Collect from the item's type tag, so
    // this body matches AddInventoryItemIcon.
    const kesto::core::RandomStreamScope draws(m_random);
    m_icons.push_back(std::make_unique<CFlyingIconOverGui>(std::move(item), start));
    Added();
}

void CFlyingIconOverGuiManager::AddInventoryItemIcon(kesto::core::Vector2f start,
                                                     std::shared_ptr<const CTemplateEntity> item) {
    const kesto::core::RandomStreamScope draws(m_random);
    m_icons.push_back(std::make_unique<CFlyingIconOverGui>(std::move(item), start));
    Added();
}

void CFlyingIconOverGuiManager::AddSpriteIcon(kesto::core::Vector2f start, kesto::Pellis::ASprite* sprite,
                                              int animation, int frame,
                                              CFlyingIconOverGui::Collected onCollected,
                                              const std::optional<kesto::core::Rectf>& bounds) {
    const kesto::core::RandomStreamScope draws(m_random);
    m_icons.push_back(std::make_unique<CFlyingIconOverGui>(sprite, animation, frame, start,
                                                           std::move(onCollected), bounds));
    Added();
}

void CFlyingIconOverGuiManager::Update(int elapsedMs) {
    const kesto::core::RandomStreamScope draws(m_random);
    // Set before the collecting below, so icons that a callback adds during this update can
    // already use the frame's one sound.
    m_soundAllowed = true;
    for (auto it = m_icons.begin(); it != m_icons.end();) {
        // Collect erases `it`, so its successor is taken first; erasing one list node leaves
        // iterators to the others valid.
        auto next = std::next(it);
        if ((*it)->IsExpired()) Collect(it);
        it = next;
    }
    // Runs after the expired icons are gone. An icon that expires in this step is collected by the
    // next Update.
    for (auto& icon : m_icons) icon->Update(elapsedMs);
    for (auto it = m_particles.begin(); it != m_particles.end();) {
        (*it)->Update(elapsedMs);
        it = (*it)->IsFinished() ? m_particles.erase(it) : std::next(it);
    }
}

void CFlyingIconOverGuiManager::Render() {
    for (auto& icon : m_icons) icon->Draw();
    for (auto& particle : m_particles) particle->Draw();
}

bool CFlyingIconOverGuiManager::TouchIcons(float x, float y) {
    const kesto::core::RandomStreamScope draws(m_random);
    for (auto it = m_icons.begin(); it != m_icons.end(); ++it) {
        if (!(*it)->Contains(x, y)) continue;
        // The iterator is dead after this call, so the loop must return at once; one press
        // therefore collects one icon even where several overlap.
        Collect(it);
        return true;
    }
    return false;
}

void CFlyingIconOverGuiManager::CollectAll() {
    // Starting from the front each time also collects icons that callbacks add meanwhile, so it
    // ends once callbacks stop adding.
    const kesto::core::RandomStreamScope draws(m_random);
    while (!m_icons.empty()) Collect(m_icons.begin());
}

void CFlyingIconOverGuiManager::Collect(std::list<std::unique_ptr<CFlyingIconOverGui>>::iterator it) {
    // Out of the list first: a callback may add icons.
    std::unique_ptr<CFlyingIconOverGui> icon = std::move(*it);
    m_icons.erase(it);
    CPlayer* player = CPlayer::GetInstance();
    // A callback replaces the payment of the resource, not that of an item, which is paid further
    // down. Without a player neither resource nor item is paid, but the sparkles still start.
    if (icon->GetCallback()) {
        icon->GetCallback()(icon->GetAmount(), icon->GetType());
    } else if (game::PurseChange change;
               player != nullptr &&
               ResourceChange(PurseReason::kCollect, icon->GetType(), icon->GetAmount(), change)) {
        player->Apply(change);
    }
    SpritePlayer& picture = icon->GetPlayer();
    kesto::Pellis::ASprite* sprite = picture.GetSprite();
    int animation = 0;
    if (const CTemplateEntity* item = icon->GetTemplate()) {
        std::string file;
        std::string folder;
        std::string anim;
        // The tag is what makes the static_cast valid, so it must be tested before the cast.
        if (item->GetType() == CInventoryItemsTemplateEntity::kTag) {
            const auto& inventory = static_cast<const CInventoryItemsTemplateEntity&>(*item);
            if (player != nullptr)
                player->Apply({.reason = PurseReason::kCollect,
                               .entry = PurseEntry::kInventoryItem,
                               .amount = 1,
                               .id = item->GetId()});
            file = inventory.GetSprite2();
            folder = inventory.GetSpriteFolder2();
            anim = inventory.GetAnimation2();
        } else if (item->GetType() == CCollectionItemTemplateEntity::kTag) {
            const auto& collectible = static_cast<const CCollectionItemTemplateEntity&>(*item);
            if (player != nullptr)
                player->Apply({.reason = PurseReason::kCollect,
                               .entry = PurseEntry::kCollectionItem,
                               .amount = 1,
                               .id = item->GetId()});
            file = collectible.GetIconSprite();
            folder = collectible.GetIconSpriteFolder();
            anim = collectible.GetIconAnimation();
        }
        // An item without a sprite name keeps the picture it flew with. Otherwise the picture is
        // switched, and `sprite` is read again because the earlier pointer names the old one.
        if (!file.empty()) {
            kesto::String name(ToBinarySpritePath(file).c_str());
            picture.SetSprite(SpriteCache::GetInstance()->GetSprite(name, kesto::String(folder.c_str())));
            picture.SetAnim(ParseAnimationNumber(anim), false);
            sprite = picture.GetSprite();
        }
    } else {
        animation = SparkleAnimation(picture.GetAnim());
        if (picture.GetAnim() == -1) sprite = m_sprite;
    }
    // The window's particle starts where the icon was last drawn, the session's one at the
    // picture's own position.
    m_particles.push_back(
        std::make_unique<CFlyingIconParticle>(sprite, animation, icon->GetDrawnX(), icon->GetDrawnY()));
    m_session.flyingIcons.AddParticle(sprite, animation, picture.x, picture.y);
}

}  // namespace game
