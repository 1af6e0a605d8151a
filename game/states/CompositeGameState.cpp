/*
 * Runs a state that is made of sub-states, kept on a state machine of its own. Updates and
 * rendering go to the current sub-state. Input goes there too, but through InputTop, which drops
 * it when that sub-state takes none. Suspending remembers the top sub-state so that resuming wakes
 * the same one.
 */
#include "game/states/CompositeGameState.h"

#include "game/states/GameStateMachine.h"

namespace game {

// The machine receives a reference to an object still being constructed, so its constructor may
// keep it but must not call into it.
CompositeGameState::CompositeGameState()
    : m_subStates(std::make_unique<GameStateMachine>(static_cast<const GameState&>(*this))) {}

CompositeGameState::~CompositeGameState() {
    // Each sub-state takes its windows off the window stack before it goes.
    m_subStates->DiscardAllStates();
}

GameState* CompositeGameState::GetCurrentSubState() const {
    return m_subStates->GetCurrentState();
}

// Null when there is no sub-state or the current one takes no input, so callers test the result.
InputGameState* CompositeGameState::InputTop() const {
    return dynamic_cast<InputGameState*>(m_subStates->GetCurrentState());
}

void CompositeGameState::ResumeState() {
    const std::shared_ptr<GameState> suspended = m_suspendedTop.lock();
    m_suspendedTop.reset();
    // Resumes only the sub-state that was suspended, and only if it still exists and is still on
    // top. One pushed in the meantime was never suspended.
    if (suspended != nullptr && !m_subStates->IsEmpty() && m_subStates->GetStates().back() == suspended)
        suspended->ResumeState();
}

void CompositeGameState::SuspendState() {
    // Forgets the earlier sub-state first, so an early return leaves nothing stale to resume.
    m_suspendedTop.reset();
    if (m_subStates->IsEmpty() || m_subStates->GetStates().back() == nullptr) return;
    m_suspendedTop = m_subStates->GetStates().back();
    m_subStates->GetStates().back()->SuspendState();
}

void CompositeGameState::UpdateState() {
    m_subStates->UpdateCurrentState();
}

void CompositeGameState::RenderState() {
    m_subStates->RenderCurrentState();
}

void CompositeGameState::OnDrag(Position world, Position screen) {
    if (InputGameState* top = InputTop()) top->OnDrag(world, screen);
}

void CompositeGameState::OnTouchInputCancel() {
    if (InputGameState* top = InputTop()) top->OnTouchInputCancel();
}

void CompositeGameState::OnMapClick(Position world, Position screen) {
    if (InputGameState* top = InputTop()) top->OnMapClick(world, screen);
}

void CompositeGameState::OnElementPress(CMapElement* element) {
    if (InputGameState* top = InputTop()) top->OnElementPress(element);
}

void CompositeGameState::OnElementClick(CMapElement* element) {
    if (InputGameState* top = InputTop()) top->OnElementClick(element);
}

void CompositeGameState::OnAvatarClick(CAvatar* avatar) {
    if (InputGameState* top = InputTop()) top->OnAvatarClick(avatar);
}

bool CompositeGameState::HandleTouchPress(std::int32_t touchId, Position pos) {
    InputGameState* top = InputTop();
    return top != nullptr && top->HandleTouchPress(touchId, pos);
}

void CompositeGameState::PushSubState(GameState* state, bool cancelCurrent, std::uint8_t pushFlag,
                                      bool onTop) {
    // Recorded even when the state is null and nothing is pushed.
    m_pushFlag = pushFlag;
    if (state == nullptr) return;
    // Read before the push, since the question of cancelling concerns the sub-state that was
    // current until now.
    GameState* current = m_subStates->GetCurrentState();
    m_subStates->PushInLastPosition(state, onTop);
    if (current != nullptr && current->CanBeCancelled(cancelCurrent) && !m_subStates->IsEmpty())
        m_subStates->PopState(true);
}

}  // namespace game
