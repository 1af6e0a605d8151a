#pragma once
// "PETW": the numbers of one pet level for one or more pet building upgrades.
// An entry for a level outside the pet levels is not valid.

#include "datarecords/entities/gen/CPetLevelStatsGenEntity.h"
#include "datarecords/entities/types/PetLevels.h"

class CPetLevelStatsEntity : public CPetLevelStatsGenEntity {
public:
    bool IsValid() const override {
        return CPetLevelStatsGenEntity::IsValid() && GetLevel() >= 0 && GetLevel() <= kMaxPetLevel;
    }
};
