#pragma once
// "PETI": a photo picture of a pet kind over a range of levels.

#include "datarecords/entities/gen/CPetPhotoTemplateGenEntity.h"
#include "datarecords/entities/types/CPetLevelRangeEntity.h"

class CPetPhotoTemplateEntity : public CPetLevelRangeEntity<CPetPhotoTemplateGenEntity> {};
