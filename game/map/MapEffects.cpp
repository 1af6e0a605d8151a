#include "game/map/MapEffects.h"

namespace game {

namespace {

class NullMapEffects : public IMapEffects {
public:
    void SpawnParticleFx(const char* /*name*/, int /*column*/, int /*row*/) override {}
    void ShowCollectFx(int /*kind*/, int /*amount*/, int /*column*/, int /*row*/, float /*offsetX*/,
                       float /*offsetY*/) override {}
    void CreateFx(int /*kind*/, int /*column*/, int /*row*/, float /*offsetX*/, float /*offsetY*/) override {}
};

NullMapEffects g_nullEffects;
IMapEffects* g_effects = nullptr;
MapEffectsMaker g_maker = nullptr;

}  // namespace

IMapEffects& GetMapEffects() {
    return g_effects != nullptr ? *g_effects : g_nullEffects;
}

void SetMapEffects(IMapEffects* effects) {
    g_effects = effects;
}

std::unique_ptr<IMapEffects> MakeMapEffects(CIsoRenderer* renderer) {
    return g_maker != nullptr ? g_maker(renderer) : nullptr;
}

void SetMapEffectsMaker(MapEffectsMaker maker) {
    g_maker = maker;
}

}  // namespace game
