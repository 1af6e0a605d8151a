#include "datarecords/entities/types/CPetBuildingEntity.h"

#include <algorithm>
#include <climits>
#include <cmath>

std::uint64_t CPetBuildingEntity::GetReminderKey() const {
    const double id = GetCreationTime();
    // Damaged saves may hold a negative, huge or not-a-number value.
    if (!(id >= 0.0) || id >= 18446744073709551615.0) return 0;
    return static_cast<std::uint64_t>(id);
}

std::int64_t CPetBuildingEntity::GetSleepStart() const {
    if (GetSleepStartTime() != 0) return GetSleepStartTime();
    return GetInt4() == INT_MAX ? 0 : GetInt4();
}

void CPetBuildingEntity::SetSleepStart(std::int64_t time) {
    SetSleepStartTime(time);
    SetInt4(static_cast<int>(std::clamp<std::int64_t>(time, INT_MIN, INT_MAX)));
}
