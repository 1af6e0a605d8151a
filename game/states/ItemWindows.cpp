/*
 * Makes the inventory and plant shop windows, each owned by the caller, and holds the one factory
 * shared by the whole program.
 */
#include "game/states/ItemWindows.h"

#include <memory>
#include <utility>

#include "game/states/PlantMarketGui.h"

namespace game {

// The window takes its parts by value, so later changes to m_inventoryParts reach only windows
// made afterwards.
std::unique_ptr<IInventoryWindow> PlainItemWindowFactory::MakeInventoryWindow(
    Session& session, InventoryWindowCallbacks callbacks, int guidedItem) {
    return std::make_unique<CInventoryGui>(session, std::move(callbacks), guidedItem, m_inventoryParts);
}

std::unique_ptr<IPlantShopWindow> PlainItemWindowFactory::MakePlantShopWindow(Session& session,
                                                                              PlantShopCallbacks callbacks,
                                                                              int guidedItem) {
    return std::make_unique<CPlantMarketGui>(session, std::move(callbacks), guidedItem);
}

PlainItemWindowFactory& PlainItemWindows() {
    // Built on the first call and kept until the program exits.
    static PlainItemWindowFactory windows;
    return windows;
}

}  // namespace game
