#pragma once
// What the loading state asks of the game object beyond IGameHost: the data
// reload it honours, the memory warnings it waits out, the loading-screen
// flag, the player's load and the neighbours a loading starts or finishes
// (the ad banner, the rate prompt, pending popups, quests, the online
// manager's town copy, the limitation screens), the bounds of one loadable,
// and the stop of the game when the own town cannot be loaded. The session
// holds the game object; the null form answers: no reload, no warning, no
// player, the default bounds, nothing done.

#include <cstdint>
#include <string>

namespace game {

// How long one loadable may take before the loading fails: it fails once
// both bounds are past, so neither a slow frame rate nor a clock jump alone
// ends it.
struct LoadingLimits {
    std::int32_t maxUpdates = 300;
    std::int64_t maxMillis = 30000;
};

class ILoadingHost {
public:
    virtual ~ILoadingHost() = default;

    // The loading state's byte of the game's session flags: the loading
    // reloads the data first.
    virtual bool IsLoadingReloadSet() = 0;
    // Throws every state and manager away, reloads the data and pushes a new
    // loading state for the map.
    virtual void Reload(const std::string& mapName, std::int32_t mode) = 0;
    // A memory warning came recently (the game's counter is above 0).
    virtual bool HasRecentMemoryWarning() = 0;
    // While set, the game's update runs the states without reading touches.
    virtual void SetLoadingScreenActive(bool active) = 0;
    // Makes and loads the player profile once; true when it is loaded.
    virtual bool LoadPlayerProfile() = 0;
    virtual void HideAdBanner() = 0;
    // The rate prompt's settings from the game configuration.
    virtual void InitRatePrompt() = 0;
    virtual void LoadPendingPopups() = 0;
    // The quests and the downloaded quests (mode 5: also the daily rewards).
    virtual void LoadQuests(std::int32_t mode) = 0;
    // A sample town is visited after the intro story was finished (tracked).
    virtual void ReportSampleTownVisit() = 0;
    // The online manager refreshes its copy of the player's town.
    virtual void UpdateTownSnapshot() = 0;
    // The age gate and purchase-limit screens, once the player is loaded.
    virtual void ShowLimitationScreens() = 0;
    virtual LoadingLimits GetLoadingLimits() = 0;
    // The player's own town cannot be loaded: the game tells the player
    // `message` and stops.
    virtual void StopGame(const std::string& message) = 0;
};

// The null form, and a base for hosts of a few calls.
class NoLoadingHost : public ILoadingHost {
public:
    bool IsLoadingReloadSet() override { return false; }
    void Reload(const std::string&, std::int32_t) override {}
    bool HasRecentMemoryWarning() override { return false; }
    void SetLoadingScreenActive(bool) override {}
    bool LoadPlayerProfile() override { return false; }
    void HideAdBanner() override {}
    void InitRatePrompt() override {}
    void LoadPendingPopups() override {}
    void LoadQuests(std::int32_t) override {}
    void ReportSampleTownVisit() override {}
    void UpdateTownSnapshot() override {}
    void ShowLimitationScreens() override {}
    LoadingLimits GetLoadingLimits() override { return {}; }
    void StopGame(const std::string&) override {}
};

// The null form.
ILoadingHost& NullLoadingHost();

}  // namespace game
