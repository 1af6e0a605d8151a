/*
 * Provides the shared product source that lists no entries; IsStoreAvailable keeps the base
 * class's false.
 */
#include "game/online/PurchaseProducts.h"

namespace game {

namespace {

class NoProducts : public IPurchaseProducts {
public:
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override { return {}; }
};

}  // namespace

IPurchaseProducts& NullPurchaseProducts() {
    static NoProducts products;
    return products;
}

}  // namespace game
