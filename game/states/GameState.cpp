/*
 * Answers a state's questions through the machine that holds it, with fallbacks while there is no
 * machine or application.
 */
#include "game/states/GameState.h"

#include "game/contracts/Session.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

std::int32_t FrameStepMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<std::int32_t>(application->GetFrameTime().millis) : 17;
}

Session& GameState::GetSession() const {
    // The machine pointer stays set after a pop, so a popped state still reaches its session.
    return m_machine != nullptr ? m_machine->GetSession() : NullSession();
}

void GameState::PopState(bool deferred) {
    if (m_machine != nullptr) m_machine->PopState(deferred);
}

}  // namespace game
