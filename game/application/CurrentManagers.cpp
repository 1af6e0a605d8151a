#include "game/application/CurrentManagers.h"

#include <vector>

#include "game/contracts/MarketEntries.h"
#include "game/market/Market.h"

namespace game {

namespace {

class MarketEntriesNow final : public IMarketEntries {
public:
    void RemoveConditionalEntries() override { Market().RemoveConditionalEntries(); }
    bool IsTemplateOnSale(int templateId) const override { return Market().IsTemplateOnSale(templateId); }
    void CollectUnlockedTemplatesOfSubcategory(int subcategory, std::vector<int>& out) const override {
        Market().CollectUnlockedTemplatesOfSubcategory(subcategory, out);
    }

private:
    static IMarketEntries& Market() {
        CMarket* market = CMarket::GetInstance();
        return market != nullptr ? static_cast<IMarketEntries&>(*market) : NullMarketEntries();
    }
};

}  // namespace

IMarketEntries& CurrentMarketEntries() {
    static MarketEntriesNow entries;
    return entries;
}

}  // namespace game
