/*
 * Hands WorldAnimation to ParseAnimationNumber on each call, caching nothing.
 */
#include "datarecords/entities/types/CHexaTemplateEntity.h"

#include "datarecords/entities/EntityText.h"

int CHexaTemplateEntity::GetWorldAnimationNumber() const {
    return ParseAnimationNumber(GetWorldAnimation());
}
