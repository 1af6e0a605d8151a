#include "game/states/GameState.h"

#include "game/contracts/Session.h"
#include "game/states/GameStateMachine.h"

namespace game {

Session& GameState::GetSession() const {
    return m_machine != nullptr ? m_machine->GetSession() : NullSession();
}

void GameState::PopState(bool deferred) {
    if (m_machine != nullptr) m_machine->PopState(deferred);
}

}  // namespace game
