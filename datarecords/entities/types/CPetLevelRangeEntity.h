#pragma once
// The per-kind pet tables whose entries cover a range of pet levels (avatar,
// town sprite, level-up portrait, photo): an entry is valid only when its
// range fits the pet levels, so the loaders drop one that would address a
// level slot the pet building does not have.

#include "datarecords/entities/types/PetLevels.h"

template <class TGenerated>
class CPetLevelRangeEntity : public TGenerated {
public:
    bool IsValid() const override {
        return TGenerated::IsValid() && IsPetLevelRangeValid(this->GetMinLevel(), this->GetMaxLevel());
    }
    // Whether the entry is for pet level `level`.
    bool CoversLevel(int level) const {
        return PetLevelRangeCovers(this->GetMinLevel(), this->GetMaxLevel(), level);
    }
};
