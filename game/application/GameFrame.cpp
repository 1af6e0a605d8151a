// Game: the frame (its clock, the update steps and what runs after the
// states), the render and the solid-colour shapes, and the shell's touches
// and keys.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "game/actors/PetSceneView.h"
#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/application/answers/MapQueries.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/Session.h"
#include "game/core/framework/Easing.h"
#include "game/core/graphics/FontServices.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/features/FeatureServices.h"
#include "game/features/KeyEventManager.h"
#include "game/features/PushNotificationsMgr.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameAlert.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/map/MapServices.h"
#include "game/online/services/OnlineServices.h"
#include "game/onlinecore/LocalPNManager.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TrackingServices.h"
#include "game/player/PlayerServices.h"
#include "game/quests/QuestManager.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "master_libs/Kesto/core/Vector.h"
#include "master_libs/Pellis/Sprite.h"
#include "platform/notifications/LocalNotifications.h"
#include "renderer/Driver.h"
#include "renderer/Painter.h"
#include "renderer/TextureLoader.h"

using kesto::SystemImpl;

namespace {

// The sound manager's music group.
constexpr std::uint32_t kMusicGroupMask = 1;

// The social network the update step retries while it is not initialised.
constexpr int kRetriedNetwork = 6;

// The launch value of a notification kind; 0 for a kind tracking does not
// report (1, 3 and every kind outside 0-7).
std::int64_t NotificationTrackingValue(int kind) {
    return kind >= 0 && kind <= 7 ? game::GetLaunchTrackingValue(kind) : 0;
}

}  // namespace

// The painter is made on the first call and kept for later ones; the four shape wrappers below all
// come through here. The null check takes no lock, so first use must not race between threads.
kesto::video::Painter& Game::GetPainter() {
    if (m_painter == nullptr) m_painter = new kesto::video::Painter();
    return *m_painter;
}

void Game::DrawSolidRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1, uint32_t color) {
    game::DrawSolidRect(GetPainter(), p0, p1, color);
}

// The parameter is really a pointer, so the compiler does not check its length: the caller must
// pass four corners.
void Game::DrawSolidQuad(const kesto::core::Vector2f points[4], uint32_t color) {
    game::DrawSolidQuad(GetPainter(), points, color);
}

void Game::DrawGradientRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1,
                            const uint32_t colors[4]) {
    game::DrawGradientRect(GetPainter(), p0, p1, colors);
}

void Game::DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                         float outerY, uint32_t middleColor, uint32_t edgeColor) {
    game::DrawSolidRing(GetPainter(), centre, innerX, innerY, outerX, outerY, middleColor, edgeColor);
}

