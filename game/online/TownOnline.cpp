/*
 * Holds the registered town answer.
 */
#include "game/online/TownOnline.h"

namespace game {

namespace {

NullTownOnline g_null;
// Not owned: the object must outlive its registration.
ITownOnline* g_online = nullptr;

}  // namespace

ITownOnline& GetTownOnline() {
    return g_online != nullptr ? *g_online : g_null;
}

void SetTownOnline(ITownOnline* online) {
    g_online = online;
}

}  // namespace game
