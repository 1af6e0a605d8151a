#pragma once
// The shop's lottery: the pond giver of the town shown now. The program has
// no ad layer, so no free-rubies offer.

#include "game/contracts/ShopOpeners.h"

namespace game {
class CWorkerMinigameGiver;
}

class GameShopOpeners final : public game::IShopOpeners {
public:
    bool IsFreeCashButtonVisible() const override { return false; }
    bool ShowFreeCash() override { return false; }
    bool IsLotteryGiverOnMap() const override;
    bool IsLotteryCoolingDown() const override;
    // Closing the pond selection opens the shop on `category` again.
    bool OpenPond(int category, int location) override;

private:
    static game::CWorkerMinigameGiver* Giver();
};
