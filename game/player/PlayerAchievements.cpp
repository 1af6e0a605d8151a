// CPlayer: achievement progress, its levels and the meta achievement.

#include <algorithm>
#include <cstdio>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "game/contracts/Session.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "lib/zephra/source/CrmPointcuts.h"

namespace {

constexpr int kEventAchievement = 13047;
// Level n is tracked as this value plus n: level 0 sends 13912, level 2 sends 13914.
constexpr int kEventFirstLevel = 13912;
constexpr int kStoryWin = 0;
constexpr int kStoryTrophy = 0;
constexpr int kProgressDisplayMs = 3000;

// Null also while there is no achievement table, so callers test the result before they create or
// change a save entry.
std::shared_ptr<CAchievementEntity> FindTemplate(int32_t id) {
    const CAchievementEntityManager* table = CAchievementEntityManager::GetInstance();
    return table != nullptr ? table->GetItemById(id) : nullptr;
}

// The cap is read off the last threshold, so the list has to ascend. Without thresholds the cap is
// 0 and progress cannot rise above it.
int32_t MaxProgress(const CAchievementEntity& achievement) {
    const auto& thresholds = achievement.m_tierThresholds;
    return thresholds.empty() ? 0 : thresholds.back();
}

struct Crossing {
    int level = -1;    // the position of the last threshold crossed; -1: none
    int32_t next = 0;  // the first threshold above the new progress; 0: none
};

// The lower bound is exclusive and the upper one inclusive, so a threshold counts when progress
// lands on it and not again when progress starts from it. With thresholds 10, 50 and 100, going
// from 5 to 60 gives level 1 and next 100; level 0 is crossed too, but the later one overwrites
// it. Falling progress crosses nothing.
Crossing Cross(const CAchievementEntity& achievement, int32_t oldProgress, int32_t newProgress) {
    Crossing crossing;
    const auto& thresholds = achievement.m_tierThresholds;
    for (std::size_t k = 0; k < thresholds.size(); ++k) {
        const int32_t t = thresholds[k];
        if (oldProgress < t && t <= newProgress) crossing.level = static_cast<int>(k);
        if (crossing.next == 0 && t > newProgress) crossing.next = t;
    }
    return crossing;
}

bool IsTrophyCompletion(const CAchievementEntity& achievement, int level) {
    const int count = static_cast<int>(achievement.m_tierThresholds.size());
    // The count test matters for an empty list: count - 1 would be -1, the very level Cross gives
    // when nothing was crossed.
    return achievement.GetTrophyIndex() >= 0 && count > 0 && level == count - 1;
}

}  // namespace

// Creates the entry on first use and fills a null slot as well. The entity sits on the heap behind
// a unique_ptr, so the reference stays good when other achievements are inserted later;
// AddAchievementProgress relies on that while the meta achievement gets its own entry.
CAchievementSaveEntity& CPlayer::AchievementEntry(int32_t achievementId) {
    std::unique_ptr<CAchievementSaveEntity>& entry = m_achievements[achievementId];
    if (entry == nullptr) {
        entry = std::make_unique<CAchievementSaveEntity>();
        entry->SetAchievementId(achievementId);
        entry->SetProgress(0);
    }
    return *entry;
}

int32_t CPlayer::GetAchievementProgress(int32_t achievementId) const {
    // Uses find because operator[] would insert an entry for an achievement that was merely asked
    // about.
    const auto it = m_achievements.find(achievementId);
    return it != m_achievements.end() && it->second != nullptr ? it->second->GetProgress() : 0;
}

