#include "game/contracts/MapEffects.h"

namespace game {

namespace {

class NoEffects : public IMapEffects {
public:
    void SpawnParticleFx(const char* /*name*/, int /*column*/, int /*row*/) override {}
};

}  // namespace

IMapEffects& NullMapEffects() {
    static NoEffects effects;
    return effects;
}

}  // namespace game
