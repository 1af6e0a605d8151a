#pragma once
// TownSessions: the town state's session hooks as the game runs them. Every
// update of a town past the tutorial decides once per town state whether to
// start the content-pack worker, ask for permission to download or say that
// packs are missing or still downloading, and turns the worker's messages
// into popups and flags. The first own-town update after the program started
// reports the launch with a snapshot of the player, marks the marketing
// "launch" pointcut for when that engine is ready, and the next render
// reports the loading time of a fresh install. What it asks of the game goes
// through ITownHost, of the worker through game::DLC::DLCThreadManager.

#include <cstdint>
#include <string>

#include "game/contracts/TownNeighbours.h"

namespace game {

class GS_Shire;
class IGameHost;

// The device locale's language and country codes.
struct DeviceLocale {
    std::string language = "en";
    std::string country = "US";
};

// "fr_CA.UTF-8" gives fr and CA; a part that is missing (or "C", "POSIX",
// null) keeps its default, "en" and "US".
DeviceLocale ParseLocale(const char* lang);

class TownSessions : public ITownSessionHooks {
public:
    // Worker message kinds.
    static constexpr std::int32_t kNetworkFailed = 2;
    static constexpr std::int32_t kNetworkFailedToo = 5;
    static constexpr std::int32_t kNoDiskSpace = 6;
    static constexpr std::int32_t kPacksInstalled = 7;
    // The tutorial is over from this step; the new-content notice needs this level.
    static constexpr int kTutorialOver = 12;
    static constexpr int kNewContentLevel = 4;
    // Tracking events.
    static constexpr int kEventLaunch = 13032;
    static constexpr int kEventLaunchFromNotification = 13037;
    static constexpr int kEventLaunchSnapshot = 51904;
    static constexpr int kEventLoadingTime = 51903;
    static constexpr std::int64_t kLoadingTimeValue = 108491;
    static constexpr int kEventDeparture = 13042;
    static constexpr std::int64_t kDepartureValue = 13428;

    void CheckContentPacks(GS_Shire& town) override;
    void TrackUpdate(GS_Shire& town) override;
    void TrackDeparture(GS_Shire& town) override;
    void TrackRender(GS_Shire& town) override;
    void AskForNeededPacks(Session& session) override;
    // The start's pointcut, still waiting, is dropped.
    void LaunchPointcutReported() override { m_launchPointcutPending = false; }

    // The cancel buttons of the download permission: the placeholders off and
    // the player told the packs are missing; in another town also home.
    static void OnNeededPacksDeclined(IGameHost& host);
    static void OnPacksDeclinedGoHome(IGameHost& host);

    // The program-wide flags: the "launch" pointcut waits for the marketing
    // engine; the loading-time event waits for the next render.
    bool IsLaunchPointcutPending() const { return m_launchPointcutPending; }

    bool IsLoadTimeEventPending() const { return m_loadTimeEventPending; }
    // Both flags cleared, as at program start.
    void ResetForTests();

private:
    void DecidePrompt(GS_Shire& town, bool needsPacks);
    void ReadWorkerMessages(GS_Shire& town, bool needsPacks);
    void ReportLaunch(GS_Shire& town);

    bool m_launchPointcutPending = false;
    bool m_loadTimeEventPending = false;
    // Read once from the profile: this program run made a new player.
    bool m_freshInstall = false;
};

// The process-wide hooks the town state runs unless others are registered.
TownSessions& GetTownSessions();

}  // namespace game
