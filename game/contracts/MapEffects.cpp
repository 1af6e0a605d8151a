/*
 * Hands out two separate shared null objects, one for playing effects and one for making effect
 * lists.
 */
#include "game/contracts/MapEffects.h"

namespace game {

namespace {

class NoEffects : public IMapEffects {
public:
    void SpawnParticleFx(const char* /*name*/, int /*column*/, int /*row*/) override {}
};

class NoEffectLists : public IMapEffectsMaker {
public:
    // Null rather than an inert list, so the caller must check it.
    std::unique_ptr<IMapEffects> Make(CIsoRenderer* /*renderer*/) override { return nullptr; }
};

}  // namespace

IMapEffects& NullMapEffects() {
    static NoEffects effects;
    return effects;
}

IMapEffectsMaker& NullMapEffectsMaker() {
    static NoEffectLists lists;
    return lists;
}

}  // namespace game
