#pragma once
// The game's camera hooks over the shell: the host's stand-in camera
// (--camera-still) answers whether there is one, the shell opens its camera
// screen with the overlay picture and tells whether it is open.

#include "game/application/Game.h"

namespace app {

void AddCameraHooks(Game::Services& services);

}  // namespace app
