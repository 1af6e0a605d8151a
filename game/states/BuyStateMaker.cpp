#include "game/states/BuyStateMaker.h"

#include "game/states/GS_BuyElementState.h"

namespace game {

namespace {
// The town's own buy state, with no required amount.
class OwnBuyStateMaker : public IBuyStateMaker {
public:
    GameState* MakeBuyState(int itemId, int category, std::uint8_t visiting, int location, CGui*,
                            int flag) override {
        return new GS_BuyElementState(itemId, category, visiting, location, 0, flag != 0);
    }
};
OwnBuyStateMaker g_ownMaker;
IBuyStateMaker* g_maker = nullptr;
}  // namespace

IBuyStateMaker& GetBuyStateMaker() {
    return g_maker != nullptr ? *g_maker : g_ownMaker;
}

void SetBuyStateMaker(IBuyStateMaker* maker) {
    g_maker = maker;
}

}  // namespace game
