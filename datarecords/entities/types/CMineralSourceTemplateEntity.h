#pragma once
// "MINT": the template of a mine; it marks itself as the mine template, which
// the construction code asks for.

#include "datarecords/entities/gen/CMineralSourceTemplateGenEntity.h"

class CMineralSourceTemplateEntity : public CMineralSourceTemplateGenEntity {
public:
    CMineralSourceTemplateEntity() { m_isMineTemplate = true; }
};
