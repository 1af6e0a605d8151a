#pragma once
// "GPLA": the player record: money, experience, level, energy and the
// progress flags the player object saves as the block "gameplayer".

#include "datarecords/entities/gen/CGamePlayerGenEntity.h"

class CGamePlayerEntity : public CGamePlayerGenEntity {
public:
    // Stores the level and, when the level table is loaded, hands the level's
    // tracking value (CLevelUpEntityManager::GetLevelTrackingValue) to tracking.
    bool SetLevel(int16_t level) override;
};
