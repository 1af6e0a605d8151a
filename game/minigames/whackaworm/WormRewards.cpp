// The reward and bookkeeping side of a whack-a-worm round: drops of killed
// worms, the magic whirl chance, the collection item of a good round, the
// rounds played on this device and the minigame entity of a running round.

#include <algorithm>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CWhackAWormEntity.h"
#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/minigames/whackaworm/WormPlayfield.h"
#include "game/minigames/whackaworm/WormScreen.h"
#include "game/player/SaveBlocks.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

constexpr const char* kWhirlSprite = "icons/magic_whirl_icon.bsprite";
constexpr int kResultConstant = 23469;
constexpr int kMostWhirlsHeld = 98;

// Integer division drops the fraction, so 250 hundredths count as 2 units and 99 as 0; a negative
// total gives 0.
int Units(int hundredths) {
    return std::max(hundredths / 100, 0);
}

}  // namespace

// The chance is flat at both ends and falls by 2.5 points a round in between: 14 rounds give 30 -
// 2.5 * 4 = 20 percent. The slope itself reaches 5 at 20 rounds, so there is no jump where the
// lower limit takes over.
float CWormPlayfield::WhirlChance(int roundsPlayed) {
    if (roundsPlayed <= 10) return 30.0f;
    if (roundsPlayed >= 20) return 5.0f;
    return 30.0f - 2.5f * static_cast<float>(roundsPlayed - 10);
}

// Needs m_waveIndex to be a valid index into the plan, as it is not checked here. The amounts
// passed on are the plan's per-drop values, in hundredths.
void CWormPlayfield::DropRewards(CWorm& worm) {
    const WavePlan& plan = m_plan[static_cast<std::size_t>(m_waveIndex)];
    if (!worm.carriesReward || m_rewardsDropped >= plan.carriers) return;
    // Counted before the rolls, so a carrier whose rolls all miss still uses up one of the wave's
    // carriers.
    ++m_rewardsDropped;
    const kesto::core::Vector2f position(worm.GetSprite().x, worm.GetSprite().y);
    // Captures the playfield itself, so it must still exist when a pick-up arrives. The screen may
    // call this before SpawnRewardPickup returns, as WormFieldWindow does.
    auto collected = [this](int amount, int kind) { OnRewardCollected(amount, kind); };
    // Coins, experience and energy each have their own roll, so one worm can drop all three or
    // none; none happens in 0.2 * 0.4 * 0.85, about 7 percent of cases.
    if (WormPercentRoll() < 80) {
        m_setup.screen.SpawnRewardPickup(plan.coinsPerDrop, kWormPickupCoins, position, collected,
                                         m_setup.hud);
    }
    if (WormPercentRoll() < 60) {
        m_setup.screen.SpawnRewardPickup(plan.xpPerDrop, kWormPickupXp, position, collected, m_setup.hud);
    }
    if (WormPercentRoll() < 15) {
        m_setup.screen.SpawnRewardPickup(plan.energyPerDrop, kWormPickupEnergy, position, collected,
                                         m_setup.hud);
    }
    // The limit is inclusive: with 98 whirls held one more can drop, with 99 none can. The roll
    // below is made only when both limits allow a drop, so the number of draws taken from the
    // shared generator varies.
    if (m_magicWhirlsDropped < m_maxMagicWhirlDrops && m_setup.screen.GetMagicWhirls() <= kMostWhirlsHeld) {
        // Compared as floats because the chance can have a fraction: after 11 rounds it is 27.5,
        // which the rolls 0 to 27 pass.
        if (static_cast<float>(WormPercentRoll()) < WhirlChance(m_roundsPlayed)) {
            ++m_magicWhirlsDropped;
            kesto::String name(kWhirlSprite);
            m_setup.screen.SpawnWhirlPickup(position, SpriteCache::GetInstance()->GetSpriteDefault(name),
                                            m_setup.hud);
        }
    }
}

// Adds hundredths to the round's bundle; an amount of an unknown kind is ignored without a sound.
void CWormPlayfield::OnRewardCollected(int amount, int kind) {
    switch (kind) {
        case kWormPickupCoins:
            m_bundle.coins += amount;
            m_setup.audio.PlaySound("sfx_rewards_collect_coin.mpc", "", false);
            break;
        case kWormPickupEnergy:
            m_bundle.energy += amount;
            m_setup.audio.PlaySound("sfx_rewards_collect_xp.mpc", "", false);
            break;
        case kWormPickupXp:
            m_bundle.xp += amount;
            m_setup.audio.PlaySound("sfx_rewards_collect_xp.mpc", "", false);
            break;
        default:
            break;
    }
}

