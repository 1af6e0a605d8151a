/*
 * Holds one unowned host pointer and answers with the null form while it is null.
 */
#include "game/states/TownHost.h"

namespace game {

namespace {

NullTownHost g_null;
ITownHost* g_host = nullptr;

}  // namespace

ITownHost& GetTownHost() {
    return g_host != nullptr ? *g_host : g_null;
}

void SetTownHost(ITownHost* host) {
    g_host = host;
}

}  // namespace game
