#pragma once
// The shop's lottery: the pond giver of the town shown now; the free-rubies
// button and offer: the ad services' (none while they are unset).

#include "game/ads/AdServices.h"
#include "game/contracts/ShopOpeners.h"

namespace game {
class CWorkerMinigameGiver;
}

class GameShopOpeners final : public game::IShopOpeners {
public:
    void SetAds(game::IAdServices* ads) { m_ads = ads; }
    bool IsFreeCashButtonVisible() const override { return m_ads != nullptr && m_ads->IsCashButtonVisible(); }
    bool ShowFreeCash() override { return m_ads != nullptr && m_ads->ShowFreeCash(); }
    bool IsLotteryGiverOnMap() const override;
    bool IsLotteryCoolingDown() const override;
    // Closing the pond selection opens the shop on `category` again.
    bool OpenPond(int category, int location) override;

private:
    static game::CWorkerMinigameGiver* Giver();
    game::IAdServices* m_ads = nullptr;
};
