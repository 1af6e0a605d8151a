#pragma once
// CompositeGameState: a state with a stack of sub-states of its own (the town,
// the world map, the map tools). Its update, render, suspend and map input go
// to the top sub-state; tools, dialogues and popups over the map are pushed
// with PushSubState. It owns its sub-states: they are suspended, top first,
// before they are destroyed with it.

#include <cstdint>
#include <memory>

#include "game/states/InputGameState.h"

namespace game {

class GameStateMachine;

class CompositeGameState : public InputGameState {
public:
    CompositeGameState();
    // Suspends and removes the sub-states, top first, then deletes the stack.
    ~CompositeGameState() override;

    // Resumes the top sub-state when this state's suspend suspended it (a
    // sub-state pushed since was resumed by its push).
    void ResumeState() override;
    // Suspends the top sub-state.
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override;

    // Each goes to the top sub-state when it takes map input; else nothing
    // (HandleTouchPress answers false).
    void OnDrag(Position world, Position screen) override;
    void OnTouchInputCancel() override;
    void OnMapClick(Position world, Position screen) override;
    void OnElementPress(CMapElement* element) override;
    void OnElementClick(CMapElement* element) override;
    void OnAvatarClick(CAvatar* avatar) override;
    bool HandleTouchPress(std::int32_t touchId, Position pos) override;

    // Queues `state` under the current sub-state (`onTop` false) or puts it on
    // top without suspending the current one (`onTop` true). When the current
    // sub-state agrees to be cancelled (CanBeCancelled(cancelCurrent)), a
    // deferred pop then removes the top at the sub-stack's next update or
    // render: the old sub-state with `onTop` false, the new one with `onTop`
    // true. `pushFlag` is kept for the derived state. A null state is ignored.
    virtual void PushSubState(GameState* state, bool cancelCurrent, std::uint8_t pushFlag, bool onTop);

    GameStateMachine& GetSubStates() { return *m_subStates; }
    const GameStateMachine& GetSubStates() const { return *m_subStates; }
    // The top sub-state; null when there is none.
    GameState* GetCurrentSubState() const;
    std::uint8_t GetPushFlag() const { return m_pushFlag; }
    // The pushed tool or popup that set the flag has gone.
    void ResetPushFlag() { m_pushFlag = 0; }

private:
    // The top sub-state when it takes map input.
    InputGameState* InputTop() const;

    std::unique_ptr<GameStateMachine> m_subStates;
    // The top sub-state SuspendState suspended, until ResumeState.
    std::weak_ptr<GameState> m_suspendedTop;
    std::uint8_t m_pushFlag = 0;
};

}  // namespace game
