/*
 * Hands out the registered wallet, or a null object that refuses energy and drops every change.
 */
#include "game/player/TownWallet.h"

namespace game {

namespace {

class NullTownWallet : public ITownWallet {
public:
    bool HasEnoughEnergy(int /*amount*/) override { return false; }
    void AddEnergy(int /*amount*/, int /*silent*/) override {}
    void AddInventoryItem(int /*templateId*/, int /*count*/) override {}
    void SetTownName(const std::string& /*name*/) override {}
    int GetLevel() const override { return 0; }
};

NullTownWallet g_nullWallet;
ITownWallet* g_wallet = nullptr;

}  // namespace

ITownWallet& GetTownWallet() {
    return g_wallet != nullptr ? *g_wallet : g_nullWallet;
}

// Not owned: pass null before destroying the wallet, or GetTownWallet returns a dangling
// reference.
void SetTownWallet(ITownWallet* wallet) {
    g_wallet = wallet;
}

}  // namespace game
