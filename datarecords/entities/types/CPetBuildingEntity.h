#pragma once
// "PETS": the saved state of a pet building on the town map.

#include "datarecords/entities/gen/CPetBuildingGenEntity.h"
#include "datarecords/entities/types/PetLevels.h"

class CPetBuildingEntity : public CPetBuildingGenEntity {
public:
    // The pet's level (0 to 10) from its Experience.
    int GetPetLevel() const { return PetLevelOfExperience(GetExperience()); }
};
