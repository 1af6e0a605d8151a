/*
 * Supplies inert item windows through one shared factory. Each Make call returns a new window
 * object that the caller owns, while the factory itself keeps no state.
 */
#include "game/contracts/ItemWindows.h"

namespace game {

namespace {

class NoInventoryWindow : public IInventoryWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void SelectTab(int) override {}
    int GetTab() const override { return -1; }
    void GuideToItem(int) override {}
};

class NoPlantShopWindow : public IPlantShopWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void ClearGuidedPlant() override {}
};

class NoItemWindows : public IItemWindowFactory {
public:
    // The result is never null, but its GetWindow is: test that before using the CGui. The
    // callbacks are discarded here, so none of them ever runs.
    std::unique_ptr<IInventoryWindow> MakeInventoryWindow(Session&, InventoryWindowCallbacks, int) override {
        return std::make_unique<NoInventoryWindow>();
    }
    std::unique_ptr<IPlantShopWindow> MakePlantShopWindow(Session&, PlantShopCallbacks, int) override {
        return std::make_unique<NoPlantShopWindow>();
    }
    int GetGuidedPlant() const override { return -1; }
    // The id is not kept; GetGuidedPlant still answers -1 afterwards.
    void SetGuidedPlant(int) override {}
};

}  // namespace

IItemWindowFactory& NullItemWindows() {
    static NoItemWindows windows;
    return windows;
}

}  // namespace game
