#pragma once
// "PETY": the sprite a pet building shows in town for a pet kind over a range of levels.

#include "datarecords/entities/gen/CPetInTownTemplateGenEntity.h"
#include "datarecords/entities/types/CPetLevelRangeEntity.h"

class CPetInTownTemplateEntity : public CPetLevelRangeEntity<CPetInTownTemplateGenEntity> {};
