/*
 * Routes market price queries to the one registered IMarketPrices; until SetMarketPrices gets a
 * non-null pointer, a null object reports no price found and ignores refreshes.
 */
#include "game/player/MarketPrices.h"

namespace game {

namespace {

class NullMarketPrices : public IMarketPrices {
public:
    bool FindPrice(int /*templateId*/, int& /*moneyKind*/, int& /*amount*/) const override { return false; }
    void RefreshUnlockedItems(bool /*markNew*/) override {}
};

NullMarketPrices g_nullMarket;
IMarketPrices* g_market = nullptr;

}  // namespace

IMarketPrices& GetMarketPrices() {
    return g_market != nullptr ? *g_market : g_nullMarket;
}

void SetMarketPrices(IMarketPrices* market) {
    g_market = market;
}

}  // namespace game
