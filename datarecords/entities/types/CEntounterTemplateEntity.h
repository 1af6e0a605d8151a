#pragma once
// "ECTP": the encounter of a creature on the map; when the creature is
// defeated it leaves one of RewardTemplateIds behind, drawn at random.

#include "datarecords/entities/gen/CEntounterTemplateGenEntity.h"

class CEntounterTemplateEntity : public CEntounterTemplateGenEntity {
public:
    // One element of RewardTemplateIds drawn at random; 0, without drawing,
    // when the list is empty.
    int PickRandomReward() const;
};
