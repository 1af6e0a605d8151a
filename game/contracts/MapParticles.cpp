/*
 * Hands out one shared factory that answers null for every template, so callers must check before
 * calling Play on the result.
 */
#include "game/contracts/MapParticles.h"

namespace game {

namespace {

class NoSystems : public IMapParticleFactory {
public:
    std::unique_ptr<IMapParticleSystem> Create(unsigned /*templateId*/) override { return nullptr; }
};

}  // namespace

IMapParticleFactory& NullMapParticleFactory() {
    static NoSystems factory;
    return factory;
}

}  // namespace game
