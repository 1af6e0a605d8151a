#pragma once
// The element factory's makers of the worker-driven buildings: mines
// ("MINE"), workshops ("WORK") and plants ("PLAN").

namespace game {

// Registers the three makers; a code that already has one keeps it.
void RegisterWorkerBuildingKinds();

}  // namespace game
