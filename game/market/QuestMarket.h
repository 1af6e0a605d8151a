#pragma once
// What the quests ask of the shop catalogue: whether an element is on sale,
// its price record, and the entries of a shop subcategory. The market
// registers itself; the null form sells nothing and has no price records.

#include <vector>

namespace game {

class IQuestMarket {
public:
    struct Price {
        int currency = 0;
        int regularCurrency = 0;
        int price = 0;
    };
    struct Entry {
        int templateId = 0;
        // The money kind the entry is charged in (0 coins, 1 rubies, 5 real money).
        int moneyType = 0;
    };

    virtual ~IQuestMarket() = default;
    // Drops the entries whose conditions no longer hold, then looks for the
    // entry of `templateId`: false when the market does not sell it.
    virtual bool IsOnSale(int templateId) = 0;
    // The price record of `templateId`; false when there is none.
    virtual bool FindPrice(int templateId, Price& out) const = 0;
    // Every entry of the subcategory, or only the unlocked ones.
    virtual std::vector<Entry> GetEntriesOfSubcategory(int subcategory, bool unlockedOnly) const = 0;
};

class NullQuestMarket : public IQuestMarket {
public:
    bool IsOnSale(int) override { return false; }
    bool FindPrice(int, Price&) const override { return false; }
    std::vector<Entry> GetEntriesOfSubcategory(int, bool) const override { return {}; }
};

// The registered market, or the null form.
IQuestMarket& GetQuestMarket();
// `market` (not owned) answers from now on; null restores the null form.
void SetQuestMarket(IQuestMarket* market);

}  // namespace game
