#pragma once
// MinigameGameState: the base of the full-screen minigame states. It takes
// no map touch, reports state type 3 and, from its construction to its
// destruction, keeps the game's minigame flag set (the town's music, the
// info bar and the shop read it through ITownHost::IsMapInputActive). The
// flag is not a count: the last construction or destruction decides it.
// Resuming, updating, rendering and pausing are the concrete minigame's.

#include "game/states/InputGameState.h"

namespace game {

class ITownHost;

class MinigameGameState : public InputGameState {
public:
    // `host` (the session's townHost) outlives the state.
    explicit MinigameGameState(ITownHost& host);
    ~MinigameGameState() override;

    std::int32_t GetType() const override { return kStateTypeMinigame; }
    // The game's pause and the pause menus: paused or not, and whether to
    // ask the player to resume.
    virtual void SetPaused(bool paused, bool askToResume) = 0;

private:
    ITownHost& m_host;
};

}  // namespace game
