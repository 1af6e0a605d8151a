#pragma once
// Pet levels run from 0 to 10: a pet building keeps one slot per level, and
// the per-kind pet tables name the levels an entry is for. A table entry whose
// levels leave that range is not valid, so no level slot outside it is ever
// addressed.

constexpr int kMaxPetLevel = 10;
constexpr int kPetLevelCount = kMaxPetLevel + 1;

// An entry's level range fits the slots; an empty range (min above max) fits.
inline bool IsPetLevelRangeValid(int minLevel, int maxLevel) {
    return minLevel >= 0 && maxLevel <= kMaxPetLevel;
}

// Whether `level` lies in [minLevel, maxLevel] and is a pet level at all.
inline bool PetLevelRangeCovers(int minLevel, int maxLevel, int level) {
    return level >= 0 && level <= kMaxPetLevel && level >= minLevel && level <= maxLevel;
}

// The pet level of an experience: how many of the level thresholds it reaches
// (0 for a negative experience, 10 from the last threshold on).
int PetLevelOfExperience(int experience);
// The care model's name for the same rule.
inline int PetLevelFromXp(int xp) {
    return PetLevelOfExperience(xp);
}

// T(level): the experience at which the pet leaves `level` (0 to 10: 0, 207,
// ..., 47179, and 999999 for the last level, which is never left); -1 for
// level -1, the value before T(0). Levels outside -1..10 are clamped.
int PetLevelXpThreshold(int level);

// A pet statistic scaled by an upgrade factor and rounded:
// (truncate(factor * 1000 * amount) + 501) / 1000.
int ScalePetStat(float factor, int amount);
