#pragma once
// What code below the market (the quests) asks of the market's entries on
// sale. The session holds the market's answer while it exists; the null
// form has nothing on sale and removes nothing.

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

// The null form.
IMarketEntries& NullMarketEntries();

}  // namespace game
