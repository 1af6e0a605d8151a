#pragma once
// What the worker-driven buildings (mines, workshops, plants) ask of the
// player's purse: the level that unlocks mines, energy for a collecting tap,
// mana for a workshop supply and coins for cleaning a plot. The player
// profile registers itself; the null form has no player: level 0, no energy
// and no mana, and it spends or credits nothing.

namespace game {

class IPlayerWallet {
public:
    virtual ~IPlayerWallet() = default;
    virtual int GetLevel() const = 0;
    // False also opens the out-of-energy offer (the profile's business).
    virtual bool HasEnoughEnergy(int amount) = 0;
    // A negative amount spends.
    virtual void AddEnergy(int amount) = 0;
    virtual bool HasEnoughMana(int amount) const = 0;
    // A negative amount spends.
    virtual void AddMana(int amount) = 0;
    // `kind` 0 coins, 1 rubies; a negative amount removes, the balance is
    // floored at 0.
    virtual void AddMoney(int amount, int kind) = 0;
};

// The registered wallet, or the null form.
IPlayerWallet& GetPlayerWallet();
// `wallet` (not owned) answers from now on; null restores the null form.
void SetPlayerWallet(IPlayerWallet* wallet);

}  // namespace game
