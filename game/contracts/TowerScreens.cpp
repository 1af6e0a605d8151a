/*
 * Takes a tower's window requests and ignores them, through one shared object without state.
 */
#include "game/contracts/TowerScreens.h"

namespace game {

namespace {

class NoScreens : public ITowerScreens {
public:
    void OpenUpgradeWindow(CJewelTower& /*tower*/) override {}
    void RemoveUpgradeWindow(const CJewelTower& /*tower*/) override {}
    // `accepted` is held by value and destroyed unrun on return, so a purchase that waits for it
    // does not go on.
    void ShowInsufficientCoins(int /*price*/, std::function<void()> /*accepted*/) override {}
    void ShowNoRubies(int /*price*/) override {}
};

}  // namespace

ITowerScreens& NullTowerScreens() {
    static NoScreens screens;
    return screens;
}

}  // namespace game
