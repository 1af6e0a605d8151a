#pragma once
// "PLAT": a crop a field can grow; a template with a growing time is a seed.

#include "datarecords/entities/gen/CPlantTemplateGenEntity.h"

class CPlantTemplateEntity : public CPlantTemplateGenEntity {
public:
    bool IsSeedTemplate() const override { return GetGrowMinutes() > 0; }
};
