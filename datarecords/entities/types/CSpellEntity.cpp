/*
 * Hands the spell's Animation to ParseAnimationNumber on each call, caching nothing.
 */
#include "datarecords/entities/types/CSpellEntity.h"

#include "datarecords/entities/EntityText.h"

int CSpellEntity::GetAnimationNumber() const {
    return ParseAnimationNumber(GetAnimation());
}
