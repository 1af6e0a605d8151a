#include "game/contracts/BuyStateMaker.h"

#include "game/states/GS_BuyElementState.h"
#include "game/states/TownNeighbours.h"

namespace game {

namespace {

// The town's own buy state, with no required amount.
class TownBuyStateMaker : public IBuyStateMaker {
public:
    GameState* MakeBuyState(int itemId, int category, std::uint8_t visiting, int location, CGui*,
                            int flag) override {
        return new GS_BuyElementState(itemId, category, visiting, location, 0, flag != 0);
    }
};

}  // namespace

IBuyStateMaker& OwnBuyStateMaker() {
    static TownBuyStateMaker maker;
    return maker;
}

}  // namespace game
