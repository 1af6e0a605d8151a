/*
 * Hands out the registered loading host, or a null object while none is set.
 */
#include "game/states/LoadingHost.h"

namespace game {

namespace {

NullLoadingHost g_nullHost;
ILoadingHost* g_host = nullptr;

}  // namespace

ILoadingHost& GetLoadingHost() {
    return g_host != nullptr ? *g_host : g_nullHost;
}

void SetLoadingHost(ILoadingHost* host) {
    g_host = host;
}

}  // namespace game
