#pragma once
// The plain item windows (contracts/ItemWindows.h) the game's session makes
// until the inventory and plant shop windows come: a plain window on layout
// 26 listing the player's stored items and spells (a tap uses one; a shop
// and a close button) and a plain window on layout 66 listing the shop's
// seeds, plots and plants (a tap pays and chooses; a close button).

#include "game/contracts/ItemWindows.h"

namespace game {

class PlainItemWindowFactory : public IItemWindowFactory {
public:
    std::unique_ptr<IInventoryWindow> MakeInventoryWindow(Session& session,
                                                          InventoryWindowCallbacks callbacks,
                                                          int guidedItem) override;
    std::unique_ptr<IPlantShopWindow> MakePlantShopWindow(Session& session, PlantShopCallbacks callbacks,
                                                          int guidedItem) override;
};

// The one plain factory.
IItemWindowFactory& PlainItemWindows();

// Elements of the plain windows, after the layouts' own.
struct PlainItemLayout {
    static constexpr int kInventoryFirst = 181;
    static constexpr int kPlantShopFirst = 39;
    // Offsets from the first: backdrop, title, close, shop (inventory
    // only), a row's cell, icon, name and count or price.
    static constexpr int kBackdrop = 0, kTitle = 1, kClose = 2, kShop = 3;
    static constexpr int kCell = 4, kIcon = 5, kName = 6, kValue = 7;
    static constexpr float kRowStep = 64.0f;
    static constexpr int kRows = 7;
};

}  // namespace game
