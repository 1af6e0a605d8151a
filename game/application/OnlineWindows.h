#pragma once
// The game's part of the friends and gifting screens: PlainOnlineScreens
// opens the send-gift state over the current map state and makes no window
// (the online layer's FriendsScreens makes them). GameWorldScreens makes the
// world HUD and the world map's invite-friends state. Main thread only.

#include "game/contracts/OnlineScreens.h"
#include "game/contracts/WorldScreens.h"

namespace game {

IOnlineScreens& PlainOnlineScreens();
// The world HUD and the invite-friends state.
IWorldScreens& GameWorldScreens();

}  // namespace game
