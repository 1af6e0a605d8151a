#pragma once
// "SPEL": a spell (potion) and how it acts when used from the inventory.

#include "datarecords/entities/gen/CSpellGenEntity.h"

class CSpellEntity : public CSpellGenEntity {
public:
    // Animation as a number, by the rule of the templates' animation numbers.
    int GetAnimationNumber() const;
};
