#pragma once
// The item windows (contracts/ItemWindows.h) the game's session makes: the
// inventory window CInventoryGui on layout 26, and, until the plant shop
// window comes, a plain window on layout 66 listing the shop's seeds, plots
// and plants (a tap pays and chooses; a close button).

#include <utility>

#include "game/contracts/ItemWindows.h"
#include "game/states/InventoryGui.h"

namespace game {

class PlainItemWindowFactory : public IItemWindowFactory {
public:
    std::unique_ptr<IInventoryWindow> MakeInventoryWindow(Session& session,
                                                          InventoryWindowCallbacks callbacks,
                                                          int guidedItem) override;
    std::unique_ptr<IPlantShopWindow> MakePlantShopWindow(Session& session, PlantShopCallbacks callbacks,
                                                          int guidedItem) override;
    // What the inventory windows made from now on take from the game.
    void SetInventoryParts(InventoryParts parts) { m_inventoryParts = std::move(parts); }

private:
    InventoryParts m_inventoryParts;
};

// The game's one factory.
PlainItemWindowFactory& PlainItemWindows();

// Elements of the plain windows, after the layouts' own.
struct PlainItemLayout {
    static constexpr int kPlantShopFirst = 39;
    // Offsets from the first: backdrop, title, close, a row's cell, icon,
    // name and price.
    static constexpr int kBackdrop = 0, kTitle = 1, kClose = 2;
    static constexpr int kCell = 4, kIcon = 5, kName = 6, kValue = 7;
    static constexpr float kRowStep = 64.0f;
    static constexpr int kRows = 7;
};

}  // namespace game
