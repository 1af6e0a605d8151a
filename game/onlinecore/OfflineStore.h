#pragma once
// The online store's catalogue as the shop reads it: items named after the
// shop's key texts, with their prices, bonus quantities and tags. The session
// holds the store layer's catalogue; until there is one, it is empty.

#include <string>
#include <vector>

namespace game {

// One price of a catalogue item: an amount and the name of its currency.
struct OfflineStorePrice {
    double amount = 0.0;
    std::string currency;
};

struct OfflineStoreItem {
    bool hasName = false;  // an item without a name matches no entry
    std::string name;
    std::vector<OfflineStorePrice> prices;
    std::vector<OfflineStorePrice> replacedPrices;  // the price before a reduction
    int quantity = 0;                               // counted only when positive
    int replacedQuantity = 0;                       // used only when positive and below the quantity
    std::vector<std::string> tags;
};

class IOfflineStore {
public:
    virtual ~IOfflineStore() = default;
    // The items in catalogue order.
    virtual const std::vector<OfflineStoreItem>& GetItems() const = 0;
};

// The null form: an empty catalogue.
const IOfflineStore& NullOfflineStore();

}  // namespace game
