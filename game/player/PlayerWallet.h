#pragma once
// What the windows ask of the player's money: the balance of a money type
// (0 coins, 1 rubies) and a change of it. The player profile registers
// itself; the null form has no player: no money, and no change is made.

#include <cstdint>

namespace game {

class IPlayerWallet {
public:
    virtual ~IPlayerWallet() = default;
    // 0 for other types.
    virtual std::int32_t GetMoney(std::int32_t moneyType) const = 0;
    // Adds (or, negative, removes) money; the balance never goes below 0.
    // Unless `silent`, the spending or the coin sound plays.
    virtual void AddMoney(std::int32_t amount, std::int32_t moneyType, bool silent) = 0;
};

// The registered player, or the null form.
IPlayerWallet& GetPlayerWallet();
// `wallet` (not owned) answers from now on; null restores the null form.
void SetPlayerWallet(IPlayerWallet* wallet);

// The shop's exchange rate between money types: 100 from coins to rubies,
// 0.01 from rubies to coins, else 1.
float GetCurrencyRatio(std::int32_t fromType, std::int32_t toType);

}  // namespace game
