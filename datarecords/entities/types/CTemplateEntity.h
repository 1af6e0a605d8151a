#pragma once
// "TMPL": base of every template type (buildings, decorations, plants,
// inventory items, pet articles ...): an id, a picture, a name, and the kind
// queries through which the game tells the template classes apart.

#include "datarecords/entities/gen/CTemplateGenEntity.h"

class CTemplateEntity : public CTemplateGenEntity {
public:
    virtual bool IsMapTemplate() const { return false; }
    virtual bool IsBuilding() const { return false; }
    virtual bool IsSpell() const { return false; }
    virtual bool IsMoneyItem() const { return false; }
    virtual bool IsSeedTemplate() const { return false; }
    virtual bool IsDecoration() const { return false; }
    virtual bool IsAvatar() const { return false; }
    virtual bool IsPetAnimation() const { return false; }
    virtual bool IsToy() const { return false; }
    virtual bool IsPetBuilding() const { return false; }
    virtual bool IsJewelTower() const { return false; }
    virtual bool IsFashionHouse() const { return false; }
    virtual bool IsBakery() const { return false; }
    virtual bool IsWonder() const { return false; }
    // 1 buildings, 2 decorations, 3 inventory items, 4 special elements, else 0.
    virtual int GetSortingValue() const { return 0; }
    virtual bool IsInventoryItem() const { return false; }
};

// The template's Animation text as a number (see ParseAnimationNumber).
int ParseEntityIdString(const CTemplateEntity& entity);