// Touches are only queued here, and UpdateStep has the touch manager work through them. That keeps
// game code from reacting in the middle of a shell callback. Without a touch manager the touch is
// dropped. Ids are narrowed to 32 bits, as in the three handlers that follow, so the phases of one
// touch keep matching ids.
void Game::OnTouchBegan(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchBegin(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchMoved(int id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchMove(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchEnded(std::intptr_t id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchEnd(static_cast<std::int32_t>(id), static_cast<float>(x), static_cast<float>(y));
    }
}

void Game::OnTouchCancelled(int id, int x, int y) {
    if (auto* touches = game::TouchManager::GetInstance()) {
        touches->QueueTouchCancel(static_cast<std::int32_t>(id), static_cast<float>(x),
                                  static_cast<float>(y));
    }
}

// Decides, in both UpdateStep and Render, whether Game itself drives the window stack. Without a
// state machine or a current state the answer is false.
bool Game::TopShowsWindowsOnly() const {
    const game::GameState* top = GetCurrentState();
    return top != nullptr && top->ShowsWindowsOnly();
}

game::GameState* Game::GetCurrentState() const {
    return stateMachine != nullptr ? stateMachine->GetCurrentState() : nullptr;
}

// Restarts the frame clock so that time spent on switching states is not simulated afterwards.
// When this is called from within a step, Frame still subtracts one kStepMs from the 2 * kStepMs
// set here, which leaves exactly one more step to run. When it is called between frames, Frame
// recomputes pendingMs, and the base lying one step back gives the next frame at least one step.
void Game::OnStateChanged() {
    const std::uint64_t now = NowMs();
    stepBaseMs = now - kStepMs;
    lastFrameMs = now - kStepMs;
    pendingMs = 2 * kStepMs;
    stepsThisFrame = 0;
    Tracking().Update();
}

void Game::Frame() {
    // A value of 11 or more requests a cleanup. Setting the counter to 9 puts it below the
    // threshold, so one request purges once: 11 becomes 9, then 8 on the line after the block, and
    // falls by one per frame until it rests at 0.
    if (cleanupCounter >= 11) {
        cleanupCounter = 9;
        if (SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
        kesto::anim::PurgeUnusedAnimations(kesto::anim::GetAnimationMap());
        if (kesto::System::GetDriver() != nullptr)
            kesto::video::TextureLoader::GetInstance()->UnloadUnused(5);
    }
    cleanupCounter = std::max(cleanupCounter - 1, 0);
    // A periodic release, independent of the requested cleanup above: it comes round every
    // kTextureReleaseFrames frames.
    if (--framesToTextureRelease <= 0) {
        framesToTextureRelease = kTextureReleaseFrames;
        if (kesto::System::GetDriver() != nullptr)
            kesto::video::TextureLoader::GetInstance()->UnloadUnused(kUndrawnTextureFrames);
    }
    // A one-shot countdown where 0 means nothing is scheduled. Testing for > 0 first keeps an idle
    // counter from going negative.
    if (framesToLoadingRelease > 0 && --framesToLoadingRelease == 0) {
        if (kesto::System::GetDriver() != nullptr)
            kesto::video::TextureLoader::GetInstance()->UnloadUnused(kAfterLoadingReleaseFrames);
    }

    const std::uint64_t now = NowMs();
    m_currentTime = now;
    m_currentTimeF = static_cast<float>(now);
    // Both values are unsigned, so a clock set back would wrap to a huge elapsed time without this
    // test; it counts as 0 instead.
    const std::uint64_t elapsed = now > stepBaseMs ? now - stepBaseMs : 0;
    pendingMs = elapsed;
    SetElapsedTime(static_cast<std::uint32_t>(elapsed));
    // The countdown may overshoot, for instance from 5 to -11 after 16 ms, and is then left alone,
    // so readers must treat every value below 1 as expired.
    if (countdownMs >= 1) countdownMs -= static_cast<std::int32_t>(static_cast<std::uint32_t>(elapsed));

    const std::int64_t dt = static_cast<std::int64_t>(now - lastFrameMs);
    // A smoothed rate in which the new frame weighs one tenth. At 30 with a frame of 16 ms, 1000 /
    // 16 gives 62 and (62 + 270) / 10 gives 33. A dt of 0 is skipped because it would divide by
    // zero, and the magnitude handles a clock set back.
    if (dt != 0) {
        const std::int64_t magnitude = dt < 0 ? -dt : dt;
        framesPerSecond = static_cast<std::int32_t>((1000 / magnitude + 9 * framesPerSecond) / 10);
    }
    frameUpdateMs = 0;
    // Both bases move before the steps run, because a state change inside a step overwrites them
    // through OnStateChanged.
    stepBaseMs = now;
    lastFrameMs = now;
    // What the screens' fades and pulses read; a clock set back gives a frame of 0.
    FrameInfo& frame = GetFrameInfo();
    frame.lastFrameMs = static_cast<std::int32_t>(std::clamp<std::int64_t>(dt, 0, INT32_MAX));
    frame.nowMs = static_cast<double>(now);

    // The step size glides 90/128 of the way towards its target each frame.
    const std::int32_t before = stepMs;
    // For example, from 16 towards 33 the step size goes 27, 31, 32. The remaining gap of 1 then
    // shifts to 0, and the nudge on the next line closes it; without that a rising step size would
    // stop one short of its target.
    stepMs += ((targetStepMs - stepMs) * 90) >> 7;
    if (stepMs == before && stepMs != targetStepMs) stepMs += targetStepMs > stepMs ? 1 : -1;

    // A negative value means that phase is over. The delay runs out first, and the scale takes
    // hold from the following frame. Both are counted down by stepMs once per frame, not once per
    // step. The target is renewed on each frame of the duration and put back to kStepMs when it
    // ends.
    if (timeScaleDelayMs >= 0) {
        timeScaleDelayMs -= stepMs;
    } else if (timeScaleDurationMs >= 0) {
        targetStepMs = static_cast<std::int32_t>(timeScale * static_cast<float>(kStepMs));
        timeScaleDurationMs -= stepMs;
        if (timeScaleDurationMs < 0) {
            targetStepMs = kStepMs;
            timeScale = 1.0f;
        }
    }

    updatedThisFrame = false;
    stepsThisFrame = 0;
    // A state change restarts the count of the frame's steps; this one does not
    // restart, so states changing on every step cannot hold the frame.
    std::int32_t stepsRun = 0;
    // Each pass uses up kStepMs of real time but simulates stepMs. A time scale therefore changes
    // how far a step moves the game, not how many steps run.
    while (pendingMs >= static_cast<std::uint64_t>(kStepMs)) {
        // After a long stall the backlog is thrown away rather than carried over, otherwise slow
        // steps would pile up ever more steps for the next frame.
        if (stepsThisFrame >= kStepsPerFrame || stepsRun >= kHardStepCap) {
            pendingMs = 0;
            break;
        }
        updatedThisFrame = true;
        ++stepsThisFrame;
        ++stepsRun;
        SetFrameTime(static_cast<std::uint32_t>(stepMs));
        UpdateStep();
        ++updateCount;
        frameUpdateMs += stepMs;
        simulatedMs += static_cast<std::uint64_t>(stepMs);
        // Subtracted after UpdateStep, since OnStateChanged may have replaced pendingMs during the
        // step.
        pendingMs -= kStepMs;
        // Leaving early keeps the unused time in pendingMs, unlike the cap above, which clears it.
        if (stopStepping || (m_services.isOverlayUp && m_services.isOverlayUp())) break;
    }
    // Unused time is carried over by moving the base back. If a step were 16 ms, a frame of 40
    // would run two steps, and the 8 left over would count in the next frame's elapsed time.
    stepBaseMs -= pendingMs;
    // What the steps' quest events asked to save is written once.
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->FlushPendingSave();

    renderedThisFrame = false;
    // Pausing stops presenting and drawing, while the step loop above still runs.
    if (!paused) {
        if (SystemImpl* system = kesto::System::GetImpl()) system->Present();
        // The render gets the simulated time of this frame's steps, which is 0 when no step ran.
        SetRenderTime(static_cast<std::uint32_t>(frameUpdateMs));
        Render();
        ++renderCount;
        renderedThisFrame = true;
        // Tested after the count goes up, so the hook runs once the first Render has returned.
        if (renderCount == 1 && m_services.onFirstFrame) m_services.onFirstFrame();
    }
    BuildUpdateNotice();

    const std::uint32_t t = GameSeconds();
    // lastGameTime advances even without a session, so a session that starts later is not charged
    // for the time before it.
    if (gameplaySession != nullptr) gameplaySession->AddTime(static_cast<float>(t - lastGameTime));
    lastGameTime = t;
}

// The callbacks capture this, so the Game must outlive their use by the layer. They look up
// m_services and m_ratePrompt when called, so those may be filled in after this connection is
// made.
void Game::ConnectNotices(game::sns::OnlineServices& layer) {
    game::sns::CUpdateNotificationsManager::Host host;
    host.minimumVersion = [this](std::string& version) { return Social().GetMinimumVersion(version); };
    host.latestVersion = [this](std::string& version) { return Social().GetLatestVersion(version); };
    host.openStore = [this] {
        if (m_services.openStoreReview) m_services.openStoreReview();
    };
    host.setRatePromptDue = [this](bool due) { updateNotificationsPending = due; };
    host.showRatePrompt = [this] {
        if (m_ratePrompt != nullptr) m_ratePrompt->Show();
    };
    host.track = [this](int eventId, const std::vector<game::TrackingValue>& values) {
        Tracking().SendEventValues(eventId, values);
    };
    layer.SetUpdateNoticeHost(std::move(host));

    CLocalPNManager::Reporter reporter;
    reporter.counts = [this](int kind) {
        // Read on each call, so a scheduler that appears or loses its permission later changes the
        // answer. All four conditions must hold for a kind to count.
        platform::ILocalNotificationScheduler* device = m_services.notifications;
        return game::PushNotificationsMgr::HasInstance() && device != nullptr && device->CanSchedule() &&
               Features().IsOptionEnabled(kind);
    };
    reporter.report = [this](std::int32_t code) {
        Tracking().SendEvent(CLocalPNManager::kFiredEvent, {code, game::GetTrackingLevelValue()});
    };
    layer.SetFiredReporter(std::move(reporter));
}

void Game::TrackFiredNotifications() {
    Online().ReportFiredNotifications();
}

// Polled at the end of each frame. The pending flag falls only after the notice is built, so a
// missing version, player or network just means another try on the next frame. HasPlayer is asked
// before Player() is used.
void Game::BuildUpdateNotice() {
    if (!updateNoticePending) return;
    std::string minimum, latest;
    if (!Social().GetMinimumVersion(minimum) || !Social().GetLatestVersion(latest)) return;
    if (!GetSession().playerQueries.HasPlayer() || !Player().IsNetworkAvailable()) return;
    Online().BuildUpdateNotice();
    updateNoticePending = false;
}

std::uint32_t Game::GameSeconds() {
    return static_cast<std::uint32_t>(GetSession().clock.GetGameTime());
}

void Game::UpdateStep() {
    // A window stack made since the last step answers through the session
    // before any state or window runs in this one.
    GiveWindowsTheSession();
    // Below 0 is idle. Set to 2, the countdown reads 1 on the next step, 0 on the one after, which
    // shows the window, and then rests at -1, so 0 is seen for a single step.
    windowCountdown = windowCountdown >= 0 ? windowCountdown - 1 : -1;
    // A reload takes the whole step: states, windows and managers do not run, and queued touches
    // and key events wait for the next one.
    if (sessionFlags.IsReloadRequested()) {
        ReloadHomeMap();
        return;
    }
    if (windowCountdown == 0) ShowCountdownWindow();
    // Checked before the pause, so a locked game still updates its state while paused. Touches,
    // alert box, windows and fonts are left out, and the operation queues are told so by the false
    // argument.
    if (touchLocked) {
        if (stateMachine != nullptr) stateMachine->UpdateCurrentState();
        Online().RunOperationQueues(false);
    } else if (!paused) {
        // A loading screen reads no touches.
        game::TouchManager* touches = loadingScreenActive ? nullptr : game::TouchManager::GetInstance();
        if (touches != nullptr) touches->Update();
        // The alert box takes its touches before the windows and the map.
        if (m_alert != nullptr) m_alert->Update();
        if (stateMachine != nullptr) stateMachine->UpdateCurrentState();
        // Asked after the state update, so if that update changed the state, the new one decides.
        if (TopShowsWindowsOnly()) game::GUIStack::GetInstance()->Update(stepMs);
        Online().RunOperationQueues(true);
        if (m_services.fonts != nullptr) m_services.fonts->Update();
    }
    // From here on everything runs on locked and paused steps too.
    UpdateManagers();
    CheckSocialNetwork();
    Features().CountPeriodicStep(static_cast<std::uint32_t>(stepMs));
    ReportResumeFromNotification();
}

// Does one of two things per expired countdown: a window not yet on the stack is added, and only a
// later countdown that finds it there quiets the sound.
void Game::ShowCountdownWindow() {
    game::CGui* window = Map().GetCountdownWindow();
    if (window == nullptr) return;
    game::GUIStack* windows = game::GUIStack::GetInstance();
    if (!windows->Contains(window)) {
        windows->AddGui(window);
        return;
    }
    if (game::SoundMgr* sounds = game::SoundMgr::GetInstance()) {
        sounds->PauseGroups(kMusicGroupMask, 0.0f);
        sounds->StopSounds(0.0f);
    }
}

// Must follow the window update in UpdateStep, or the windows would never see a key. When one
// frame runs several steps, only the first sees the keys that arrived before it.
void Game::UpdateManagers() {
    // Key events live for one update: the window stack drained them.
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance()) keys->Clear();
    if (game::SoundMgr* sounds = game::SoundMgr::GetInstance()) sounds->Update();
    Online().UpdatePurchases();
    Tracking().Update();
    Online().UpdateSNS();
}

// Adds up simulated time, so a slowed game checks less often in real time. The total restarts
// whether or not a retry was needed, and retries go on until the network is supported.
void Game::CheckSocialNetwork() {
    m_socialStepMs += stepMs;
    if (m_socialStepMs <= kSocialCheckMs) return;
    m_socialStepMs = 0;
    if (Online().HasSNSManager() && !Social().IsNetworkSupported(kRetriedNetwork))
        Social().InitNetwork(kRetriedNetwork);
}

// The guards come before anything is consumed. While the town map, visit mode, player or managers
// are not ready, the resume mark stays set and a later step tries again.
void Game::ReportResumeFromNotification() {
    int kind = 0;
    if (!m_services.resumedFromNotification || !m_services.resumedFromNotification(kind)) return;
    const game::IMapQueries& maps = g_mapQueries;
    if (!maps.HasTownMap() || maps.GetVisitMode() != 0) return;
    if (!GetSession().playerQueries.HasPlayer() || !CLevelUpEntityManager::HasInstance()) return;
    if (!game::common::SessionTrackingMgr::HasInstance()) return;

    using game::common::SessionTrackingMgr;
    SessionTrackingMgr::IncrementResumeCount();
    // Cleared before the report so that the next step does not count the same resume again.
    if (m_services.clearResumedFromNotification) m_services.clearResumedFromNotification();
    const std::uint32_t minutes = SessionTrackingMgr::GetMinutesSinceStart(GameSeconds());
    kesto::DebugPrint("TRACK_RESUME_PN: %d %d", sessionSeconds, static_cast<int>(minutes));
    // Copied before the reset because the event below still needs it. The count and the reset
    // apply even to kinds that are not reported.
    const std::int32_t seconds = sessionSeconds;
    sessionSeconds = 0;
    // Kinds without a tracking value (unknown, 1, 3) are not reported.
    const std::int64_t value = NotificationTrackingValue(kind);
    if (value == 0) return;
    game::IPlayerServices& player = Player();
    Tracking().SendEvent(game::kTrackingEventResumeFromNotification,
                         {player.GetCoins(), value, Map().GetPopulation(), player.GetRubies(),
                          static_cast<std::int64_t>(SessionTrackingMgr::GetResumeCount()), seconds, minutes,
                          game::GetTrackingLevelValue()});
}

void Game::RecordDrawnTexts(bool record) {
    if (game::GUIMgr* layouts = game::GUIMgr::GetInstance()) layouts->SetRecordingTexts(record);
}

// Only conditions of the form "text words" are understood; others are false. "text Level" holds if
// a recorded text contains "Level" anywhere, with matching case.
bool Game::ShowsCondition(const std::string& condition) {
    const std::string kText = "text ";
    game::GUIMgr* layouts = game::GUIMgr::GetInstance();
    if (layouts == nullptr || condition.compare(0, kText.size(), kText) != 0) return false;
    const std::string words = condition.substr(kText.size());
    for (const game::DrawnText& text : layouts->GetDrawnTexts()) {
        if (text.text.find(words) != std::string::npos) return true;
    }
    return false;
}

// An empty result means that nothing is being recorded.
std::string Game::DescribeDrawnTexts() {
    game::GUIMgr* layouts = game::GUIMgr::GetInstance();
    return layouts != nullptr && layouts->IsRecordingTexts()
               ? game::DrawnTextsJson(layouts->GetDrawnTexts(), layouts->GetDrawnPictures())
               : std::string();
}

void Game::Render() {
    // Opens the text frame before anything is drawn, so that the texts of all layers below fall
    // into it.
    if (game::GUIMgr* layouts = game::GUIMgr::GetInstance()) layouts->BeginTextFrame();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) driver->BeginFrame();
    if (stateMachine != nullptr) stateMachine->RenderCurrentState();
    // A state of windows only on the game's own machine has no map state
    // under it to draw the windows.
    if (TopShowsWindowsOnly()) {
        // The driver may be missing. The states, windows and alert are still asked to render, and
        // only the driver calls are skipped.
        if (driver != nullptr) {
            driver->SetCrtRenderTarget(nullptr);
            driver->BeginScene();
        }
        game::GUIStack::GetInstance()->Render();
        if (driver != nullptr) driver->EndScene();
    }
    // The pet scene's own layer, over the screen and under the alerts.
    g_petScene.Render();
    if (m_alert != nullptr) m_alert->Render();
    if (driver != nullptr) {
        // Sprites and quads are collected in batches, so what is still waiting must be flushed
        // before EndFrame or it would miss this frame.
        kesto::Pellis::Sprite::FlushBatch();
        game::QuadBatch::Flush();
        driver->EndFrame();
    }
}

// Queued for the window stack; UpdateManagers empties the queue at the end of the step. Without a
// manager the key is dropped.
void Game::OnKeyPressed(int key) {
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance())
        keys->AddEvent(key, game::KeyEventManager::kPressed);
}

void Game::OnKeyReleased(int key) {
    if (game::KeyEventManager* keys = game::KeyEventManager::GetInstance())
        keys->AddEvent(key, game::KeyEventManager::kReleased);
}
