#include "game/player/PlayerWallet.h"

namespace game {

namespace {

class NullPlayerWallet : public IPlayerWallet {
public:
    int GetLevel() const override { return 0; }
    bool HasEnoughEnergy(int /*amount*/) override { return false; }
    void AddEnergy(int /*amount*/) override {}
    bool HasEnoughMana(int /*amount*/) const override { return false; }
    void AddMana(int /*amount*/) override {}
    void AddMoney(int /*amount*/, int /*kind*/) override {}
};

NullPlayerWallet g_nullWallet;
IPlayerWallet* g_wallet = nullptr;

}  // namespace

IPlayerWallet& GetPlayerWallet() {
    return g_wallet != nullptr ? *g_wallet : g_nullWallet;
}

void SetPlayerWallet(IPlayerWallet* wallet) {
    g_wallet = wallet;
}

}  // namespace game
