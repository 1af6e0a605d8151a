#pragma once
// How the states make the buy state, the shop over the town: the guided item
// (0: none), the shop category, the visiting byte, the purchase location, the
// parent window (none) and a flag. The session holds the states' own maker
// (OwnBuyStateMaker(): the town's GS_BuyElementState, the flag marking the
// guided item); the null form makes none.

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

// The null form.
IBuyStateMaker& NullBuyStateMaker();

}  // namespace game
