/*
 * Passes the game's load, teardown and reload requests on to the event manager singleton and to
 * the host's state machine. The machine is looked up on each call, so it may appear or vanish
 * between calls.
 */
#include "game/states/StateServices.h"

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/states/GameEventManager.h"
#include "game/states/GameStateMachine.h"

namespace game {

void GameStateServices::CreateGameEventManager() {
    GameEventManager::CreateInstance();
}

void GameStateServices::DestroyGameEventManager() {
    GameEventManager::DestroyInstance();
}

void GameStateServices::ClearStateStack() {
    if (GameStateMachine* machine = m_host.GetStateMachine()) machine->DiscardAllStates();
}

void GameStateServices::PushLoadingState(const std::string& mapName, int mode) {
    GameStateMachine* machine = m_host.GetStateMachine();
    if (machine == nullptr) return;
    LoadingRequest request;
    request.mapName = mapName;
    request.mode = mode;
    request.resetMarketAndWorld = true;
    // The intro stays pending until the host reports its story finished, so a reload in the middle
    // of it carries it over.
    request.introPending = !m_host.WasIntroStoryFinished();
    machine->PushState(machine->GetSession().loadingStateFactory.MakeLoadingState(request));
}

}  // namespace game