void CPlayer::AddAchievementProgress(int32_t achievementId, int32_t amount) {
    const std::shared_ptr<CAchievementEntity> achievement = FindTemplate(achievementId);
    if (achievement == nullptr) {
        std::fprintf(stderr, "achievements: no achievement %d, progress not recorded\n", achievementId);
        return;
    }
    CAchievementSaveEntity& entry = AchievementEntry(achievementId);
    const int32_t oldProgress = entry.GetProgress();
    // Summed in 64 bits so that a large amount meets the cap instead of overflowing: 95 + 10 under
    // a cap of 100 stores 100.
    const int64_t sum = static_cast<int64_t>(oldProgress) + amount;
    const int32_t newProgress = static_cast<int32_t>(std::min<int64_t>(sum, MaxProgress(*achievement)));
    entry.SetProgress(newProgress);
    entry.SetAchievementId(achievementId);
    // At the cap more progress changes nothing, so a finished achievement is neither shown nor
    // rewarded again.
    if (newProgress == oldProgress) return;

    const Crossing crossing = Cross(*achievement, oldProgress, newProgress);
    game::Session& session = *m_services.session;
    if (crossing.level < 0) {
        // A step of 0 (no step set, or no threshold left) shows nothing.
        const int32_t step = achievement->GetNotificationStep() * crossing.next / 100;
        // The step is a percentage of the next threshold: 20 with a next threshold of 50 gives 10,
        // so progress 30 shows the popup and 33 does not. The test for 0 must come first, as a
        // remainder by 0 is undefined.
        if (step <= 0 || newProgress % step != 0) return;
        const bool tablet = session.gameHost.GetScreenType() == game::kScreenTablet;
        float y = 0.0f;
        if (tablet) {
            y = session.gameHost.GetScreenHeight();
            // A tablet 2048 wide and 1536 high gets y 768; a narrower one keeps its full height.
            if (session.gameHost.GetScreenWidth() >= 2048.0f) y /= 2.0f;
        }
        session.achievementWindows.ShowProgress(entry, 0.0f, y, kProgressDisplayMs, tablet ? -1 : 1);
        return;
    }

    // Only the last level of an achievement with a trophy reports the trophy and counts towards
    // the meta achievement; earlier levels just give their reward.
    const bool completes = IsTrophyCompletion(*achievement, crossing.level);
    if (completes)
        m_services.host->ReportTrophy(achievement->GetTrophyIndex(),
                                      session.gameHost.GetScreenType() == game::kScreenTablet);
    Pointcut("unlock_achievement", "{\"trophy\":" + std::to_string(achievement->GetTrophyIndex()) +
                                       ",\"first_time\":" + (crossing.level == 0 ? "true" : "false") + "}");
    // The meta achievement's popup goes on the stack first, under this one.
    if (completes && achievementId != kMetaAchievement) CountCompletedAchievement(false);
    RewardAchievementLevel(entry, *achievement, crossing.level);
}

// The quiet counterpart of AddAchievementProgress: it stores the value under the same cap but
// shows no popup, gives no reward and reports no trophy. A value below the current progress is
// stored too and crosses nothing.
void CPlayer::SetAchievementProgress(int32_t achievementId, int32_t value) {
    const std::shared_ptr<CAchievementEntity> achievement = FindTemplate(achievementId);
    if (achievement == nullptr) {
        std::fprintf(stderr, "achievements: no achievement %d, progress not set\n", achievementId);
        return;
    }
    CAchievementSaveEntity& entry = AchievementEntry(achievementId);
    const int32_t oldProgress = entry.GetProgress();
    const int32_t newProgress = std::min(value, MaxProgress(*achievement));
    entry.SetProgress(newProgress);
    entry.SetAchievementId(achievementId);
    // Counted as the full path counts: the last level of an achievement with a trophy.
    const Crossing crossing = Cross(*achievement, oldProgress, newProgress);
    // The meta achievement is left out so that completing it does not add to its own count.
    if (achievementId != kMetaAchievement && IsTrophyCompletion(*achievement, crossing.level))
        CountCompletedAchievement(true);
}

void CPlayer::CountCompletedAchievement(bool silent) {
    const std::shared_ptr<CAchievementEntity> meta = FindTemplate(kMetaAchievement);
    if (meta == nullptr) return;
    CAchievementSaveEntity& entry = AchievementEntry(kMetaAchievement);
    const int32_t oldProgress = entry.GetProgress();
    const int32_t newProgress =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(oldProgress) + 1, MaxProgress(*meta)));
    entry.SetProgress(newProgress);
    entry.SetAchievementId(kMetaAchievement);
    const Crossing crossing = Cross(*meta, oldProgress, newProgress);
    // The new progress is already stored at this point; silent suppresses only the reward and its
    // popup.
    if (silent || crossing.level < 0) return;
    RewardAchievementLevel(entry, *meta, crossing.level);
}

void CPlayer::RewardAchievementLevel(CAchievementSaveEntity& entry, const CAchievementEntity& achievement,
                                     int level) {
    game::Session& session = *m_services.session;
    const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance();
    const int levelValue = levels != nullptr ? levels->GetLevelTrackingValue(GetLevel()) : 0;
    int32_t kind = -1;
    int32_t amount = 0;
    GetAchievementTierReward(achievement, level, kind, amount);
    // A reward of another kind is tracked as 0 in both values.
    const int32_t coins = kind == RES_COINS ? amount : 0;
    const int32_t rubies = kind == RES_RUBIES ? amount : 0;
    int itemTrackingId = 0;
    // Levels count from 0, so this is the third one; the other levels post no story and track item
    // 0.
    if (level == 2) {
        const auto& items = achievement.m_rewardItems;
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        if (!items.empty() && templates != nullptr)
            itemTrackingId = templates->GetTrackingItemId(items.front());
        session.socialNetworks.PostStory(kStoryWin, kStoryTrophy, {{"name", achievement.GetTextId()}});
    }
    session.achievementWindows.OpenUnlocked(entry);
    m_services.tracking->SendEventValues(
        kEventAchievement, {GetMoney(MONEY_RUBIES), coins, itemTrackingId, kEventFirstLevel + level, rubies,
                            achievement.GetTrackingItemId(), static_cast<std::uint32_t>(levelValue)});
}
