/*
 * Gives out one shared factory whose every request yields no system.
 */
#include "game/contracts/ScreenParticles.h"

namespace game {

namespace {

class NoSystems : public IScreenParticleFactory {
public:
    std::unique_ptr<IScreenParticleSystem> Create(const std::string& /*templateName*/) override {
        // Same answer as for an unknown template, so callers test the pointer before use.
        return nullptr;
    }
};

}  // namespace

IScreenParticleFactory& NullScreenParticleFactory() {
    static NoSystems factory;
    return factory;
}

}  // namespace game
