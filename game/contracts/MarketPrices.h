#pragma once
// What the town map and its elements ask of the market: the shop price of
// an element's template and the refresh of the unlocked shop entries. The
// session holds the market's answer; the null form sells nothing.

namespace game {

class IMarketPrices {
public:
    virtual ~IMarketPrices() = default;
    // The price of the shop entry of `templateId`: money kind (0 coins,
    // otherwise premium) and amount. False when the market does not sell it.
    virtual bool FindPrice(int templateId, int& moneyKind, int& amount) const = 0;
    // Recomputes which entries became available; `markNew` marks them new.
    virtual void RefreshUnlockedItems(bool markNew) = 0;
};

// The null form.
IMarketPrices& NullMarketPrices();

}  // namespace game
