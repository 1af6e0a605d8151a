#pragma once
// The player's purse: what the town's buildings, the windows and the states
// read of the player's money, energy, mana, level and pet food, and the one
// command every change of them goes through (a collect, a buy, a spend, a
// reward, a refund). The profile checks a change, then applies it, in one
// place (CPlayer::Apply). The session holds the profile's purse; the null
// form has no player: it holds nothing and refuses every change.

#include <cstdint>
#include <functional>
#include <vector>

namespace kesto {
namespace stream {
struct FileContent;
}
}  // namespace kesto

namespace game {

// Why the purse changes. A collect, a reward and a refund give, a spend
// takes, a buy does either (it pays, or gets what was paid for).
enum class PurseReason { kCollect, kBuy, kSpend, kReward, kRefund };

// What changes: an amount of the player's, or items of a template.
enum class PurseEntry {
    kMoney,
    kEnergy,
    kMana,
    kExperience,
    kInventoryItem,
    kPetFood,
    kCollectionItem,
    kPetToy
};

struct PurseChange {
    PurseReason reason = PurseReason::kReward;
    PurseEntry entry = PurseEntry::kMoney;
    // Positive gives, negative takes.
    std::int32_t amount = 0;
    // The money type of kMoney (0 coins, 1 rubies), else the item's template id
    // (a toy's id for kPetToy, whose amount 1 unlocks it).
    std::int32_t id = 0;
    // No sound.
    bool silent = false;
    // A purchase placed in the town: the placement saves it with the town
    // that holds what it paid for, so the spend writes no save of its own
    // (one with the coins spent and the town without the purchase).
    bool savedWithPlacement = false;
};

// Whether the amount's direction fits the reason.
bool FitsReason(const PurseChange& change);

// One info line of the log for a change a minigame paid ("credit <source>:
// kind <entry>, id <id>, amount <amount>"), so a run can add up its prizes.
void LogCredit(const char* source, const PurseChange& change);

// The change of `amount` of a reward icon's `kind` (0 coins, 1 rubies,
// 2 energy, 4 mana, 5 experience); false for any other kind.
bool ResourceChange(PurseReason reason, int kind, std::int32_t amount, PurseChange& change);

// The files of a part saved in the purse's own durable save; false stops
// that save, nothing written.
using SavedPartFiles = std::function<bool(std::vector<kesto::stream::FileContent>&)>;

class IPurse {
public:
    virtual ~IPurse() = default;
    // 0 coins, 1 rubies; 0 for other types.
    virtual std::int32_t GetMoney(std::int32_t moneyType) const = 0;
    // Whether the player has `amount` energy; without it the profile opens
    // its out-of-energy offer. Unless answered: none held, level 0.
    virtual bool HasEnoughEnergy(int /*amount*/) { return false; }
    virtual bool HasEnoughMana(int /*amount*/) const { return false; }
    virtual int GetPetFoodCount(int /*foodId*/) const { return 0; }
    virtual int GetInventoryItemCount(int /*itemId*/) const { return 0; }
    virtual int GetLevel() const { return 0; }
    // Checks the change, then applies it; false, and nothing changed, when
    // it is refused.
    virtual bool Apply(const PurseChange& change) = 0;
    // The files `owner` keeps (a giver's last play, the rounds played) go
    // into every durable save of the purse, in the same set; its owner
    // removes them before it goes. Unless answered nothing is saved.
    virtual void AddSavedPart(const void* /*owner*/, SavedPartFiles /*files*/) {}
    virtual void RemoveSavedPart(const void* /*owner*/) {}
    // SavedTogether's: the saves wait from the first HoldSaves to the last
    // ReleaseSaves, which writes one.
    virtual void HoldSaves() {}
    virtual void ReleaseSaves() {}
};

// The null form.
IPurse& NullPurse();

// While one lives, the purse's saves wait: every change made meanwhile, and
// what caused it, is written when the last one ends, in one durable save
// (a kill leaves both or neither). Made around each action that pays and
// grants.
class SavedTogether {
public:
    explicit SavedTogether(IPurse& purse) : m_purse(purse) { m_purse.HoldSaves(); }
    ~SavedTogether() { m_purse.ReleaseSaves(); }
    SavedTogether(const SavedTogether&) = delete;
    SavedTogether& operator=(const SavedTogether&) = delete;

private:
    IPurse& m_purse;
};

// The shop's exchange rate between money types: 100 from coins to rubies,
// 0.01 from rubies to coins, else 1.
float GetCurrencyRatio(std::int32_t fromType, std::int32_t toType);

}  // namespace game
