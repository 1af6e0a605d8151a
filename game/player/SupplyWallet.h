#pragma once
// What the worker-driven buildings ask of the player's purse beyond the
// town wallet's energy and level: mana for a workshop supply and coins for
// cleaning a wilted plot. The player profile registers itself; the null
// form has no player: no mana, and it spends or credits nothing.

namespace game {

class ISupplyWallet {
public:
    virtual ~ISupplyWallet() = default;
    virtual bool HasEnoughMana(int amount) const = 0;
    // A negative amount spends.
    virtual void AddMana(int amount) = 0;
    // `kind` 0 coins, 1 rubies; a negative amount removes, the balance is
    // floored at 0.
    virtual void AddMoney(int amount, int kind) = 0;
};

// The registered wallet, or the null form.
ISupplyWallet& GetSupplyWallet();
// `wallet` (not owned) answers from now on; null restores the null form.
void SetSupplyWallet(ISupplyWallet* wallet);

}  // namespace game
