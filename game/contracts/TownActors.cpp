/*
 * Hands out one shared NoTownActors, built on the first call.
 */
#include "game/contracts/TownActors.h"

namespace game {

ITownActors& NullTownActors() {
    static NoTownActors actors;
    return actors;
}

}  // namespace game
