/*
 * Holds the purse rules that need no player: whether an amount's sign suits its reason, how a
 * reward icon's kind becomes a PurseChange, and the rate between money types.
 */
#include "game/contracts/Purse.h"

#include "master_libs/Kesto/System.h"

namespace game {

namespace {

constexpr std::int32_t kCoins = 0;
constexpr std::int32_t kRubies = 1;

class NoPurse : public IPurse {
public:
    std::int32_t GetMoney(std::int32_t /*moneyType*/) const override { return 0; }
    bool Apply(const PurseChange& /*change*/) override { return false; }
};

}  // namespace

void LogCredit(const char* source, const PurseChange& change) {
    kesto::LogFormat(kesto::LogLevel::kInfo, "credit %s: kind %d, id %d, amount %d", source,
                     static_cast<int>(change.entry), change.id, change.amount);
}

bool FitsReason(const PurseChange& change) {
    switch (change.reason) {
        case PurseReason::kBuy:
            return true;
        case PurseReason::kSpend:
            return change.amount <= 0;
        // Collect, reward and refund land here. Zero fits every reason; a refund of -5 does not
        // fit.
        default:
            return change.amount >= 0;
    }
}

bool ResourceChange(PurseReason reason, int kind, std::int32_t amount, PurseChange& change) {
    // Overwrites the whole change, so flags such as silent must be set after this call, and even a
    // refused kind leaves it reset.
    change = PurseChange{.reason = reason, .amount = amount};
    switch (kind) {
        case 0:
        case 1:
            change.entry = PurseEntry::kMoney;
            // Kinds 0 and 1 double as money types; the other entries keep id 0.
            change.id = kind;
            return true;
        case 2:
            change.entry = PurseEntry::kEnergy;
            return true;
        case 4:
            change.entry = PurseEntry::kMana;
            return true;
        case 5:
            change.entry = PurseEntry::kExperience;
            return true;
        default:
            return false;
    }
}

IPurse& NullPurse() {
    static NoPurse purse;
    return purse;
}

float GetCurrencyRatio(std::int32_t fromType, std::int32_t toType) {
    if (fromType == kCoins && toType == kRubies) return 100.0f;
    if (fromType == kRubies && toType == kCoins) return 0.01f;
    // Equal types and unknown ones both end here.
    return 1.0f;
}

}  // namespace game
