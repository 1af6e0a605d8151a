#include "datarecords/entities/types/PetLevels.h"

#include <algorithm>
#include <cstdint>

namespace {

// Experience at which each level from 1 to 10 is reached, then the end of
// the last level.
constexpr int kLevelThresholds[kPetLevelCount] = {0,     207,   1020,  2233,  5454,  9475,
                                                  14296, 19913, 32746, 47179, 999999};

}  // namespace

int PetLevelOfExperience(int experience) {
    int level = 0;
    while (level < kMaxPetLevel && experience >= kLevelThresholds[level]) ++level;
    return level;
}

int PetLevelXpThreshold(int level) {
    if (level < 0) return -1;
    return kLevelThresholds[std::min(level, kMaxPetLevel)];
}

int ScalePetStat(float factor, int amount) {
    double scaled = static_cast<double>(factor) * 1000.0 * amount;
    // A factor from damaged data (not a number, or far out of range) must not
    // overflow the conversion.
    if (scaled != scaled) scaled = 0.0;
    scaled = std::clamp(scaled, -1e15, 1e15);
    const int64_t result = (static_cast<int64_t>(scaled) + 501) / 1000;
    return static_cast<int>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}