// The roll comes first, so a draw is used up even for rating 0, which never wins an item. Other
// ratings go on in 15 percent of cases, and only rating 2 starts with a collection already chosen.
void CWormPlayfield::DrawCollectionItem(int rating) {
    if (WormPercentRoll() >= 15 || rating == 0) return;
    int collection = rating == 2 ? kBestCollection : 0;
    // The bit is set in half of the draws; a random category then replaces the starting choice,
    // also for rating 2.
    if ((WormDraw() & 4) != 0 && CCollectionCategoryTemplateManager::HasInstance()) {
        std::vector<std::shared_ptr<CCollectionCategoryTemplateEntity>> categories;
        CCollectionCategoryTemplateManager::GetInstance()->GetAllCategories(categories);
        if (!categories.empty()) {
            const int pick = RandomRange(0, static_cast<int>(categories.size()));
            collection = categories[static_cast<std::size_t>(pick)]->GetId();
            std::vector<CCollectibleItemTemplateManager::Item> items;
            if (CCollectibleItemTemplateManager::HasInstance()) {
                CCollectibleItemTemplateManager::GetInstance()->GetItemsOfCollection(items, collection);
            }
            // An empty category falls back to the best collection whatever the rating, so a rating
            // that started with none can still win from it.
            if (items.empty()) collection = kBestCollection;
        }
    }
    if (collection == 0 || !CCollectibleItemTemplateManager::HasInstance()) return;
    // A collection without items gives no item.
    const auto item = CCollectibleItemTemplateManager::GetInstance()->PickRandomItem(collection);
    if (item != nullptr) m_bundle.collectionItem = item->GetId();
}

void CWormPlayfield::LoadProgress() {
    // A missing or damaged file, or a record of another type, is no round played.
    int32_t rounds = 0;
    save::ReadWhackAWormFile(m_setup.progressPath, rounds);
    // Both counters start from the file; m_roundsPlayed can then run ahead until CommitRound
    // copies it over.
    m_roundsPlayed = m_roundsSaved = rounds;
    m_maxMagicWhirlDrops = 1;
}

// With a purse only the counter changes here, and the write is left to the purse's save.
void CWormPlayfield::CommitRound() {
    m_roundsSaved = m_roundsPlayed;
    if (m_setup.savedWith == nullptr) SaveProgress();
}

void CWormPlayfield::SaveProgress() {
    // A playfield without tile records writes nothing, so the file keeps its earlier count.
    if (m_tileRecords.empty()) return;
    if (!save::WriteWhackAWormFile(m_setup.progressPath, m_roundsSaved)) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "whack-a-worm: could not save %s",
                         m_setup.progressPath.c_str());
    }
}

void CWormPlayfield::UpdateMinigameEntity() {
    // A reference, not a copy: creating the entity below fills the host's own slot, or m_ownEntity
    // when there is no host.
    std::shared_ptr<CWhackAWormEntity>& slot =
        m_setup.host != nullptr ? m_setup.host->MinigameEntitySlot() : m_ownEntity;
    if (slot == nullptr) {
        slot = std::make_shared<CWhackAWormEntity>();
        // Registered only on creation, so later calls refresh the same entity without adding it
        // twice.
        if (CMinigameEntityManager::HasInstance()) CMinigameEntityManager::GetInstance()->AddEntity(slot);
    }
    slot->SetTemplateId(m_setup.host != nullptr ? m_setup.host->GetTemplateId() : 0);
    slot->SetWormInt2(m_waveIndex);
    slot->SetWormInt3(m_setup.screen.GetMagicWhirls());
    slot->SetWormInt1(m_level->GetId());
}

void CWormPlayfield::RemoveMinigameEntity() {
    std::shared_ptr<CWhackAWormEntity>& slot =
        m_setup.host != nullptr ? m_setup.host->MinigameEntitySlot() : m_ownEntity;
    if (slot != nullptr && CMinigameEntityManager::HasInstance()) {
        // Has to come before the reset, which clears the pointer the manager needs to find the
        // entity. The slot is emptied even without a manager.
        CMinigameEntityManager::GetInstance()->RemoveEntity(slot.get());
    }
    slot.reset();
}

void CWormPlayfield::OnResultPopupClosed() {
    m_setup.screen.SetResultPopupPending(false);
    const std::int64_t now = m_setup.gameTime ? m_setup.gameTime() : 0;
    if (m_setup.track) {
        // Rewards are reported in whole units, so 1250 hundredths of coins are sent as 12; the
        // time is the round's length in game seconds.
        m_setup.track(kResultEvent, {Units(m_bundle.coins), Units(m_bundle.energy), kResultConstant,
                                     now - m_setup.startTime, Units(m_bundle.xp), GetTrackingLevelValue()});
    }
    // WormRoundState::UpdateState polls for this state and leaves the round once it is set.
    m_state = kFinished;
    m_messageKey = m_performance != nullptr ? m_performance->GetString2() : std::string();
}

}  // namespace game
