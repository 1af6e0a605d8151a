/*
 * Gives the session four lasting objects that hold no state and pass each call to whatever profile
 * exists at that moment. A forwarder's method asks a Current function (the name filter does its
 * own lookup), which fetches the CPlayer or falls back to the null form, and then makes the same
 * call there. A reference from a Profile function may therefore be kept across a reload, while one
 * from a Current function is good only for the call at hand. Two calls in a row may reach
 * different profiles if the profile was remade between them.
 */
#include "game/player/ProfileAnswers.h"

#include <string>
#include <utility>

#include "game/contracts/NameFilter.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Purse.h"
#include "game/contracts/TownPlayer.h"
#include "game/features/ProfanityFilter.h"
#include "game/player/Player.h"

namespace game {

namespace {

// The player itself implements this contract, unlike the purse and the town view, which it hands
// out through accessors. The cast gives both branches of the conditional the same interface type,
// so the result binds to an object and not to a converted copy.
const IPlayerQueries& CurrentQueries() {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? static_cast<const IPlayerQueries&>(*player) : NullPlayerQueries();
}

class QueriesForwarder final : public IPlayerQueries {
public:
    bool HasPlayer() const override { return CurrentQueries().HasPlayer(); }
    std::int16_t GetTutorialStep() const override { return CurrentQueries().GetTutorialStep(); }
    bool HasExploredZone(int zoneId) const override { return CurrentQueries().HasExploredZone(zoneId); }
    int GetExploredZoneCount() const override { return CurrentQueries().GetExploredZoneCount(); }
};

// Use the result at once and do not store it: it may belong to the present player, whose purse
// need not outlive the next load.
IPurse& CurrentPurse() {
    CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? player->GetPurse() : NullPurse();
}

class PurseForwarder final : public IPurse {
public:
    std::int32_t GetMoney(std::int32_t moneyType) const override {
        return CurrentPurse().GetMoney(moneyType);
    }
    bool HasEnoughEnergy(int amount) override { return CurrentPurse().HasEnoughEnergy(amount); }
    bool HasEnoughMana(int amount) const override { return CurrentPurse().HasEnoughMana(amount); }
    int GetPetFoodCount(int foodId) const override { return CurrentPurse().GetPetFoodCount(foodId); }
    int GetInventoryItemCount(int itemId) const override {
        return CurrentPurse().GetInventoryItemCount(itemId);
    }
    int GetLevel() const override { return CurrentPurse().GetLevel(); }
    bool Apply(const PurseChange& change) override { return CurrentPurse().Apply(change); }
    // The part is registered with the purse of the moment only. This forwarder keeps no list, so
    // it does not register the part again with a profile made later.
    void AddSavedPart(const void* owner, SavedPartFiles files) override {
        CurrentPurse().AddSavedPart(owner, std::move(files));
    }
    void RemoveSavedPart(const void* owner) override { CurrentPurse().RemoveSavedPart(owner); }
    // A hold and its release are looked up separately, so they meet in the same purse only if the
    // profile is not remade between them.
    void HoldSaves() override { CurrentPurse().HoldSaves(); }
    void ReleaseSaves() override { CurrentPurse().ReleaseSaves(); }
};

ITownPlayer& CurrentTownPlayer() {
    CPlayer* player = CPlayer::GetInstance();
    return player != nullptr ? player->GetTownView() : NullTownPlayer();
}

class TownPlayerForwarder final : public ITownPlayer {
public:
    int GetNextInstanceId() const override { return CurrentTownPlayer().GetNextInstanceId(); }
    void SetNextInstanceId(int id) override { CurrentTownPlayer().SetNextInstanceId(id); }
    int GetTutorialStep() const override { return CurrentTownPlayer().GetTutorialStep(); }
    void SetTutorialStep(int step) override { CurrentTownPlayer().SetTutorialStep(step); }
    bool IsIdRecorded(int id) const override { return CurrentTownPlayer().IsIdRecorded(id); }
    void RecordId(int id) override { CurrentTownPlayer().RecordId(id); }
    std::int64_t GetMinigameStartTime() const override { return CurrentTownPlayer().GetMinigameStartTime(); }
    int GetAchievementProgress(int id) const override {
        return CurrentTownPlayer().GetAchievementProgress(id);
    }
    void AddAchievementProgress(int id, int amount) override {
        CurrentTownPlayer().AddAchievementProgress(id, amount);
    }
    void SetAchievementProgress(int id, int value) override {
        CurrentTownPlayer().SetAchievementProgress(id, value);
    }
    void SetPopulationValue(int population) override { CurrentTownPlayer().SetPopulationValue(population); }
    void SetPopulationText(const std::string& text) override { CurrentTownPlayer().SetPopulationText(text); }
    void SetTownName(const std::string& name) override { CurrentTownPlayer().SetTownName(name); }
    bool IsPetTutorialStep() const override { return CurrentTownPlayer().IsPetTutorialStep(); }
    int GetPetTutorialStep() const override { return CurrentTownPlayer().GetPetTutorialStep(); }
    void SetPetTutorialStep(int step) override { CurrentTownPlayer().SetPetTutorialStep(step); }
};

class NameFilterForwarder final : public INameFilter {
public:
    // The filter has its own singleton, so the lookup does not go through CPlayer.
    std::string CheckText(const std::string& text) const override {
        const CProfanityFilter* filter = CProfanityFilter::GetInstance();
        return filter != nullptr ? filter->CheckText(text) : NullNameFilter().CheckText(text);
    }
};

}  // namespace

// The function-local static is built on the first call, so other static initialisers may call this
// in whatever order they run. The other three accessors work the same way.
const IPlayerQueries& ProfileQueries() {
    static const QueriesForwarder forwarder;
    return forwarder;
}

IPurse& ProfilePurse() {
    static PurseForwarder forwarder;
    return forwarder;
}

ITownPlayer& ProfileTownPlayer() {
    static TownPlayerForwarder forwarder;
    return forwarder;
}

const INameFilter& ProfileNameFilter() {
    static const NameFilterForwarder forwarder;
    return forwarder;
}

}  // namespace game
