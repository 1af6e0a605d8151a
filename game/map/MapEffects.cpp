/*
 * Holds one replaceable maker function for the whole program, so lists are made only after one is
 * set.
 */
#include "game/map/MapEffects.h"

namespace game {

namespace {

MapEffectsMaker g_maker = nullptr;

}  // namespace

std::unique_ptr<IMapEffects> MakeMapEffects(CIsoRenderer* renderer) {
    return g_maker != nullptr ? g_maker(renderer) : nullptr;
}

void SetMapEffectsMaker(MapEffectsMaker maker) {
    g_maker = maker;
}

}  // namespace game
