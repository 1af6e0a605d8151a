/*
 * Keeps one shared wallet pointer and answers through a stateless null object while it is unset,
 * so callers need no null check.
 */
#include "game/player/SupplyWallet.h"

namespace game {

namespace {

class NullSupplyWallet : public ISupplyWallet {
public:
    bool HasEnoughMana(int /*amount*/) const override { return false; }
    void AddMana(int /*amount*/) override {}
};

NullSupplyWallet g_nullWallet;
ISupplyWallet* g_wallet = nullptr;

}  // namespace

ISupplyWallet& GetSupplyWallet() {
    return g_wallet != nullptr ? *g_wallet : g_nullWallet;
}

void SetSupplyWallet(ISupplyWallet* wallet) {
    g_wallet = wallet;
}

}  // namespace game
