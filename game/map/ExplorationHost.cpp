/*
 * Keeps the registered exploration host and answers with a plain default object while none is set.
 */
#include "game/map/ExplorationHost.h"

namespace game {

namespace {

IExplorationHost g_null;
IExplorationHost* g_host = nullptr;

}  // namespace

IExplorationHost& GetExplorationHost() {
    return g_host != nullptr ? *g_host : g_null;
}

void SetExplorationHost(IExplorationHost* host) {
    g_host = host;
}

}  // namespace game
