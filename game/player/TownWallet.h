#pragma once
// What the town's buildings and the town load ask of the player's wallet and
// profile: energy for a collecting tap, items given back to the inventory,
// the town name shown with the profile and the player's level. The profile
// registers itself; the null form has no player: it has no energy, keeps
// nothing and answers level 0.

#include <string>

namespace game {

class ITownWallet {
public:
    virtual ~ITownWallet() = default;
    // Whether the player has `amount` energy; without it the profile opens
    // its out-of-energy offer.
    virtual bool HasEnoughEnergy(int amount) = 0;
    // Adds (or with a negative amount spends) energy; a credit plays the
    // energy sound unless `silent` is non-zero. A spend saves the game.
    virtual void AddEnergy(int amount, int silent) = 0;
    virtual void AddInventoryItem(int templateId, int count) = 0;
    virtual void SetTownName(const std::string& name) = 0;
    virtual int GetLevel() const = 0;
};

// The registered profile, or the null form.
ITownWallet& GetTownWallet();
// `wallet` (not owned) answers from now on; null restores the null form.
void SetTownWallet(ITownWallet* wallet);

}  // namespace game
