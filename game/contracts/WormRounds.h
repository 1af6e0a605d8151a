#pragma once
// The whack-a-worm rounds the minigame launcher starts over the town: a
// round's state, to push on the town state's sub-states
// (`PushSubState(state, true, 0, false)`). The game's answer plays the round
// (WhackAWormRounds(), game/minigames/whackaworm); the null form makes none.

namespace game {

class GameState;
struct Session;

class IWormRounds {
public:
    virtual ~IWormRounds() = default;
    // A new round offered by the town element of the template id (0: none);
    // null when no round can be made. The caller's machine owns the state.
    virtual GameState* MakeRound(Session& session, int hostTemplateId) = 0;
};

IWormRounds& NullWormRounds();

}  // namespace game
