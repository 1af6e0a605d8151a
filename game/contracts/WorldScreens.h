#pragma once
// The world map's own windows and screens as its state makes them: the
// world HUD and the invite-friends screen. The session holds the game's
// answer (the plain world HUD of gui/WorldHud.h; no invite-friends screen
// until the online states exist); the null form makes a HUD that is no
// window and no screen.

#include <functional>
#include <memory>

#include "game/contracts/TownWindows.h"

namespace game {

class GameState;
struct Session;

class IWorldScreens {
public:
    virtual ~IWorldScreens() = default;
    // The HUD over the world map, owned by the caller; never null, its
    // window may be (then nothing is shown). Its menu button calls `openMenu`.
    virtual std::unique_ptr<ITownWindow> MakeWorldHud(Session& session, std::function<void()> openMenu) = 0;
    // A new invite-friends state (the caller pushes it), or null.
    virtual GameState* MakeInviteFriends() = 0;
};

// The null form.
IWorldScreens& NullWorldScreens();

}  // namespace game
