#include "game/map/MapEffects.h"

namespace game {

namespace {

class NullMapEffects : public IMapEffects {
public:
    void SpawnParticleFx(const char* /*name*/, int /*column*/, int /*row*/) override {}
};

NullMapEffects g_nullEffects;
IMapEffects* g_effects = nullptr;

}  // namespace

IMapEffects& GetMapEffects() {
    return g_effects != nullptr ? *g_effects : g_nullEffects;
}

void SetMapEffects(IMapEffects* effects) {
    g_effects = effects;
}

}  // namespace game
