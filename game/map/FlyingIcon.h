#pragma once
// CFlyingIcon: a reward icon flying from the map to the HUD, as the town map
// sees it: a visual map object of the flying-icon kind that a finger may
// always press, whereupon it leaves for the counters at once. The icon
// manager's icons derive from it and say how they fly.

#include "game/map/TownInput.h"
#include "game/map/VisualMapObject.h"

namespace game {

class CFlyingIcon : public CVisualMapObject, public IMapTouchable {
public:
    // `renderer` (not owned) may be null.
    explicit CFlyingIcon(CIsoRenderer* renderer) : CVisualMapObject(renderer) {}

    int GetObjectType() const override { return kFlyingIcon; }
    bool CanBeClicked() const override { return true; }
    // Pressed: the icon flies to the counters at once.
    void CollectNow() override = 0;
};

}  // namespace game
