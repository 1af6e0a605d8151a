#pragma once
// The effects' answers to the seams the map, the windows and the town screen
// call through: the town map's effect list (made with its iso renderer), the
// screen particle systems of the windows (by template name) and of the map
// objects' emitter markers (by template index), and the town screen's
// particle pass and hiding of the map's effects (it makes no postmen, givers
// or island items). The game registers them once it made the screen
// particle manager.

namespace game {

// Registers all of the above; Unregister puts the null forms back (only
// where these are still the registered ones).
void RegisterActorServices();
void UnregisterActorServices();

}  // namespace game
