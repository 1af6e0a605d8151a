#include "datarecords/entities/types/CPetBuildingEntity.h"

#include <cmath>

std::uint64_t CPetBuildingEntity::GetReminderKey() const {
    const double id = GetCreationTime();
    // Damaged saves may hold a negative, huge or not-a-number value.
    if (!(id >= 0.0) || id >= 18446744073709551615.0) return 0;
    return static_cast<std::uint64_t>(id);
}
