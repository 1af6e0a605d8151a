#pragma once
// "GMAP": the town map's own record; its population never goes below 0.

#include "datarecords/entities/gen/CMapStateGenEntity.h"

class CMapStateEntity : public CMapStateGenEntity {
public:
    // Stores the larger of `value` and 0.
    bool SetPopulation(int32_t value) override;
};
