#pragma once
// What a workshop supply asks of the player's purse beyond the town
// wallet's energy and level and the player wallet's money: mana. The player
// profile registers itself; the null form has no player: no mana, and it
// spends nothing.

namespace game {

class ISupplyWallet {
public:
    virtual ~ISupplyWallet() = default;
    virtual bool HasEnoughMana(int amount) const = 0;
    // A negative amount spends.
    virtual void AddMana(int amount) = 0;
};

// The registered wallet, or the null form.
ISupplyWallet& GetSupplyWallet();
// `wallet` (not owned) answers from now on; null restores the null form.
void SetSupplyWallet(ISupplyWallet* wallet);

}  // namespace game
