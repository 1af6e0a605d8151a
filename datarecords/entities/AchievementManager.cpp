/*
 * Looks up achievements by scanning the id-ordered table from its lowest id and returning the
 * first match, and works out tier rewards and reached tiers from a single entity. Both searches
 * share the same wildcard test and the same shortcut for a kind of -1.
 */
#include "datarecords/entities/AchievementManager.h"

namespace {

// Only the wanted side has a wildcard: a stored -1 is matched by a wanted -1 but by no other
// number.
bool Matches(int wanted, int value) {
    return wanted == -1 || wanted == value;
}

}  // namespace

bool GetAchievementTierReward(const CAchievementEntity& achievement, int tier, int32_t& kind,
                              int32_t& amount) {
    kind = -1;
    amount = 0;
    if (tier == 0) {
        kind = achievement.GetTier1RewardKind();
        amount = achievement.GetTier1RewardAmount();
    } else if (tier == 1) {
        kind = achievement.GetTier2RewardKind();
        amount = achievement.GetTier2RewardAmount();
    } else if (tier == 2) {
        kind = achievement.GetTier3RewardKind();
        amount = achievement.GetTier3RewardAmount();
    }
    return tier >= 0 && tier <= 2;
}

int CountReachedTiers(const CAchievementEntity& achievement, int progress) {
    int reached = 0;
    // A threshold equal to the progress counts as reached: 10, 20 and 30 with progress 20 give 2.
    for (int32_t threshold : achievement.m_tierThresholds) reached += threshold <= progress ? 1 : 0;
    return reached;
}

std::shared_ptr<CAchievementEntity> CAchievementEntityManager::First() const {
    const auto& items = GetItems();
    return items.empty() ? nullptr : items.begin()->second;
}

int CAchievementEntityManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CAchievementEntity& a) { return a.GetId(); });
}

std::shared_ptr<CAchievementEntity> CAchievementEntityManager::FindByTargetAndKind(int target,
                                                                                   int kind) const {
    // This must come before the loop, where Matches would take -1 as any kind but still compare
    // the target.
    if (kind == -1) return First();
    for (const auto& entry : GetItems()) {
        if (Matches(target, entry.second->GetTarget()) && Matches(kind, entry.second->GetKind()))
            return entry.second;
    }
    return nullptr;
}

std::shared_ptr<CAchievementEntity> CAchievementEntityManager::FindByItemAndKind(int itemId, int kind) const {
    if (kind == -1) return First();
    for (const auto& entry : GetItems()) {
        if (Matches(itemId, entry.second->GetItemId()) && Matches(kind, entry.second->GetKind()))
            return entry.second;
    }
    return nullptr;
}
