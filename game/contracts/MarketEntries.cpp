/*
 * Hands out one shared market with no entries. The inherited CollectUnlockedTemplatesOfSubcategory
 * appends nothing and does not clear the caller's vector.
 */
#include "game/contracts/MarketEntries.h"

namespace game {

namespace {

class NothingOnSale : public IMarketEntries {
public:
    void RemoveConditionalEntries() override {}
    bool IsTemplateOnSale(int /*templateId*/) const override { return false; }
};

}  // namespace

IMarketEntries& NullMarketEntries() {
    static NothingOnSale entries;
    return entries;
}

}  // namespace game
