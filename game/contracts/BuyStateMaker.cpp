/*
 * Supplies a shared maker that returns null for any request, so callers must check before pushing
 * the state.
 */
#include "game/contracts/BuyStateMaker.h"

namespace game {

namespace {

class NoBuyState : public IBuyStateMaker {
public:
    GameState* MakeBuyState(int, int, std::uint8_t, int, CGui*, int) override { return nullptr; }
};

}  // namespace

IBuyStateMaker& NullBuyStateMaker() {
    static NoBuyState maker;
    return maker;
}

}  // namespace game
