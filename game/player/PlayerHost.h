#pragma once
// What the player profile asks of the game around it: the game object
// (saving, its flags and times), the town map (whether it exists, whose
// town it shows), the shop's tutorial guidance, the windows it
// opens (the out-of-energy popup, the popup of a customer-care credit, the
// block warning) and the device's network.
// The game registers its answer; the null form is a game without a town
// map, windows or network that saves nothing.

#include <cstdint>
#include <functional>
#include <string>

namespace game {

class IPlayerHost {
public:
    virtual ~IPlayerHost() = default;
    // The game's save: the player blocks and what else the game keeps.
    virtual void SaveGame() = 0;
    virtual bool HasTownMap() const = 0;
    // True while a loading state loads a town.
    virtual bool IsLoadingTown() const = 0;
    // 0: the player's own town.
    virtual int GetVisitMode() const = 0;
    // The name of the town map shown (its map file's); empty without one.
    virtual std::string GetTownMapName() const = 0;
    virtual bool IsNetworkReachable() const = 0;
    // The out-of-energy popup with the current energy.
    virtual void OpenEnergyPopup(int32_t energy) = 0;
    // A popup showing `key` with the amount and the currency (rubies when
    // set); `onConfirm` runs when the player confirms it.
    virtual void ShowGiftedValuePopup(const std::string& key, int32_t amount, bool rubies,
                                      std::function<void()> onConfirm) = 0;
    // Opens the block warning (once).
    virtual void ShowBlockWarning() = 0;
    // The game's tutorial-finished, session-start and new-player flags.
    virtual void SetTutorialFinished() = 0;
    virtual void ClearSessionStartFlag() = 0;
    virtual void SetNewPlayerFlag() = 0;
    // Seconds played since the game object was made, less the last pause;
    // false when there is no game object or a pause has not ended.
    virtual bool GetPlaySeconds(int64_t& seconds) const = 0;
    // Places the minigame givers whose unlocking task is done on the town map.
    virtual void SpawnMinigameGivers() = 0;
    // The template id of the shop item the tutorial guides the player to at
    // the profile's current tutorial step; -1 for none.
    virtual int GetGuidedItemId() const = 0;
    // Reports a completed achievement's trophy to the community screens
    // (`tablet`: the screen class).
    virtual void ReportTrophy(int trophy, bool tablet) = 0;
};

class NullPlayerHost : public IPlayerHost {
public:
    void SaveGame() override {}
    bool HasTownMap() const override { return false; }
    bool IsLoadingTown() const override { return false; }
    int GetVisitMode() const override { return 0; }
    std::string GetTownMapName() const override { return {}; }
    bool IsNetworkReachable() const override { return false; }
    void OpenEnergyPopup(int32_t) override {}
    void ShowGiftedValuePopup(const std::string&, int32_t, bool, std::function<void()>) override {}
    void ShowBlockWarning() override {}
    void SetTutorialFinished() override {}
    void ClearSessionStartFlag() override {}
    void SetNewPlayerFlag() override {}
    bool GetPlaySeconds(int64_t&) const override { return false; }
    void SpawnMinigameGivers() override {}
    int GetGuidedItemId() const override { return -1; }
    void ReportTrophy(int, bool) override {}
};

}  // namespace game
