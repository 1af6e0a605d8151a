#include "game/states/GameState.h"

#include "game/states/GameStateMachine.h"

namespace game {

void GameState::PopState(bool deferred) {
    if (m_machine != nullptr) m_machine->PopState(deferred);
}

}  // namespace game
