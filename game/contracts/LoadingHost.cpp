/*
 * Hands out one shared NoLoadingHost, built on the first call.
 */
#include "game/contracts/LoadingHost.h"

namespace game {

ILoadingHost& NullLoadingHost() {
    static NoLoadingHost host;
    return host;
}

}  // namespace game
