#pragma once
// What the town state asks of the game object beyond IGameHost: the shop and
// return-to-world requests the HUD and the world map leave for it, whether a
// minigame state exists, the update-notification flag, the left-own-town
// flag, the intro-story setting, the save, the clocks it moves on, and what
// its content-pack prompts and launch tracking read and send. The session
// holds the game object; the null form has no request, no minigame and no
// notice, keeps, saves, moves and sends nothing, has no player, no network,
// no launch to report and a marketing engine that is never ready.

#include <cstdint>
#include <string>
#include <vector>

#include "game/onlinecore/TrackingServices.h"

namespace game {

// What the launch report reads of the player.
struct TownPlayerValues {
    std::int64_t coins = 0;
    std::int64_t rubies = 0;
    std::int64_t energy = 0;
    int level = 0;
    bool networkAvailable = false;
};

// The game's start, last pause and last resume, and now, in milliseconds of
// one clock.
struct LaunchTimes {
    std::uint64_t startMs = 0;
    std::uint64_t lastPauseMs = 0;
    std::uint64_t lastResumeMs = 0;
    std::uint64_t nowMs = 0;
};

class ITownHost {
public:
    virtual ~ITownHost() = default;
    // Set by the HUD and the world map; cleared by the shop.
    virtual bool IsOpenShopRequested() const = 0;
    // The HUD's promotion button: the shop opens on its rubies.
    virtual void RequestOpenShop() {}
    // The town opened the requested shop.
    virtual void ClearOpenShopRequest() {}
    virtual bool IsReturnToWorldRequested() const = 0;
    virtual void ClearReturnToWorld() = 0;
    // The way from the town to the world map (the HUD's friend-world entry):
    // the town leaves at its next update when no shop and no level-up,
    // reward or collection window waits.
    virtual void RequestReturnToWorld() {}
    // True while a minigame state exists.
    virtual bool IsMapInputActive() const = 0;
    // Set by a minigame state when it is made, cleared when it goes.
    virtual void SetMapInputActive(bool /*active*/) {}
    virtual bool IsUpdateNoticePending() const = 0;
    virtual void ClearUpdateNotice() = 0;
    // Set when the player leaves the own town (the loading state clears it).
    virtual void SetLeftOwnTown(bool left) = 0;
    // Stores the setting "WasIntroStoryFinished" as finished and saves it at once.
    virtual void MarkIntroStoryFinished() = 0;
    virtual void SaveGame() = 0;
    // The game's millisecond clock and the video driver's running time move
    // on by `elapsedMs`.
    virtual void AdvanceClocks(std::int32_t elapsedMs) = 0;

    // Content packs: the reload request of the game's session flags, the
    // restart notice's flag (the restart pending), the child-protection
    // limit, whether every pack is ready.
    virtual bool IsReloadRequested() const { return false; }
    virtual void ClearReloadRequest() {}
    virtual void SetRestartPending() {}
    virtual bool IsChildProtectionLimited() const { return false; }
    virtual bool AreAllPacksReady() const { return false; }
    virtual TownPlayerValues GetPlayerValues() const { return {}; }
    // Whether the device reaches the network now.
    virtual bool IsNetworkReachable() const { return false; }
    // The launch report: set once per program start until reported.
    virtual bool IsLaunchReportPending() const { return false; }
    virtual void ClearLaunchReport() {}
    // Seconds of play since the last report; the counter starts over.
    virtual std::int32_t TakePlaySeconds() { return 0; }
    // Whether the profile made a new player in this run; read once.
    virtual bool TakeNewPlayer() { return false; }
    // True, with the type code, while the program was started from a
    // notification not yet reported.
    virtual bool GetLaunchNotification(int& /*type*/) { return false; }
    virtual void ClearLaunchNotification() {}
    // False while there is no game object to ask.
    virtual bool GetLaunchTimes(LaunchTimes& /*out*/) const { return false; }
    // The device locale's name (such as "fr_CA.UTF-8"); empty when unknown.
    virtual std::string GetDeviceLocaleName() const { return std::string(); }
    virtual void GetQuestCounts(std::int32_t& running, std::int32_t& total) const { running = total = 0; }
    virtual std::int32_t CountAvailableShopItems() const { return 0; }
    virtual void TrackTownEvent(int /*eventId*/, const std::vector<TrackingValue>& /*values*/) {}
    virtual bool IsMarketingReady() const { return false; }
    // The marketing pointcut "launch", neither a first time nor a resume.
    virtual void TriggerLaunchPointcut() {}
    virtual void RequestServerTime() {}
    // The local notifications that fired since they were planned.
    virtual void TrackFiredNotifications() {}
    // The town was entered for the first time in this run: the update check
    // is due.
    virtual void RequestUpdateCheck() {}
};

// The null form, and a base for hosts of a few calls.
class NoTownHost : public ITownHost {
public:
    bool IsOpenShopRequested() const override { return false; }
    bool IsReturnToWorldRequested() const override { return false; }
    void ClearReturnToWorld() override {}
    bool IsMapInputActive() const override { return false; }
    bool IsUpdateNoticePending() const override { return false; }
    void ClearUpdateNotice() override {}
    void SetLeftOwnTown(bool) override {}
    void MarkIntroStoryFinished() override {}
    void SaveGame() override {}
    void AdvanceClocks(std::int32_t) override {}
};

// The null form.
ITownHost& NullTownHost();

}  // namespace game
