#pragma once
// The item windows (contracts/ItemWindows.h) the game's session makes: the
// inventory window CInventoryGui on layout 26 and the plant shop
// CPlantMarketGui on layout 66; and the plant a quest guides the shop to.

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
    int GetGuidedPlant() const override { return m_guidedPlant; }
    void SetGuidedPlant(int templateId) override { m_guidedPlant = templateId; }
    // What the inventory windows made from now on take from the game.
    void SetInventoryParts(InventoryParts parts) { m_inventoryParts = std::move(parts); }

private:
    InventoryParts m_inventoryParts;
    int m_guidedPlant = -1;
};

// The game's one factory.
PlainItemWindowFactory& PlainItemWindows();

}  // namespace game
