#pragma once
// What code below the market (the quests) asks of the market's entries on
// sale. The market registers itself while it exists; the null form has
// nothing on sale and removes nothing.

#include <vector>

namespace game {

class IMarketEntries {
public:
    virtual ~IMarketEntries() = default;
    // Takes every entry whose price record has both condition texts set off sale.
    virtual void RemoveConditionalEntries() = 0;
    // Whether an entry on sale sells `templateId`.
    virtual bool IsTemplateOnSale(int templateId) const = 0;
    // Appends the template id of every unlocked entry of the subcategory;
    // the null form has none.
    virtual void CollectUnlockedTemplatesOfSubcategory(int /*subcategory*/, std::vector<int>& /*out*/) const {
    }
};

// The registered market, or the null form.
IMarketEntries& GetMarketEntries();
// `market` (not owned) answers from now on; null restores the null form.
void SetMarketEntries(IMarketEntries* market);

}  // namespace game
