/*
 * Supplies a shared market without entries: a price lookup fails and a refresh does nothing.
 */
#include "game/contracts/MarketPrices.h"

namespace game {

namespace {

class NoMarket : public IMarketPrices {
public:
    // Leaves both outputs untouched, so a caller may read them only after a true result.
    bool FindPrice(int /*templateId*/, int& /*moneyKind*/, int& /*amount*/) const override { return false; }
    void RefreshUnlockedItems(bool /*markNew*/) override {}
};

}  // namespace

IMarketPrices& NullMarketPrices() {
    static NoMarket market;
    return market;
}

}  // namespace game
