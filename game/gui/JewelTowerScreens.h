#pragma once
// CJewelTowerScreens: the windows' answer to what a jewel tower asks of
// them (map/TowerScreens.h): its upgrade window on the stack, which the
// stack deletes whenever it leaves, and the stock popups for missing coins
// and rubies, opened over the window stack's session. The game's session
// holds one. Main thread only.

#include "game/contracts/TowerScreens.h"

namespace game {

class CJewelTowerScreens : public ITowerScreens {
public:
    void OpenUpgradeWindow(CJewelTower& tower) override;
    void RemoveUpgradeWindow(const CJewelTower& tower) override;
    void ShowInsufficientCoins(int price, std::function<void()> accepted) override;
    void ShowNoRubies(int price) override;
};

}  // namespace game
