#pragma once
// "TKTM": one task of a quest: the kind of game event that advances it, how
// often, and the icon and text that show it.

#include "datarecords/entities/gen/CTaskTemplateGenEntity.h"

class CTaskTemplateEntity : public CTaskTemplateGenEntity {
public:
    // The progress that completes the task: TargetCount, at least 1.
    int GetRequiredCount() const { return GetTargetCount() < 1 ? 1 : GetTargetCount(); }
    // Rubies to skip the task at `progress`:
    // (TargetCount + SkipPricePerUnit * (TargetCount - progress) - 1) / TargetCount,
    // 0 when TargetCount is 0.
    int GetSkipPrice(int progress) const;
};
