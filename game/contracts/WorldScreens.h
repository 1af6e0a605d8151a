#pragma once
// The world map's own windows and screens as its state makes them: the
// world HUD (with its world menu) and the invite-friends screen. The session
// holds the game's answer (the HUD of gui/WorldGui.h and the invite-friends
// state); the null form makes a HUD that is no window and no screen.

#include <functional>
#include <memory>

#include "game/contracts/TownWindows.h"

namespace game {

class GameState;
struct Session;

// What the HUD and its menu ask of the world state that owns them.
struct WorldHudActions {
    // Its options window goes on the window stack.
    std::function<void()> openOptions;
    // The own town is loaded.
    std::function<void()> returnToTown;
    // The invite-friends and send-gift screens over the world map.
    std::function<void()> inviteFriends;
    std::function<void()> sendGift;
};

class IWorldScreens {
public:
    virtual ~IWorldScreens() = default;
    // The HUD over the world map, owned by the caller; never null, its
    // window may be (then nothing is shown).
    virtual std::unique_ptr<ITownWindow> MakeWorldHud(Session& session, WorldHudActions actions) = 0;
    // A new invite-friends state (the caller pushes it), or null.
    virtual GameState* MakeInviteFriends() = 0;
};

// The null form.
IWorldScreens& NullWorldScreens();

}  // namespace game
