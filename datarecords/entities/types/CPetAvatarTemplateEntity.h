#pragma once
// "PETZ": one avatar picture of a pet kind over a range of levels.

#include "datarecords/entities/gen/CPetAvatarTemplateGenEntity.h"
#include "datarecords/entities/types/CPetLevelRangeEntity.h"

class CPetAvatarTemplateEntity : public CPetLevelRangeEntity<CPetAvatarTemplateGenEntity> {};
