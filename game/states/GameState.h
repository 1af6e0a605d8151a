#pragma once
// GameState: one screen of the game (splash, loading, town, world map, a map
// tool, a popup that blocks the map). States live on a GameStateMachine; only
// the top one is resumed, updated, rendered and suspended. A state ends itself
// with a deferred pop, never by deleting itself.

#include <cstdint>

namespace game {

class GameStateMachine;
struct Session;

// What GetType answers; the game tests these numbers.
enum GameStateType : std::int32_t {
    kStateTypeDefault = 0,
    kStateTypeQuestCongrats = 1,
    kStateTypeIdleTool = 2,
    kStateTypeMinigame = 3,
    kStateTypeWorldMap = 4,
};

// The milliseconds of this frame's update step (17 without an application).
std::int32_t FrameStepMillis();

class GameState {
public:
    GameState() = default;
    virtual ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // The state became the top of its stack (its push, or a pop uncovered it).
    virtual void ResumeState() = 0;
    // The state stops being the top: a state was pushed over it, or it is
    // about to leave. May run more than once; it releases only what it holds.
    virtual void SuspendState() {}
    virtual void UpdateState() = 0;
    virtual void RenderState() = 0;
    virtual std::int32_t GetType() const { return kStateTypeDefault; }
    // Whether a new sub-state may replace this one (CompositeGameState::PushSubState).
    virtual bool CanBeCancelled(bool /*force*/) { return true; }
    virtual bool CanShowNotifications() { return false; }
    // A state of windows only (popups, online screens, waits): when it is the
    // top of the game's own machine rather than over a map state, the frame
    // updates, draws and touches the window stack for it.
    virtual bool ShowsWindowsOnly() const { return false; }

    // Pops the top of the machine that holds this state (normally this state);
    // nothing while the state was never pushed. Deferred: carried out at the
    // machine's next update or render, and several requests pop one state.
    void PopState(bool deferred);

    // The contracts the state calls: its machine's session; the null session
    // until the state is first pushed.
    Session& GetSession() const;

    // The machine that holds the state; null until it is first pushed.
    GameStateMachine* GetMachine() const { return m_machine; }

private:
    friend class GameStateMachine;
    GameStateMachine* m_machine = nullptr;
};

}  // namespace game
