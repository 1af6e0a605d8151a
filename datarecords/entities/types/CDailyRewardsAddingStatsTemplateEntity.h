#pragma once
// "DRAS": one reward of a daily-reward day that adds to a player value:
// RewardType 0 coins, 1 rubies, 2 experience, 3 energy.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CDailyRewardsAddingStatsTemplateGenEntity.h"

class IPlayerRewards;

class CDailyRewardsAddingStatsTemplateEntity : public CDailyRewardsAddingStatsTemplateGenEntity {
public:
    enum ERewardType : int { kCoins = 0, kRubies = 1, kExperience = 2, kEnergy = 3 };

    // Adds Quantity to the player as the reward type says (flag 0); any other
    // type adds nothing.
    void GiveReward(IPlayerRewards& player) const;
    // The icon's animation number (see ParseAnimationNumber).
    int GetAnimationNumber() const;
};

// The icon of a stat reward takes its animation number from the reward.
inline int GetIconAnimationNumber(const CDailyRewardsAddingStatsTemplateEntity& entity) {
    return entity.GetAnimationNumber();
}

// The stat rewards ("dailyrewardsaddingstatstemplate.data"), keyed by Id.
class CDailyRewardsAddingStatsManager
    : public ContentManager<CDailyRewardsAddingStatsManager, CDailyRewardsAddingStatsTemplateEntity> {
public:
    int Load(IRecordInput& input) {
        return LoadTable(input, [](const CDailyRewardsAddingStatsTemplateEntity& e) { return e.GetId(); });
    }

private:
    friend class Singleton<CDailyRewardsAddingStatsManager>;
    CDailyRewardsAddingStatsManager() = default;
};
