#pragma once
// What a jewel tower asks of the windows: its upgrade window, taken off the
// stack again when a payment popup replaces it, and the two payment
// popups. The session holds the windows' answer; the null form opens
// nothing, so no continuation ever runs.

#include <functional>

namespace game {

class CJewelTower;

class ITowerScreens {
public:
    virtual ~ITowerScreens() = default;
    // A new upgrade window for the tower, pushed on the window stack.
    virtual void OpenUpgradeWindow(CJewelTower& tower) = 0;
    // Takes the tower's open upgrade windows off the stack (none: nothing).
    virtual void RemoveUpgradeWindow(const CJewelTower& tower) = 0;
    // The offer of the coins missing for `price` against rubies; `accepted`
    // runs once the player paid the missing coins.
    virtual void ShowInsufficientCoins(int price, std::function<void()> accepted) = 0;
    // The popup for rubies missing for `price`.
    virtual void ShowNoRubies(int price) = 0;
};

// The null form.
ITowerScreens& NullTowerScreens();

}  // namespace game
