#include "datarecords/entities/types/CTaskTemplateEntity.h"

#include <cstdint>

int CTaskTemplateEntity::GetSkipPrice(int progress) const {
    const int64_t target = GetTargetCount();
    if (target == 0) return 0;
    // 64-bit arithmetic: table values times a count must not overflow.
    const int64_t price =
        (target + static_cast<int64_t>(GetSkipPricePerUnit()) * (target - progress) - 1) / target;
    return static_cast<int>(price);
}
