/*
 * Provides a shared maker that starts no round: callers get null for any template id.
 */
#include "game/contracts/WormRounds.h"

namespace game {

namespace {

class NoWormRounds : public IWormRounds {
public:
    GameState* MakeRound(Session&, int) override { return nullptr; }
};

}  // namespace

IWormRounds& NullWormRounds() {
    static NoWormRounds rounds;
    return rounds;
}

}  // namespace game
