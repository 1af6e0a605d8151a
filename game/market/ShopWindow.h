#pragma once
// The plain shop window (contracts/ShopWindow.h): until the shop's window
// subsystem comes, the game's session makes the shop window with the plain
// factory, a plain window on the shop layouts (38 tablet, 39 wide phone, 35
// otherwise): the thirteen tabs, the tab's entries with icon, name and
// price, a tap chooses, its close button closes.
//
// Also here: the category of the tab the shop showed when it last closed
// (0 before the first close) and the resting row of its item list.

#include <memory>
#include <vector>

#include "game/contracts/ShopWindow.h"

namespace game {

class PlainShopWindowFactory : public IShopWindowFactory {
public:
    std::unique_ptr<IShopWindow> MakeShopWindow(Session& session,
                                                const std::vector<const CMarketCategory*>& categories,
                                                ShopWindowCallbacks callbacks,
                                                const ShopWindowArgs& args) override;
    // The last item a plain window was guided to; -1 before any.
    int GetGuidedItemId() const override;
    static void ResetForTests();
};

// The one plain factory.
IShopWindowFactory& PlainShopWindows();

// The category value of the tab shown at the shop's last close; 0 before.
int GetLastShopCategory();
void SetLastShopCategory(int category);
// The resting position of the shop's item list at its last close; 0 before.
int GetLastShopRow();
void SetLastShopRow(int row);
// Both back to their start values (the game does it when it ends).
void ForgetLastShopPlace();

}  // namespace game
