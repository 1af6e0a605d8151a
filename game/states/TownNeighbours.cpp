#include "game/states/TownNeighbours.h"

#include "game/states/GS_BuyElementState.h"
#include "game/states/GS_DefaultToolState.h"

namespace game {

namespace {

// Until the other states register, the idle tool and the shop are the town's own.
class DefaultTownStateMakers : public NullTownStateMakers {
public:
    GameState* MakeDefaultTool() override { return new GS_DefaultToolState(); }
    GameState* MakeShop(int origin) override { return new GS_BuyElementState(0, 0, 0, origin, 0, false); }
};

DefaultTownStateMakers g_nullMakers;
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
