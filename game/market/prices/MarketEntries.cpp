/*
 * Holds one unowned pointer to the registered entries and answers with a null object while it is
 * unset, so callers need no null check; a registrant must unregister before it is destroyed.
 */
#include "game/market/prices/MarketEntries.h"

namespace game {

namespace {

class NullMarketEntries : public IMarketEntries {
public:
    void RemoveConditionalEntries() override {}
    bool IsTemplateOnSale(int /*templateId*/) const override { return false; }
};

NullMarketEntries g_nullEntries;
IMarketEntries* g_entries = nullptr;

}  // namespace

IMarketEntries& GetMarketEntries() {
    return g_entries != nullptr ? *g_entries : g_nullEntries;
}

void SetMarketEntries(IMarketEntries* market) {
    g_entries = market;
}

}  // namespace game
