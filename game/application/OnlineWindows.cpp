/*
 * Supplies two function-local singletons, each built on its first call: one puts the gift state
 * over the composite state now running, the other gives the world HUD a factory that makes a new
 * invite-friends state at every call.
 */
#include "game/application/OnlineWindows.h"

#include <memory>

#include "game/contracts/Session.h"
#include "game/gui/WorldGui.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_InviteFriends.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

class PlainScreens final : public NoOnlineScreens {
public:
    bool OpenSendGift(Session& session, const std::string& friendId) override {
        GameStateMachine* machine = session.gameHost.GetStateMachine();
        auto* map =
            machine != nullptr ? dynamic_cast<CompositeGameState*>(machine->GetCurrentState()) : nullptr;
        // A missing state machine, no current state and a state of another type all arrive here as
        // null, so the caller gets false and no gift state is created.
        if (map == nullptr) return false;
        map->PushSubState(new GS_SendGift(friendId), true, 0, false);
        return true;
    }
};

}  // namespace

IWorldScreens& GameWorldScreens() {
    static WorldHudScreens screens([]() -> GameState* { return new GS_InviteFriends(nullptr); });
    return screens;
}

IOnlineScreens& PlainOnlineScreens() {
    static PlainScreens screens;
    return screens;
}

}  // namespace game
