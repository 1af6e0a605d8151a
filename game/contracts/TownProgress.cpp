/*
 * Hands out one stateless progress object, built on the first call.
 */
#include "game/contracts/TownProgress.h"

namespace game {

ITownProgress& NullTownProgress() {
    static NoTownProgress progress;
    return progress;
}

}  // namespace game
