#pragma once
// "HLPI": one entry of the help list of the in-game menu.

#include "datarecords/entities/gen/CHelpItemGenEntity.h"

class CHelpItemEntity : public CHelpItemGenEntity {};

// The help list's order: lower SortOrder first.
inline bool CompareHelpItemsBySortOrder(const CHelpItemEntity* a, const CHelpItemEntity* b) {
    return a->GetSortOrder() < b->GetSortOrder();
}
