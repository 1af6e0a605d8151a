#pragma once
// How the states make the buy state, the shop over the town: the guided item
// (0: none), the shop category, the visiting byte, the purchase location, the
// parent window (none) and a flag. Unless another maker is registered, the
// town's GS_BuyElementState is made (the flag marks the guided item).

#include <cstdint>

namespace game {

class CGui;
class GameState;

class IBuyStateMaker {
public:
    virtual ~IBuyStateMaker() = default;
    // A new state the caller pushes (and then owns through its machine); null
    // when there is no buy state.
    virtual GameState* MakeBuyState(int itemId, int category, std::uint8_t visiting, int location,
                                    CGui* parent, int flag) = 0;
};

class NullBuyStateMaker : public IBuyStateMaker {
public:
    GameState* MakeBuyState(int, int, std::uint8_t, int, CGui*, int) override { return nullptr; }
};

// The registered maker, or the one of GS_BuyElementState.
IBuyStateMaker& GetBuyStateMaker();
// `maker` (not owned) makes from now on; null restores the null form.
void SetBuyStateMaker(IBuyStateMaker* maker);

}  // namespace game
