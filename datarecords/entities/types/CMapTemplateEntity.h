#pragma once
// "MTMP": the template of anything placed on the town map, base of the
// building, decoration, plant, mine and other map templates.

#include "datarecords/entities/gen/CMapTemplateGenEntity.h"

class CMapTemplateEntity : public CMapTemplateGenEntity {
public:
    bool IsMapTemplate() const override { return true; }
    virtual bool IsProductionBuilding() const { return false; }
    virtual bool IsCommunityBuilding() const { return false; }
    // Set by the mine template only; no record carries it.
    bool IsMineTemplate() const { return m_isMineTemplate; }
    // MapAnimation as a number (see ParseAnimationNumber).
    int GetMapAnimationNumber() const;

protected:
    bool m_isMineTemplate = false;
};
