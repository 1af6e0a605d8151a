/*
 * Tests a level against the limits first, then against the step.
 */
#include "game/features/RateGameRule.h"

namespace game {

bool RateGameRule::Accepts(int level) const {
    if (disabled || level < first || level > cap) return false;
    // Also keeps the modulo below from dividing by zero.
    if (every == 0) return level == first;
    return (level - first) % every == 0;
}

}  // namespace game
