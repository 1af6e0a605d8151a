/*
 * Turns the stored reward type into one call on the player's rewards, and the stored animation
 * text into a number.
 */
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"

#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/PlayerRewards.h"

void CDailyRewardsAddingStatsTemplateEntity::GiveReward(IPlayerRewards& player) const {
    const int quantity = GetQuantity();
    switch (GetRewardType()) {
        case kCoins:
            player.AddMoney(quantity, 0, 0);
            break;
        case kRubies:
            // Coins and rubies share AddMoney; the second argument, 0 or 1, tells them apart.
            player.AddMoney(quantity, 1, 0);
            break;
        case kExperience:
            player.AddXp(quantity, 0);
            break;
        case kEnergy:
            player.AddEnergy(quantity, 0);
            break;
        default:
            break;
    }
}

int CDailyRewardsAddingStatsTemplateEntity::GetAnimationNumber() const {
    // Parsed again on each call; no number is kept here.
    return ParseAnimationNumber(GetAnimation());
}
