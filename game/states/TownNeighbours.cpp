#include "game/states/TownNeighbours.h"

namespace game {

namespace {

NullTownStateMakers g_nullMakers;
ITownStateMakers* g_makers = nullptr;
NullTownSessionHooks g_nullHooks;
ITownSessionHooks* g_hooks = nullptr;

}  // namespace

ITownStateMakers& GetTownStateMakers() {
    return g_makers != nullptr ? *g_makers : g_nullMakers;
}

void SetTownStateMakers(ITownStateMakers* makers) {
    g_makers = makers;
}

ITownSessionHooks& GetTownSessionHooks() {
    return g_hooks != nullptr ? *g_hooks : g_nullHooks;
}

void SetTownSessionHooks(ITownSessionHooks* hooks) {
    g_hooks = hooks;
}

}  // namespace game
