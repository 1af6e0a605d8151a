#include "game/states/StateServices.h"

#include "game/states/GameEventManager.h"
#include "game/states/GameHost.h"
#include "game/states/GameStateMachine.h"
#include "game/states/LoadingStates.h"

namespace game {

void GameStateServices::CreateGameEventManager() {
    GameEventManager::CreateInstance();
}

void GameStateServices::DestroyGameEventManager() {
    GameEventManager::DestroyInstance();
}

void GameStateServices::ClearStateStack() {
    if (GameStateMachine* machine = GetGameHost().GetStateMachine()) machine->DiscardAllStates();
}

void GameStateServices::PushLoadingState(const std::string& mapName, int mode) {
    IGameHost& host = GetGameHost();
    GameStateMachine* machine = host.GetStateMachine();
    if (machine == nullptr) return;
    LoadingRequest request;
    request.mapName = mapName;
    request.mode = mode;
    request.resetMarketAndWorld = true;
    request.introPending = !host.WasIntroStoryFinished();
    machine->PushState(GetLoadingStateFactory().MakeLoadingState(request));
}

}  // namespace game
