#include "game/onlinecore/PurchaseProducts.h"

namespace game {

namespace {

class NoProducts : public IPurchaseProducts {
public:
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override { return {}; }
    bool HasManager() const override { return false; }
    bool IsStoreBusy() const override { return false; }
    bool HasStoreItems() const override { return false; }
    bool IsStoreAvailable() const override { return false; }
    bool IsPurchaseInProgress() const override { return false; }
    bool FindStoreProduct(int, StoreProduct&) const override { return false; }
    bool StartPurchase(int, int) override { return false; }
};

}  // namespace

IPurchaseProducts& NullPurchaseProducts() {
    static NoProducts products;
    return products;
}

}  // namespace game
