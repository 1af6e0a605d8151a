/*
 * Runs the suspend, removal and resume steps that keep the top of the stack the one live state. An
 * immediate PopState goes through PopTopAndResume, while deferred requests only set flags that
 * RunPendingPops reads before the next update or render. A state may change the stack from inside
 * its own callbacks, so the code holds a shared pointer to it across each such call.
 */
#include "game/states/GameStateMachine.h"

#include <algorithm>

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/states/GameState.h"

namespace game {

GameState* CurrentStateOf(IGameHost& host) {
    GameStateMachine* machine = host.GetStateMachine();
    return machine != nullptr ? machine->GetCurrentState() : nullptr;
}

void GameStateMachine::ResetFrameTime() const {
    GetSession().gameHost.ResetFrameTime();
}

Session& GameStateMachine::GetSession() const {
    // A sub-state machine asks its owner, which asks the machine it is on, and so on up to a
    // machine that was given a session.
    if (m_owner != nullptr) return m_owner->GetSession();
    return *m_session;
}

GameStateMachine::~GameStateMachine() {
    // Top first, as the states were stacked.
    while (!m_states.empty()) m_states.pop_back();
}

void GameStateMachine::Adopt(GameState* state) {
    state->m_machine = this;
}

void GameStateMachine::PushState(GameState* state) {
    if (state == nullptr) return;
    Adopt(state);
    // Starts a new reference count, so a state that a shared pointer already owns must not be
    // passed in.
    StatePtr owned(state);
    if (!m_states.empty()) {
        StatePtr top = m_states.back();
        top->SuspendState();
    }
    m_states.push_back(owned);
    ResetFrameTime();
    owned->ResumeState();
}

void GameStateMachine::PushInLastPosition(GameState* state, bool onTop) {
    if (state == nullptr) return;
    Adopt(state);
    StatePtr owned(state);
    // With A below B on the stack, queuing C gives C, A, B; C is first resumed when both others
    // have been popped.
    if (!m_states.empty() && !onTop) {
        m_states.push_front(owned);
        return;
    }
    if (onTop) {
        m_states.push_back(owned);
    } else {
        m_states.push_front(owned);
    }
    ResetFrameTime();
    owned->ResumeState();
}

void GameStateMachine::PopTopAndResume() {
    StatePtr top = m_states.back();
    top->SuspendState();
    // The state the suspend ran on leaves, even if it moved the stack.
    auto it = std::find(m_states.rbegin(), m_states.rend(), top);
    // The base of a reverse iterator lies one element further up, so std::next is needed for erase
    // to hit the found state itself.
    if (it != m_states.rend()) m_states.erase(std::next(it).base());
    top.reset();
    if (!m_states.empty()) {
        ResetFrameTime();
        StatePtr next = m_states.back();
        next->ResumeState();
    }
}

void GameStateMachine::PopState(bool deferred) {
    if (m_states.empty()) return;
    if (deferred) {
        m_popPending = true;
        return;
    }
    PopTopAndResume();
}

// With A, B, C and C on top: C is suspended and set aside, B is resumed, suspended and removed,
// then A likewise, and C returns alone. A lone state is resumed again without a suspend.
void GameStateMachine::PopAllPrevStates() {
    if (m_states.empty()) return;
    StatePtr held = m_states.back();
    m_states.pop_back();
    if (!m_states.empty()) {
        held->SuspendState();
        m_unwinding = true;
        StatePtr next = m_states.back();
        next->ResumeState();
    }
    while (!m_states.empty()) PopTopAndResume();
    m_unwinding = false;
    m_states.push_back(held);
    ResetFrameTime();
    held->ResumeState();
}

void GameStateMachine::PopAllStates() {
    while (!m_states.empty()) PopTopAndResume();
    m_popAllPending = false;
    m_popPending = false;
}

void GameStateMachine::DiscardAllStates() {
    while (!m_states.empty()) {
        StatePtr top = m_states.back();
        top->SuspendState();
        auto it = std::find(m_states.rbegin(), m_states.rend(), top);
        if (it != m_states.rend()) m_states.erase(std::next(it).base());
    }
    m_popAllPending = false;
    m_popPending = false;
}

void GameStateMachine::RunPendingPops() {
    // When both requests are pending, this one empties the stack and the single pop then finds
    // nothing to remove.
    if (m_popAllPending) {
        while (!m_states.empty()) PopTopAndResume();
        m_popAllPending = false;
    }
    if (m_popPending) {
        // Cleared first: a state the pop uncovers may ask to leave at once.
        m_popPending = false;
        if (!m_states.empty()) PopTopAndResume();
    }
}

void GameStateMachine::UpdateCurrentState() {
    RunPendingPops();
    if (m_states.empty()) return;
    // Held for the call: a state that pops itself at once is deleted after
    // its update returns, not inside it.
    StatePtr top = m_states.back();
    top->UpdateState();
}

void GameStateMachine::RenderCurrentState() {
    RunPendingPops();
    if (m_states.empty()) return;
    StatePtr top = m_states.back();
    top->RenderState();
}

GameState* GameStateMachine::GetCurrentState() const {
    return m_states.empty() ? nullptr : m_states.back().get();
}

}  // namespace game
