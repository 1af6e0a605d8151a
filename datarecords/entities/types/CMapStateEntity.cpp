/*
 * Raises negative populations to 0 before the generated setter stores them.
 */
#include "datarecords/entities/types/CMapStateEntity.h"

bool CMapStateEntity::SetPopulation(int32_t value) {
    return CMapStateGenEntity::SetPopulation(value < 0 ? 0 : value);
}
