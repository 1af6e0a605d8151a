#pragma once
// GameStateMachine: a stack of game states (the game's own, and one inside
// every composite state). It owns its states through shared pointers: a state
// is deleted when it leaves the stack and nobody else holds it. Every push and
// every pop that uncovers a state restarts the game's frame time, so the time
// a change took is not run as game time.

#include <cstddef>
#include <deque>
#include <memory>

namespace game {

class GameState;
class IGameHost;
struct Session;

class GameStateMachine {
public:
    using StatePtr = std::shared_ptr<GameState>;

    // The game's machine: its states answer their contracts through
    // `session`, which outlives the machine.
    explicit GameStateMachine(Session& session) : m_session(&session) {}
    // The sub-state machine of a composite state: its states answer through
    // the session of the machine that holds `owner` (the null session while
    // `owner` is on none).
    explicit GameStateMachine(const GameState& owner) : m_owner(&owner) {}
    // Releases the states, top first, without suspending them.
    ~GameStateMachine();
    GameStateMachine(const GameStateMachine&) = delete;
    GameStateMachine& operator=(const GameStateMachine&) = delete;

    // Suspends the top and makes `state` the resumed top; the machine owns it.
    // A null state is ignored.
    void PushState(GameState* state);
    // With `onTop` false over a live top: queues `state` at the bottom, where
    // it waits unresumed until the states above it are popped. Otherwise (or
    // on an empty stack) makes it the resumed top without suspending the old
    // one. A null state is ignored.
    void PushInLastPosition(GameState* state, bool onTop);
    // Pops the top: deferred, at the next update or render (several requests
    // pop one state); else at once, resuming the state it uncovers. Nothing on
    // an empty stack.
    void PopState(bool deferred);
    // Removes every state under the top, resuming and suspending each on its
    // way out; the top stays alone and is resumed again.
    void PopAllPrevStates();
    // True while PopAllPrevStates resumes the states under the top only to
    // remove them: such a resume should do no work for a screen that will
    // not be seen.
    bool IsUnwinding() const { return m_unwinding; }
    // Empties the stack at once, resuming each uncovered state before it is
    // suspended and removed in turn; clears both pending requests.
    void PopAllStates();
    // Requests PopAllStates at the next update or render.
    void PopAllStatesDeferred() { m_popAllPending = true; }
    // Suspends and removes every state, top first, resuming none (a data
    // reload, the teardown of a composite state); clears both requests.
    void DiscardAllStates();

    // The pending pops, then the top's UpdateState (RenderState).
    void UpdateCurrentState();
    void RenderCurrentState();

    Session& GetSession() const;
    // `session` answers from now on (a test's session of fakes).
    void UseSession(Session& session) {
        m_session = &session;
        m_owner = nullptr;
    }

    // The top state; null on an empty stack.
    GameState* GetCurrentState() const;
    std::size_t GetStateCount() const { return m_states.size(); }
    bool IsEmpty() const { return m_states.empty(); }
    bool IsPopPending() const { return m_popPending; }
    bool IsPopAllPending() const { return m_popAllPending; }
    // Bottom first.
    const std::deque<StatePtr>& GetStates() const { return m_states; }

private:
    // The session's game clock restarts: a change is not run as game time.
    void ResetFrameTime() const;
    void RunPendingPops();
    // Suspends and removes the top; resumes the new top, when there is one.
    void PopTopAndResume();
    void Adopt(GameState* state);

    Session* m_session = nullptr;
    const GameState* m_owner = nullptr;
    std::deque<StatePtr> m_states;  // back = top
    bool m_popAllPending = false;
    bool m_popPending = false;
    bool m_unwinding = false;
};

// The top of the game's machine; null when there is no machine, the stack
// is empty or its top is null.
GameState* CurrentStateOf(IGameHost& host);

}  // namespace game
