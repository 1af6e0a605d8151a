/*
 * Works out a crop's state from elapsed seconds and shifts its planting time for a growth spell.
 */
#include "datarecords/entities/types/CPlantTemplateEntity.h"

namespace {
constexpr double kSecondsPerMinute = 60.0;
}  // namespace

int CPlantTemplateEntity::GetGrowthState(double elapsedSeconds) const {
    if (GetGrowMinutes() == 0) return kNothingPlanted;
    const double grow = GetGrowMinutes() * kSecondsPerMinute;
    // With 10 minutes to grow and 5 to wilt, 299 s is growing, 300 ripening, 600 and 900 ready,
    // 901 wilted.
    if (elapsedSeconds < grow) return 2.0 * elapsedSeconds >= grow ? kRipening : kGrowing;
    const double wilt = (static_cast<double>(GetGrowMinutes()) + GetWiltMinutes()) * kSecondsPerMinute;
    return elapsedSeconds <= wilt ? kReady : kWilted;
}

double CPlantTemplateEntity::GetPlantTimeAfterGrowthSpell(double plantTime) const {
    // The 64-bit product cannot overflow, and the division drops part minutes: 15 minutes at 50
    // percent moves the time back 7 minutes, 420 s.
    const int64_t minutes = static_cast<int64_t>(GetGrowMinutes()) * GetGrowthSpellPercent() / 100;
    return plantTime - static_cast<double>(minutes) * kSecondsPerMinute;
}
