#pragma once
// A purchase manager for tests of what watches the store: it may be missing,
// its store available or not; it knows no product and starts no purchase.

#include <vector>

#include "game/onlinecore/PurchaseProducts.h"

namespace game::harness {

struct StoreStandIn : IPurchaseProducts {
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override { return {}; }
    bool HasManager() const override { return manager; }
    bool IsStoreBusy() const override { return false; }
    bool HasStoreItems() const override { return false; }
    bool IsStoreAvailable() const override { return available; }
    bool IsPurchaseInProgress() const override { return false; }
    bool FindStoreProduct(int, StoreProduct&) const override { return false; }
    bool StartPurchase(int, int) override { return false; }
    bool manager = true;
    bool available = false;
};

}  // namespace game::harness
