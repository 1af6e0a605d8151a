#pragma once
// The device-store adapter for products and payments: asks the device's
// store for the products a confirmation names, keeps what it answers (one
// item record and one product per identifier), formats prices in the
// store's locale and adds payments for known products. No lock: the store
// answers inside its pump, which runs on the thread of the billing
// service's update, as buyProduct and every other call do.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"
#include "platform/devicestore/DeviceStore.h"

namespace iap {

// One product as the device store answered it.
struct AppleItemInfo {
    std::string productId;
    std::string title;
    std::string description;     // without white space or line breaks at its ends
    std::string formattedPrice;  // in the store's locale
    std::string localeIdentifier;
    std::string currencyCode;    // empty without a store locale
    std::string currencySymbol;  // empty without a store locale
    double price = 0.0;
};

class StoreDelegate : public HookAllocated, public platform::ProductsRequestDelegate {
public:
    enum State { kStateFailed = -1, kStateIdle = 0, kStateRunning = 1, kStateAnswered = 2 };
    using ItemInfoMap = std::map<std::string, AppleItemInfo, std::less<>,
                                 IapAllocator<std::pair<const std::string, AppleItemInfo>>>;

    // Over the default device store.
    StoreDelegate();
    explicit StoreDelegate(platform::DeviceStore& store);
    // Cancels a running request and forgets every product.
    ~StoreDelegate() override;
    StoreDelegate(const StoreDelegate&) = delete;
    StoreDelegate& operator=(const StoreDelegate&) = delete;

    // Starts a product request for the identifiers; ignored for an empty list
    // or while one runs.
    void requestProductData(const std::vector<const char*>& identifiers);
    void cancelProductsRequest();
    // 0 idle, 1 a request runs, 2 answered, -1 the store failed the request.
    int getState() const { return m_state; }
    // The products of the last answer (not a copy).
    const ItemInfoMap& getMerchantItemInfo() const { return m_itemInfo; }
    // Adds a payment of one: 0, 0x80000002 for no identifier, 0x80002001
    // for one the last answer did not hold.
    Code buyProduct(const char* productId);
    // The price as the store's locale shows it, with its currency code and
    // symbol; without a store locale, as "UKN" in "US", "en" (code and
    // symbol then untouched). 0.
    int localizePrice(double price, std::string& formatted, std::string& currencyCode,
                      std::string& currencySymbol) const;

private:
    using ProductMap = std::map<std::string, platform::StoreProduct, std::less<>,
                                IapAllocator<std::pair<const std::string, platform::StoreProduct>>>;

    // The store's answers.
    void didReceiveResponse(std::uint64_t request, const platform::ProductsResponse& response) override;
    void didFailWithError(std::uint64_t request, int code, const std::string& text) override;

    platform::DeviceStore& m_store;
    std::uint64_t m_request = 0;  // the running product request, 0 for none
    int m_state = kStateIdle;
    ItemInfoMap m_itemInfo;
    std::optional<platform::StoreLocale> m_storeLocale;  // of the first usable product of the last answer
    ProductMap m_productMap;
};

}  // namespace iap
