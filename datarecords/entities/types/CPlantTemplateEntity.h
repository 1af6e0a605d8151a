#pragma once
// "PLAT": a crop a field can grow; a template with a growing time is a seed.

#include <cstdint>

#include "datarecords/entities/gen/CPlantTemplateGenEntity.h"

class CPlantTemplateEntity : public CPlantTemplateGenEntity {
public:
    enum EGrowthState : int8_t {
        kNothingPlanted = 0,
        kHarvested = 1,
        kGrowing = 2,
        kRipening = 3,
        kReady = 4,
        kWilted = 5
    };

    bool IsSeedTemplate() const override { return GetGrowMinutes() > 0; }

    // The state of a field whose growth began `elapsedSeconds` of game time
    // ago: growing in the first half of GrowMinutes, ripening in the second,
    // ready until GrowMinutes + WiltMinutes have passed, then wilted. A
    // template that does not grow gives kNothingPlanted.
    int GetGrowthState(double elapsedSeconds) const;
    // The field's PlantTime after a growth spell: moved back by
    // GrowMinutes * GrowthSpellPercent / 100 minutes.
    double GetPlantTimeAfterGrowthSpell(double plantTime) const;
};
