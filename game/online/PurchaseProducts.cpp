#include "game/online/PurchaseProducts.h"

namespace game {

namespace {

class NullPurchaseProducts : public IPurchaseProducts {
public:
    void RefreshProducts() override {}
    std::vector<CMarketElement*> GetProductEntries() const override { return {}; }
};

NullPurchaseProducts g_nullProducts;
IPurchaseProducts* g_products = nullptr;

}  // namespace

IPurchaseProducts& GetPurchaseProducts() {
    return g_products != nullptr ? *g_products : g_nullProducts;
}

void SetPurchaseProducts(IPurchaseProducts* products) {
    g_products = products;
}

}  // namespace game
