// Game: the pause, the resume, the background and the foreground, and the
// end (Shutdown, OnTerminate).

#include <cstdint>
#include <string>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "game/ads/AdServices.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/features/FeatureServices.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUIStack.h"
#include "game/gui/GuiServices.h"
#include "game/input/TouchManager.h"
#include "game/map/MapServices.h"
#include "game/online/notices/UpdateNotificationsManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/GameConfig.h"
#include "game/player/PlayerServices.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/zephra/source/OnlineClient.h"
#include "master_libs/Kesto/System.h"

using kesto::SystemImpl;

// The sessions are saved first, while the game's objects still stand; after the teardown there may
// be nothing left to save from.
void Game::Shutdown() {
    SaveSessions();
    TearDown();
}

// Input and flying icons are settled first, then the game is saved, then the notifications are
// planned and stored. Keep that order when adding a step: whatever changes the game belongs before
// SaveGame().
void Game::Pause() {
    OnlineClient().CancelConfigurationRequests();
    if (!profileLoading) game::common::SessionTrackingMgr::SetSessionStartTime(GameSeconds());
    // Clicks still waiting are carried out before the save below, so that what they change can be
    // part of it.
    Map().ProcessPendingClicks();
    Gui().ClearFlyingIcons();
    if (session != nullptr) session->flyingIcons.ClearIcons();
    Tracking().SendEvent(game::kTrackingEventPause, {game::GetTrackingLevelValue()});
    // GetLaunchTimes() hands this stamp out as the last pause.
    pausedMs = NowMs();
    if (game::GUIStack::HasInstance()) game::GUIStack::GetInstance()->CancelActiveTouches();
    if (m_services.hideKeyboardForPause) m_services.hideKeyboardForPause();
    // While the first loading is still pending the game is not complete, and a save now could
    // replace a good one with a half loaded state.
    if (!firstLoadingPending) SaveGame();
    paused = true;
    if (GetSession().playerQueries.HasPlayer()) Features().PlanPushNotifications();
    // Comes after the planning above, so that newly planned notifications are among those saved.
    Online().SaveLocalNotifications();
    PauseTownState();
    Ads().HideBanner();
}

void Game::PauseTownState() {
    game::IMapServices& map = Map();
    if (!map.HasTownState()) return;
    // In this sub-state both flags are set and the minigame offer below is skipped.
    if (map.GetTownSubStateType() == 3) {
        map.SetTownSubStateFlags(true, true);
        return;
    }
    // The offer is made only when the minigame's window is not on the stack. Without a stack
    // nothing is offered.
    if (game::GUIStack::HasInstance() && !game::GUIStack::GetInstance()->Contains(map.GetMinigameWindow()))
        map.OfferMinigameResume();
}

void Game::Resume() {
    Online().RefreshLocalNotifications();
    reopenShop = true;
    ReportResume();
    resumedMs = NowMs();
    CheckGameVersion();
    StartGameplaySession();
    paused = false;
    // The step timing starts again from the resume, so the time away does not count as one huge
    // step. After a pause at 10000 ms and a resume at 70000 ms, the next step is measured from
    // 70000.
    stepBaseMs = resumedMs;
    // Fingers that were down at the pause may have been lifted while the game was away, so the old
    // touches are forgotten.
    if (game::TouchManager* touches = game::TouchManager::GetInstance()) touches->Reset();
    if (IsRefreshOnResume()) {
        Player().RefreshQuests();
        Gui().StartExternalQuestDownloads(-1);
        Map().ClearOnceShownFlag();
    } else if (stateMachine != nullptr) {
        if (game::GameState* top = stateMachine->GetCurrentState()) {
            // Pause() does not call the state machine itself, so the top state gets both halves
            // here and runs its own way back from a suspension.
            top->SuspendState();
            top->ResumeState();
        }
    }
    mapBusy = false;
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance()) keys->Clear();
    Player().CatchUpQuests();
    Gui().CatchUpExternalQuests(-1);
}

void Game::ReportResume() {
    int kind = 0;
    // A resume that came from a notification is left out here; kind is only needed for the call.
    if (m_services.resumedFromNotification && m_services.resumedFromNotification(kind)) return;
    if (!GetSession().playerQueries.HasPlayer() || !CLevelUpEntityManager::HasInstance()) return;
    if (gameplaySession == nullptr) return;
    using game::common::SessionTrackingMgr;
    // Counted after all the tests above, so a resume that is not reported does not raise the
    // count, and before the event, so the event includes this one: with 2 resumes so far it sends
    // 3.
    SessionTrackingMgr::IncrementResumeCount();
    game::IPlayerServices& player = Player();
    Tracking().SendEvent(
        game::kTrackingEventResume,
        {player.GetCoins(), Map().GetLastReportedPopulation(), player.GetRubies(),
         static_cast<std::int64_t>(SessionTrackingMgr::GetResumeCount()),
         static_cast<std::int64_t>(gameplaySession->GetTime()),
         SessionTrackingMgr::GetMinutesSinceStart(GameSeconds()), game::GetTrackingLevelValue()});
}

// Only ever sets the flag and does not clear it. With no config, or no minimum version known, it
// stays as it was. Compared as numbers, 1.9 is older than 1.10 and raises the notice; compared as
// text it would not.
void Game::CheckGameVersion() {
    const CGameConfig* config = CGameConfig::GetInstance();
    std::string minimum;
    // As dotted numbers against the short version, as the notice compares them.
    if (config != nullptr && Social().GetMinimumVersion(minimum) && !minimum.empty() &&
        game::sns::CompareVersions(config->GetShortGameVersion(), minimum) < 0)
        updateNoticePending = true;
}

void Game::OnEnterBackground() {
    if (SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
}

void Game::OnEnterForeground() {
    // A login some network left open while the game was away is settled first.
    Social().ApplicationBecameActive();
    // Asked once and kept, so both tests below act on the same answer even if the page closes in
    // between.
    const bool welcomePageUp = m_services.isInWelcomeScreen && m_services.isInWelcomeScreen();
    if (!welcomePageUp) Online().OnReturnToForeground();
    if (SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
    // A marketing page still up stands for this launch: the pointcut would
    // show it again once it closes.
    if (!welcomePageUp) {
        OnlineClient().TriggerPointcut("launch", R"({"resumed":true,"first_time":false})");
        // The start's, if it still waits for the engine, would report the same launch again.
        if (IsMarketingReady()) GetSession().townSessionHooks.LaunchPointcutReported();
    }
    RequestServerTime();
    Ads().OnEnterForeground();
}

// Repeats the part of Pause() that settles clicks, icons and notifications, but leaves the saving
// to SaveOnBackground() and does not touch pausedMs or the paused flag. The save comes last, so
// that it can take in what the clicks changed.
void Game::OnTerminate() {
    Map().ProcessPendingClicks();
    Gui().ClearFlyingIcons();
    if (session != nullptr) session->flyingIcons.ClearIcons();
    if (GetSession().playerQueries.HasPlayer()) Features().PlanPushNotifications();
    Tracking().OnApplicationPause();
    SaveOnBackground();
}
