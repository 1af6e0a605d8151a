#pragma once
// The achievement table ("achievement.data"), keyed by template id, and the
// two searches by which the game finds the achievement an action counts for.

#include <cstdint>
#include <memory>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CAchievementEntity.h"

// The reward of tier `tier` (0 to 2) of the achievement: its resource kind
// and amount; false, with kind -1 and amount 0, for any other tier.
bool GetAchievementTierReward(const CAchievementEntity& achievement, int tier, int32_t& kind,
                              int32_t& amount);
// How many of the achievement's (ascending) thresholds are not above `progress`.
int CountReachedTiers(const CAchievementEntity& achievement, int progress);

class CAchievementEntityManager : public ContentManager<CAchievementEntityManager, CAchievementEntity> {
public:
    // Reads an achievement table, keyed by template id.
    int Load(IRecordInput& input);
    // The first achievement in id order whose Target and Kind match; -1 as
    // the target matches any, -1 as the kind gives the first achievement of
    // the table whatever its target. Null when none matches.
    std::shared_ptr<CAchievementEntity> FindByTargetAndKind(int target, int kind) const;
    // As FindByTargetAndKind, matching ItemId instead of Target.
    std::shared_ptr<CAchievementEntity> FindByItemAndKind(int itemId, int kind) const;

private:
    std::shared_ptr<CAchievementEntity> First() const;
    friend class Singleton<CAchievementEntityManager>;
    CAchievementEntityManager() = default;
};
