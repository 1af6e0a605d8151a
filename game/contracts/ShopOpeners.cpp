/*
 * Refuses each request of the shop for another screen through one shared object without state.
 */
#include "game/contracts/ShopOpeners.h"

namespace game {

namespace {

class NoShopOpeners : public IShopOpeners {
public:
    bool IsFreeCashButtonVisible() const override { return false; }
    bool ShowFreeCash() override { return false; }
    bool IsLotteryGiverOnMap() const override { return false; }
    // False does not mean a game is ready: IsLotteryGiverOnMap is false as well, so read the two
    // together.
    bool IsLotteryCoolingDown() const override { return false; }
    bool OpenPond(int, int) override { return false; }
};

}  // namespace

IShopOpeners& NullShopOpeners() {
    static NoShopOpeners openers;
    return openers;
}

}  // namespace game
