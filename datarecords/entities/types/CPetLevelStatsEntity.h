#pragma once
// "PETW": the numbers of one pet level for one or more pet building upgrades.
// An entry for a level outside the pet levels is not valid. The record's
// members keep their wire names; the pet code reads them through the names
// below.

#include "datarecords/entities/gen/CPetLevelStatsGenEntity.h"
#include "datarecords/entities/types/PetLevels.h"

class CPetLevelStatsEntity : public CPetLevelStatsGenEntity {
public:
    bool IsValid() const override {
        return CPetLevelStatsGenEntity::IsValid() && GetLevel() >= 0 && GetLevel() <= kMaxPetLevel;
    }

    // Taps, play points and food points that fill the three need counters.
    int GetPettingMax() const { return GetInt1(); }
    int GetPlayMax() const { return GetInt2(); }
    int GetFoodMax() const { return GetInt3(); }
    // A completed care cycle's rewards, before the upgrade's multipliers.
    int GetPlayerXpReward() const { return GetCareRewardB(); }
    int GetPetXpReward() const { return GetCareExperience(); }
    int GetCoinReward() const { return GetCareRewardA(); }
    // The sleep after a care cycle and an egg's incubation, in game seconds.
    int GetSleepSeconds() const { return GetNotificationDelay(); }
    const std::vector<int32_t>& GetUpgradeIds() const { return m_upgradeIds; }
};
