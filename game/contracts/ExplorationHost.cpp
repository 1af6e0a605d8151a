/*
 * Supplies the interface itself as the null form, since its methods have default bodies.
 */
#include "game/contracts/ExplorationHost.h"

namespace game {

IExplorationHost& NullExplorationHost() {
    static IExplorationHost host;
    return host;
}

}  // namespace game
