#pragma once
// THexaTemplateManager: the world map's island templates of
// "hexatemplate.data" by id (picture, animation, sprite folder).

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CHexaTemplateEntity.h"

class THexaTemplateManager : public ContentManager<THexaTemplateManager, CHexaTemplateEntity> {
    friend class Singleton<THexaTemplateManager>;
    THexaTemplateManager() = default;
};
