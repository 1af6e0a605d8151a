/*
 * Gives callers one place to reach the tower screens: an unowned pointer that can be swapped,
 * backed by a do-nothing object, so a call through the getter never needs a null test.
 */
#include "game/map/TowerScreens.h"

namespace game {

namespace {

class NullTowerScreens : public ITowerScreens {
public:
    void OpenUpgradeWindow(CJewelTower& /*tower*/) override {}
    void RemoveUpgradeWindow(const CJewelTower& /*tower*/) override {}
    void ShowInsufficientCoins(int /*price*/, std::function<void()> /*accepted*/) override {}
    void ShowNoRubies(int /*price*/) override {}
};

NullTowerScreens g_nullScreens;
ITowerScreens* g_screens = nullptr;

}  // namespace

ITowerScreens& GetTowerScreens() {
    return g_screens != nullptr ? *g_screens : g_nullScreens;
}

// Null brings the do-nothing screens back.
void SetTowerScreens(ITowerScreens* screens) {
    g_screens = screens;
}

}  // namespace game
