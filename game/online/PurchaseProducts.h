#pragma once
// What the shop asks of the purchase manager: a refresh of its store
// products and the shop entries it made for them (real-money packs, each
// with a price record of its own; the manager owns them). The null form has
// no products, no available store and refreshes nothing.

#include <vector>

class CMarketElement;

namespace game {

class IPurchaseProducts {
public:
    virtual ~IPurchaseProducts() = default;
    // Asks the store for the current product list; the manager hands new
    // products to the market itself when they arrive.
    virtual void RefreshProducts() = 0;
    // The entries of the products known now, in store order.
    virtual std::vector<CMarketElement*> GetProductEntries() const = 0;
    // Whether the device's store takes purchases now.
    virtual bool IsStoreAvailable() const { return false; }
};

// The null form.
IPurchaseProducts& NullPurchaseProducts();

}  // namespace game
