#include "datarecords/entities/types/CMapTemplateEntity.h"

#include "datarecords/entities/EntityText.h"

int CMapTemplateEntity::GetMapAnimationNumber() const { return ParseAnimationNumber(GetMapAnimation()); }
