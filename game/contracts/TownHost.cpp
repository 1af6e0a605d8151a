/*
 * Hands out one shared NoTownHost; calls it does not override use ITownHost's defaults.
 */
#include "game/contracts/TownHost.h"

namespace game {

ITownHost& NullTownHost() {
    static NoTownHost host;
    return host;
}

}  // namespace game
