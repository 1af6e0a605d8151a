#pragma once
// CJewelTowerScreens: the windows' answer to what a jewel tower asks of
// them (map/TowerScreens.h): its upgrade window on the stack, which the
// stack deletes whenever it leaves, and the stock popups for missing coins
// and rubies. The game object registers it. Main thread only.

#include "game/map/TowerScreens.h"

namespace game {

class CJewelTowerScreens : public ITowerScreens {
public:
    // Makes the windows answer the towers; Unregister restores the null form.
    static void Register();
    static void Unregister();

    void OpenUpgradeWindow(CJewelTower& tower) override;
    void RemoveUpgradeWindow(const CJewelTower& tower) override;
    void ShowInsufficientCoins(int price, std::function<void()> accepted) override;
    void ShowNoRubies(int price) override;
};

}  // namespace game
