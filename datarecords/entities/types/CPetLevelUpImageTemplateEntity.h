#pragma once
// "PETX": the level-up portrait of a pet kind over a range of levels.

#include "datarecords/entities/gen/CPetLevelUpImageTemplateGenEntity.h"
#include "datarecords/entities/types/CPetLevelRangeEntity.h"

class CPetLevelUpImageTemplateEntity : public CPetLevelRangeEntity<CPetLevelUpImageTemplateGenEntity> {};
