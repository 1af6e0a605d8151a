/*
 * Hands out the registered wallet, or a do-nothing one while the global pointer is null, so
 * callers need no null test.
 */
#include "game/player/PlayerWallet.h"

namespace game {

namespace {

class NullPlayerWallet : public IPlayerWallet {
public:
    std::int32_t GetMoney(std::int32_t) const override { return 0; }
    void AddMoney(std::int32_t, std::int32_t, bool) override {}
};

NullPlayerWallet g_nullWallet;
IPlayerWallet* g_wallet = nullptr;

constexpr std::int32_t kCoins = 0;
constexpr std::int32_t kRubies = 1;

}  // namespace

IPlayerWallet& GetPlayerWallet() {
    return g_wallet != nullptr ? *g_wallet : g_nullWallet;
}

void SetPlayerWallet(IPlayerWallet* wallet) {
    // Pass null before destroying a registered wallet, or GetPlayerWallet would return a dangling
    // reference.
    g_wallet = wallet;
}

float GetCurrencyRatio(std::int32_t fromType, std::int32_t toType) {
    if (fromType == kCoins && toType == kRubies) return 100.0f;
    if (fromType == kRubies && toType == kCoins) return 0.01f;
    return 1.0f;
}

}  // namespace game
