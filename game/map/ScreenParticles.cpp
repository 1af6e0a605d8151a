/*
 * Keeps one process-wide factory pointer, null until set, and neither deletes nor synchronises it.
 */
#include "game/map/ScreenParticles.h"

namespace game {

namespace {

IScreenParticleFactory* g_factory = nullptr;

}  // namespace

IScreenParticleFactory* GetScreenParticleFactory() {
    return g_factory;
}

void SetScreenParticleFactory(IScreenParticleFactory* factory) {
    g_factory = factory;
}

}  // namespace game
