/*
 * Gets the number by parsing the Animation text; the id plays no part.
 */
#include "datarecords/entities/types/CTemplateEntity.h"

#include "datarecords/entities/EntityText.h"

int ParseEntityIdString(const CTemplateEntity& entity) {
    return ParseAnimationNumber(entity.GetAnimation());
}
