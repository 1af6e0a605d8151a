/*
 * Hands out one shared NoTownHudServices, which has no state to reset.
 */
#include "game/contracts/TownHudServices.h"

namespace game {

ITownHudServices& NullTownHudServices() {
    static NoTownHudServices services;
    return services;
}

}  // namespace game
