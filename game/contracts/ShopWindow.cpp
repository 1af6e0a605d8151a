/*
 * Supplies a factory whose windows are real objects without a GUI window behind them.
 */
#include "game/contracts/ShopWindow.h"

namespace game {

namespace {

class NoShopWindow : public IShopWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void GuideToItem(int) override {}
};

class NoShopWindows : public IShopWindowFactory {
public:
    std::unique_ptr<IShopWindow> MakeShopWindow(Session&, const std::vector<const CMarketCategory*>&,
                                                ShopWindowCallbacks, const ShopWindowArgs&) override {
        // An object instead of null keeps the factory's never-null promise; each call makes a new
        // one for the caller to own, whose GetWindow must still be tested for null.
        return std::make_unique<NoShopWindow>();
    }
    int GetGuidedItemId() const override { return -1; }
};

}  // namespace

IShopWindowFactory& NullShopWindows() {
    static NoShopWindows windows;
    return windows;
}

}  // namespace game
