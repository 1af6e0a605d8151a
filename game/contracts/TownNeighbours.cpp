/*
 * Hands out two independent shared objects, one for state makers, whose results are null, and one
 * for session hooks.
 */
#include "game/contracts/TownNeighbours.h"

namespace game {

ITownStateMakers& NullTownStateMakers() {
    static NoTownStateMakers makers;
    return makers;
}

ITownSessionHooks& NullTownSessionHooks() {
    static NoTownSessionHooks hooks;
    return hooks;
}

}  // namespace game
