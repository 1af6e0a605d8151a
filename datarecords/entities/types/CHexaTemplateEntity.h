#pragma once
// "HEXA": the template of a hex of the world map, drawn with its world sprite.

#include "datarecords/entities/gen/CHexaTemplateGenEntity.h"

class CHexaTemplateEntity : public CHexaTemplateGenEntity {
public:
    // WorldAnimation as a number (see ParseAnimationNumber).
    int GetWorldAnimationNumber() const;
};
