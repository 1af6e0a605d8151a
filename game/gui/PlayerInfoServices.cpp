/*
 * Keeps one unowned, process-wide services pointer and hands out g_nullServices while it is null,
 * so callers always get an object.
 */
#include "game/gui/PlayerInfoServices.h"

namespace game {

namespace {
NullPlayerInfoServices g_nullServices;
IPlayerInfoServices* g_services = nullptr;
}  // namespace

IPlayerInfoServices& GetPlayerInfoServices() {
    return g_services != nullptr ? *g_services : g_nullServices;
}

void SetPlayerInfoServices(IPlayerInfoServices* services) {
    g_services = services;
}

}  // namespace game
