#pragma once
// How a town map makes its effect list (contracts/MapEffects.h) over its iso
// renderer: the actors register the maker; without one the map has none.

#include <memory>

#include "game/contracts/MapEffects.h"

namespace game {

class CIsoRenderer;

// Makes a town map's effect list over its iso renderer; null when no maker
// is registered (the map then has none).
using MapEffectsMaker = std::unique_ptr<IMapEffects> (*)(CIsoRenderer* renderer);
std::unique_ptr<IMapEffects> MakeMapEffects(CIsoRenderer* renderer);
// `maker` makes the effect lists from now on; null: none are made.
void SetMapEffectsMaker(MapEffectsMaker maker);

}  // namespace game
