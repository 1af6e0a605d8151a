#pragma once
// The game's notification hooks over the shell's state: the notification the
// application was launched from (the town's launch event) and one that came
// while it was not active (the resume event), each with its kind, until the
// game has reported it.

#include "game/application/Game.h"

namespace app {

void AddNotificationHooks(Game::Services& services);

}  // namespace app
