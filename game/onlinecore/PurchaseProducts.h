#pragma once
// What the shop asks of the purchase manager: a refresh of its store
// products and the shop entries it made for them (real-money packs, each
// with a price record of its own; the manager owns them), the state of its
// store as the shop's rubies tab watches it, what the store says of one
// product, and the start of a purchase (the manager alone applies the age
// gate and the purchase limits, and credits what was bought). The manager
// puts game event 211 on the bus when its product list changes. The null
// form is no manager: no store, no products, nothing refreshed or bought.

#include <string>
#include <vector>

class CMarketElement;

namespace game {

// What the store tells of one product.
struct StoreProduct {
    std::string contentId;
    std::string title;
    std::string priceText;
    std::string oldPriceText;
    // The store's discount in percent (a product on sale) and bonus percent.
    int discount = 0;
    int bonusPercent = 0;
    bool onSale = false;
    bool hasBonus = false;
};

class IPurchaseProducts {
public:
    virtual ~IPurchaseProducts() = default;
    // Asks the store for the current product list; the manager hands new
    // products to the market itself when they arrive.
    virtual void RefreshProducts() = 0;
    // The entries of the products known now, in store order.
    virtual std::vector<CMarketElement*> GetProductEntries() const = 0;
    // Whether there is a purchase manager at all.
    virtual bool HasManager() const = 0;
    // The store is talking to the device store (asking for products or
    // restoring); the shop waits meanwhile.
    virtual bool IsStoreBusy() const = 0;
    // The store's product list is known.
    virtual bool HasStoreItems() const = 0;
    // The device store takes purchases (the rubies tab's badge).
    virtual bool IsStoreAvailable() const = 0;
    // A purchase started in the shop has not ended yet.
    virtual bool IsPurchaseInProgress() const = 0;
    // The store's record of the product the entry of `templateId` sells;
    // false when the store does not know it.
    virtual bool FindStoreProduct(int templateId, StoreProduct& out) const = 0;
    // Starts buying the product of `templateId`, recorded for the shop's
    // tracking `location`; false when no purchase started.
    virtual bool StartPurchase(int templateId, int location) = 0;
    // The store's running promotion: its name and the time it has left
    // ("hh:mm:ss"); false when it runs none.
    virtual bool GetPromotion(std::string& /*name*/, std::string& /*remaining*/) const { return false; }
};

// The game event the manager sends when its product list changed.
inline constexpr int kStoreProductsChangedEvent = 211;

// The null form.
IPurchaseProducts& NullPurchaseProducts();

}  // namespace game
