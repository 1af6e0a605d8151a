/*
 * Runs one town from entry to departure, either as a playable town or as the intro story over the
 * map. ResumeState attaches the listener to the map, puts up the windows and leaves an idle tool
 * on the sub-state stack, and SuspendState undoes the attachment and hides the windows. Between
 * them, UpdateState drives the clocks, player, map, windows and sub-states in that order, and
 * RenderState draws them. Departures end in a LoadingRequest pushed on the game's main machine;
 * the one for the world map can be put off through m_pendingLeave until the quest congratulation
 * is gone. Windows, shop and panel call back into this object, so the destructor takes them down
 * before it detaches from the map.
 */
#include "game/states/GS_Shire.h"

#include <deque>
#include <utility>

#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownActors.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownNeighbours.h"
#include "game/contracts/TownPlayer.h"
#include "game/contracts/TownProgress.h"
#include "game/features/StoryScript.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/map/GameMap.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/Worker.h"
#include "game/map/WorldManager.h"
#include "game/market/Market.h"
#include "game/onlinecore/SessionTrackingMgr.h"
#include "game/onlinecore/TownOnline.h"
#include "game/player/Player.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace game {

namespace {

constexpr const char* kHomeMapName = "gamemap1";
constexpr const char* kWorldMapName = "world";
constexpr int kTownLoadMode = 1;
constexpr int kWorldLoadMode = 2;
constexpr const char* kResumeAskKey = "STR_UI_MINIGAMES_RESUME_ASK";
constexpr const char* kOpenWindowSound = "sfx_ui_open_window.mpc";
// The popups' usual order on the window stack.
constexpr int kQuestionOrder = 5;
// The two fades use different units because the two calls do: StopMusic gets 400 milliseconds,
// StopSounds gets 0.6 seconds.
constexpr std::uint32_t kSuspendMusicFadeMs = 400;
constexpr float kSuspendSoundFadeSeconds = 0.6f;

// Tiles of the town kept free of placements, as column, row, width, height.
struct BlockedArea {
    int column;
    int row;
    int width;
    int height;
};
// Some rows are negative, so these values must stay signed on their way to the grid. SetupIsland
// marks them again on every town-mode resume.
constexpr BlockedArea kBlockedAreas[] = {
    {34, 89, 10, 2}, {7, 87, 2, 3},  {14, 90, 3, 3},  {78, -3, 3, 2},
    {83, -6, 5, 2},  {86, -1, 2, 3}, {109, -2, 3, 3},
};

// The update step the game set for this step.
std::int32_t StepMillis() {
    // Without an application the step falls back to 17 ms, close to one frame at 60 per second, so
    // timers keep moving.
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<std::int32_t>(application->GetFrameTime().millis) : 17;
}

CGameMap* Map() {
    return CGameMap::GetInstance();
}

// The window stack when it exists (nothing is shown otherwise).
GUIStack* Windows() {
    // For the paths that must survive a missing stack, such as hiding and teardown. ShowWindow,
    // ResumeState, UpdateState and RenderState use GUIStack::GetInstance() directly and need the
    // stack to exist.
    return GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
}

CWorldStateEntity* WorldState() {
    CWorldManager* world = CWorldManager::GetInstance();
    return world != nullptr ? world->GetWorldState() : nullptr;
}

int WorldVisitMode() {
    // A missing world or world state reads as 0, the value that lets the new-day check and the
    // reward postman go ahead.
    const CWorldStateEntity* state = WorldState();
    return state != nullptr ? state->GetVisitMode() : 0;
}

void ResetWorldVisitMode() {
    if (CWorldStateEntity* state = WorldState()) state->SetVisitMode(CWorldStateEntity::kOwnIsland, 0);
}

int TutorialStep(const Session& session) {
    // The step is cut to a signed 16-bit number because the story steps are negative: 65531, for
    // example, becomes -5. Without the cast it would pass the "tutorial over" comparisons as a
    // huge step.
    return static_cast<std::int16_t>(session.townPlayer.GetTutorialStep());
}

bool IsTablet(const Session& session) {
    return session.gameHost.GetScreenType() == kScreenTablet;
}

GameStateMachine* MainMachine(const GameState& state) {
    // The host's machine comes first; the machine this state sits on is only the fallback. The
    // result can still be null.
    GameStateMachine* machine = state.GetSession().gameHost.GetStateMachine();
    return machine != nullptr ? machine : state.GetMachine();
}

// Pushes a loading state for the request on the game's machine; false when
// none was made.
bool PushLoading(const GameState& from, LoadingRequest request) {
    // The machine is checked before the factory is asked, so no loading state is made that nobody
    // could take over.
    GameStateMachine* machine = MainMachine(from);
    if (machine == nullptr) return false;
    GameState* loading = from.GetSession().loadingStateFactory.MakeLoadingState(request);
    if (loading == nullptr) return false;
    machine->PushState(loading);
    return true;
}

}  // namespace

// The map is attached first in both modes. Intro mode then returns early and leaves every window
// pointer null, which is why the getters and the later code test for null.
GS_Shire::GS_Shire(Session& session, std::int32_t introMode)
    : TouchReceiver(false), m_popups(std::make_unique<CPopupManager<CPopupGui>>()), m_introMode(introMode) {
    CGameMap* map = Map();
    if (map != nullptr) AttachToMap(*map);
    if (IsIntroMode()) {
        m_introScript = session.townFeatures.LoadStoryScript(kIntroScript);
        return;
    }
    const bool tablet = IsTablet(session);
    ITownWindowFactory& windows = session.townWindowFactory;
    m_playerStatus = windows.MakePlayerStatus(session, tablet);
    m_playerStatus->SetInTown(true);
    m_hud = windows.MakeHud(session, tablet);
    // Without a map nobody answers for the town: the map would say "sample town".
    const bool sample = map == nullptr || map->GetVisitMode() == 2;
    // These callbacks capture this object, so the friend-town window must not outlive it; the
    // destructor resets it explicitly.
    FriendTownCallbacks bar;
    bar.loadHomeMap = [this]() { LoadHomeMap(); };
    bar.backToWorld = [this]() { PushLoadingState(); };
    bar.visitRandomFriend = [this]() { VisitRandomFriend(); };
    bar.sendGift = [this](const std::string& friendId) {
        PushSubState(new GS_SendGift(friendId), true, 0, false);
    };
    bar.optionsWindow = [this]() { return GetOptionsWindow(); };
    m_friendTownHud = windows.MakeFriendTownHud(session, sample, std::move(bar));
    m_optionsMenu = windows.MakeOptionsMenu();
    m_shortcutButton = windows.MakeShortcutButton(session, tablet);
}

GS_Shire::~GS_Shire() {
    // The sub-states go first, while the town they suspend into (its HUD
    // and windows) still stands: the pet screen puts the HUD back.
    GetSubStates().DiscardAllStates();
    if (GUIStack* stack = Windows()) {
        stack->RemoveGuiByLayout(kTutorialPopupLayout);
        // The receiver is cleared only while it is still this town. Another state may have
        // registered itself since, and must keep its place.
        if (stack->GetBackgroundReceiver() == this) stack->SetBackgroundReceiver(nullptr);
    }
    // The panel's window leaves the stack while the panel still exists to name it; after the reset
    // there would be no way to find it.
    if (m_minigamePanel != nullptr) HideWindow(m_minigamePanel->GetWindow());
    m_minigamePanel.reset();
    m_playerStatus.reset();
    m_hud.reset();
    m_friendTownHud.reset();
    m_optionsMenu.reset();
    m_shortcutButton.reset();
    m_introScript.reset();
    m_popups.reset();
    if (CGameMap* map = Map()) {
        // Their accept callbacks point here.
        if (m_giftPostman != nullptr) map->RemoveWorker(m_giftPostman);
        if (m_rewardPostman != nullptr) map->RemoveWorker(m_rewardPostman);
    }
    DetachFromMap();
}

void GS_Shire::AttachToMap(CGameMap& map) {
    // One listener object fills both of the map's slots, so DetachFromMap has two slots to
    // release.
    map.SetTownInput(&m_listener);
    map.SetTownState(&m_listener);
}

void GS_Shire::DetachFromMap() {
    CGameMap* map = Map();
    if (map == nullptr) return;
    // Each slot is released only if it still holds this town's listener. A town that attached
    // itself later is therefore not cut off when an older one suspends or is destroyed.
    if (map->GetTownInput() == &m_listener) map->SetTownInput(nullptr);
    if (map->GetTownState() == &m_listener) map->ClearTownState();
}

CGui* GS_Shire::GetPlayerStatusWindow() const {
    return m_playerStatus != nullptr ? m_playerStatus->GetWindow() : nullptr;
}

CGui* GS_Shire::GetHudWindow() const {
    return m_hud != nullptr ? m_hud->GetWindow() : nullptr;
}

CGui* GS_Shire::GetFriendTownWindow() const {
    return m_friendTownHud != nullptr ? m_friendTownHud->GetWindow() : nullptr;
}

CGui* GS_Shire::GetMinigamePanelWindow() const {
    return m_minigamePanel != nullptr ? m_minigamePanel->GetWindow() : nullptr;
}

// Adds without looking whether the window is already on the stack; a caller that runs every step
// has to check IsShown first, as UpdateShortcutButton does.
void GS_Shire::ShowWindow(CGui* window) {
    if (window != nullptr) GUIStack::GetInstance()->AddGui(window);
}

void GS_Shire::HideWindow(CGui* window) {
    GUIStack* stack = Windows();
    if (stack != nullptr && window != nullptr && stack->Contains(window)) stack->RemoveGui(window);
}

bool GS_Shire::IsShown(const CGui* window) {
    const GUIStack* stack = Windows();
    return stack != nullptr && window != nullptr && stack->Contains(window);
}

void GS_Shire::SetVisitMode(std::int32_t mode) {
    // The raw value is kept. ResumeState and PushLoadingState test it directly, while the other
    // checks go through GetVisitMode, which narrows it to 0, 1 or 2.
    m_visitMode = mode;
    if (m_friendTownHud != nullptr) m_friendTownHud->SetSampleTown(mode == 2);
}

std::int32_t GS_Shire::GetVisitMode() {
    // The unsigned cast tests both ends of the range at once: -1 turns into 4294967295, fails the
    // comparison and gives 0, while 2 passes unchanged.
    return static_cast<std::uint32_t>(m_visitMode) < 3u ? m_visitMode : 0;
}

void GS_Shire::StartWithState(GameState* state) {
    ResetWorldVisitMode();
    if (state == nullptr) {
        OpenShop(0);
        return;
    }
    GameStateMachine& subStates = GetSubStates();
    GameState* current = subStates.GetCurrentState();
    // The new state is slipped in under the current one before that one is popped, so the stack
    // does not run empty in between. With a cancellable tool on top, the tool goes and the new
    // state takes over; with one that refuses, the new state waits below it.
    subStates.PushInLastPosition(state, false);
    if (current != nullptr && current->CanBeCancelled(true) && !subStates.IsEmpty()) subStates.PopState(true);
}

void GS_Shire::OpenShop(int category) {
    GameState* shop = GetSession().townStateMakers.MakeShop(kShopOrigin, category);
    if (shop == nullptr) return;
    // Set only once a shop was really made, and before the push, so the location already stands
    // when the shop starts to run.
    GetSession().townOnline.SetPurchaseLocation(kShopOrigin);
    PushSubState(shop, true, 0, false);
    if (SoundMgr* sounds = SoundMgr::GetInstance()) {
        sounds->PlaySound(kesto::String(kOpenWindowSound), kesto::String(), false, 1.0f, 0, 0, 0);
    }
}

void GS_Shire::OpenRequestedShop() {
    // Once per request: it stands until the shop ends, and the town updates under the shop.
    if (m_requestedShopOpen) return;
    // UpdateTown lowers this flag in the first step that finds the request gone. Until then both
    // ResumeState and UpdateTown may call here without stacking a second shop.
    m_requestedShopOpen = true;
    // The promotion buttons' request: the rubies.
    OpenShop(kSubcategoryRubyPacks);
}

void GS_Shire::PushDefaultToolState() {
    // One idle tool is enough: a second one under it would hold up a waiting departure.
    for (const GameStateMachine::StatePtr& state : GetSubStates().GetStates()) {
        if (state != nullptr && state->GetType() == kStateTypeIdleTool) return;
    }
    // The last position lies under whatever is open, so an open shop or prompt stays current and
    // the tool takes over when it ends.
    GetSubStates().PushInLastPosition(GetSession().townStateMakers.MakeDefaultTool(), false);
}

void GS_Shire::PushSubState(GameState* state, bool cancelCurrent, std::uint8_t pushFlag, bool onTop) {
    // The panel exists only after a minigame island was set up, so it doubles as the test for one.
    // A null state neither opens the menu nor pauses the map, but is still handed to the base
    // class.
    if (state != nullptr && m_minigamePanel != nullptr) {
        if (!m_minigamePanel->IsMenuShown()) m_minigamePanel->OpenMenu();
        if (CGameMap* map = Map()) map->SetPaused(true);
    }
    CompositeGameState::PushSubState(state, cancelCurrent, pushFlag, onTop);
}

void GS_Shire::OnMapPressed() {
    if (!IsIntroMode() && m_hud != nullptr) m_hud->SetMenuOpen(false);
}

TouchReceiver* GS_Shire::OnTouchPress(int id, kesto::core::TVector2D<float> pos) {
    // The sub-state gets the first chance, and this object is then returned as the receiver. In
    // the intro the map is not offered the press at all.
    if (HandleTouchPress(id, pos)) return this;
    if (IsIntroMode()) return nullptr;
    CGameMap* map = Map();
    return map != nullptr ? map->OnTouchPress(id, pos) : nullptr;
}

// Everything here has to work repeatedly, since the town resumes each time a state above it
// closes. The banner and touch reset come before the early returns and so happen even without a
// map or while the machine unwinds.
void GS_Shire::ResumeState() {
    GetSession().adBanner.HideBanner();
    if (TouchManager* touches = TouchManager::GetInstance()) touches->Reset();
    CGameMap* map = Map();
    if (map == nullptr) return;
    // The loading state resumes the states under it only to remove them:
    // nothing of the town is shown again then.
    if (const GameStateMachine* machine = GetMachine(); machine != nullptr && machine->IsUnwinding()) return;
    map->ClearAmbience();
    map->ResetMusicTimer();
    GUIStack::GetInstance()->SetBackgroundReceiver(this);
    if (!IsIntroMode()) {
        SetupIsland(*map);
        if (m_visitMode != 0) {
            ShowWindow(GetFriendTownWindow());
        } else {
            ShowWindow(GetPlayerStatusWindow());
            if (CWorldManager* world = CWorldManager::GetInstance())
                world->GetOrCreateTileEntity(map->GetIslandIndex());
            ShowWindow(GetShortcutWindow());
            // Raised by SuspendState when the options menu was open, and used up here so the menu
            // comes back once. In a visited town the flag is left standing.
            if (m_reopenOptionsMenu) {
                m_reopenOptionsMenu = false;
                ShowWindow(GetOptionsWindow());
            }
        }
        if (common::SessionTrackingMgr* sessions = common::SessionTrackingMgr::GetInstance()) {
            m_session = sessions->FindSession(kSessionName);
            if (m_session == nullptr) m_session = sessions->GetOrCreateSession(kSessionName);
            m_session->Start();
        }
        // Both modes must be 0: the town's own visit mode and the one in the world state. A visit
        // marked in either one keeps the day check from running.
        if (GetVisitMode() == 0 && WorldVisitMode() == 0) GetSession().townProgress.CheckNewDay();
        GetSession().gameHost.SetTownActive(true);
        if (GetSession().townHost.IsOpenShopRequested()) OpenRequestedShop();
    }
    // SuspendState detached the listener, so it has to be set again here, before the sub-states
    // resume and the map warms up.
    AttachToMap(*map);
    CompositeGameState::ResumeState();
    map->WarmUp();
    GetSession().townFeatures.SetPendingPopupsEnabled(true);
    // Stays up until UpdateTown has shown the name prompt, the one place that lowers it.
    m_justResumed = true;
    if (!IsIntroMode()) {
        PushDefaultToolState();
        ShowTutorialForCurrentLevel(GetSession());
        ITownProgress& progress = GetSession().townProgress;
        if (progress.HasQuestManager()) progress.RefreshQuestSlotIndicator();
    }
    if (GetVisitMode() == 0 && TutorialStep(GetSession()) >= ITownPlayer::kTutorialOver)
        GetSession().townActors.SpawnMinigameGivers(*map);
}

// Chooses the main window by island: the minigame panel on a minigame island, the HUD in the
// player's own town, and neither in a visited one, where ResumeState shows the friend-town window.
void GS_Shire::SetupIsland(CGameMap& map) {
    const int islandId = map.GetIslandIndex();
    const int kind = map.GetIslandKind();
    if (CWorldManager* world = CWorldManager::GetInstance()) world->GetOrCreateTileEntity(islandId);
    if (kind == kMinigameIslandKind) {
        GetSession().townActors.RespawnIslandItems(map, islandId);
        // One panel for the state's life: every resume shows the same one.
        if (m_minigamePanel == nullptr) {
            MinigamePanelCallbacks callbacks;
            callbacks.setPaused = [this](bool paused, bool ask) { AskResumeMinigame(paused, ask); };
            callbacks.isPaused = [this]() { return IsMinigamePaused(); };
            callbacks.optionsWindow = [this]() { return GetOptionsWindow(); };
            callbacks.loadHomeMap = [this]() { LoadHomeMap(); };
            m_minigamePanel = GetSession().townWindowFactory.MakeMinigamePanel(
                GetSession(), IsTablet(GetSession()), std::move(callbacks));
        }
        ShowWindow(m_minigamePanel->GetWindow());
    } else if (GetVisitMode() == 0) {
        ShowWindow(GetHudWindow());
    }
    RefreshHudForIsland(kind, islandId);
    if (COccupancyGrid* grid = map.GetOccupancyGrid()) {
        for (const BlockedArea& area : kBlockedAreas) {
            grid->MarkArea(area.column, area.row, area.width, area.height, kOccupancyBlockMask);
        }
    }
}

void GS_Shire::RefreshHudForIsland(int islandKind, int islandId) {
    if (m_hud != nullptr) m_hud->SetMinigameIsland(islandKind == kMinigameIslandKind, islandId);
}

// Mirrors ResumeState: windows off the stack, receiver and map listener released, sound faded out.
// The base class comes last, so the sub-states suspend after the town's own windows are hidden and
// the game is saved.
void GS_Shire::SuspendState() {
    GetSession().gameHost.SetTownActive(false);
    if (!IsIntroMode()) {
        HideWindow(GetPlayerStatusWindow());
        HideWindow(GetHudWindow());
        HideWindow(GetFriendTownWindow());
        // The open menu has to be noted before it is hidden, or ResumeState could not tell that it
        // was open.
        if (IsShown(GetOptionsWindow())) {
            m_reopenOptionsMenu = true;
            HideWindow(GetOptionsWindow());
        }
        HideWindow(GetShortcutWindow());
    }
    if (GUIStack* stack = Windows(); stack != nullptr && stack->GetBackgroundReceiver() == this) {
        stack->SetBackgroundReceiver(nullptr);
    }
    DetachFromMap();
    if (SoundMgr* sounds = SoundMgr::GetInstance()) {
        sounds->StopMusic(kSuspendMusicFadeMs);
        sounds->StopSounds(kSuspendSoundFadeSeconds);
    }
    GetSession().adBanner.HideBanner();
    // Runs on every suspend, in the intro and on visits too, so state that belongs in the save
    // must be set before this point.
    GetSession().townHost.SaveGame();
    CompositeGameState::SuspendState();
}

void GS_Shire::UpdateState() {
    const std::int32_t dt = StepMillis();
    ITownHost& host = GetSession().townHost;
    CGameMap* map = Map();
    // A postponed departure is tried again each step. It goes ahead only when the idle tool is on
    // top with nothing under it: a stack of just the tool leaves, while a tool above another state
    // keeps waiting.
    if (m_pendingLeave) {
        const std::deque<GameStateMachine::StatePtr>& states = GetSubStates().GetStates();
        const bool covered = states.size() >= 2 && states[states.size() - 2] != nullptr;
        GameState* top = GetCurrentSubState();
        if (!covered && top != nullptr && top->GetType() == kStateTypeIdleTool) {
            GetSession().townSessionHooks.TrackDeparture(*this);
            if (map != nullptr) map->ProcessPendingClicks();
            PushLoadingState();
            // The loading state is current now; the town would only put its windows back.
            if (!m_pendingLeave) return;
        }
    }
    if (map != nullptr && !GetSession().townAudio.IsMusicPlaying() && !host.IsMapInputActive() &&
        !IsShown(GetOptionsWindow())) {
        map->UpdateMusic();
    }
    GetSession().townSessionHooks.CheckContentPacks(*this);
    // The order matters for one step's results: clocks and player move first, then the map, then
    // the windows, and the sub-states last, so a tool sees the map as it stands after this step.
    host.AdvanceClocks(dt);
    if (CPlayer* player = CPlayer::GetInstance()) player->Update(dt);
    if (map != nullptr) map->Update(dt);
    GUIStack::GetInstance()->Update(dt);
    CompositeGameState::UpdateState();
    GetSession().townSessionHooks.TrackUpdate(*this);
    if (IsIntroMode()) {
        UpdateIntro(dt);
        // UpdateIntro has just pushed the loading state and dropped the script, so the rest of the
        // step no longer applies.
        if (m_introScript == nullptr) return;
    } else {
        UpdateTown(dt);
    }
    ITownProgress& progress = GetSession().townProgress;
    // The flag falls at the end of the function, so a step that returned early does not use it up;
    // the quests hear of the entry in the first step that gets this far.
    if (m_firstUpdate && progress.HasQuestManager() && GetVisitMode() == 0) progress.OnTownEntered();
    // An open-shop request goes first, and the return then waits until it is gone. Level-up,
    // reward and collection windows also hold it back, so the player can finish them.
    if (!host.IsOpenShopRequested() && host.IsReturnToWorldRequested()) {
        const GUIStack* stack = Windows();
        const bool waiting = stack != nullptr && (stack->FindGuiByLayout(kLevelUpLayout) != nullptr ||
                                                  stack->FindGuiByLayout(kRewardLayout) != nullptr ||
                                                  stack->FindGuiByLayout(kCollectionLayout) != nullptr);
        if (!waiting) {
            PushLoadingState();
            // Cleared even if PushLoadingState only postponed the departure, because
            // m_pendingLeave then carries it on.
            host.ClearReturnToWorld();
        }
    }
    m_firstUpdate = false;
}

void GS_Shire::UpdateIntro(std::int32_t dt) {
    if (m_introScript == nullptr) return;
    m_introScript->Update(dt);
    if (!m_introScript->IsFinished()) return;
    LoadingRequest request;
    request.mapName = CGameMap::GetGameMapName(1);
    request.mode = kTownLoadMode;
    request.resetMarketAndWorld = false;
    request.stopSounds = true;
    request.stopMusic = true;
    // If no loading state could be pushed, the script is kept and the finished story tries again
    // next step. The story is marked finished only after the push succeeded.
    if (!PushLoading(*this, request)) return;
    GetSession().townHost.MarkIntroStoryFinished();
    // The story is over: it neither plays nor draws again.
    m_introScript.reset();
}

void GS_Shire::UpdateTown(std::int32_t dt) {
    ITownHost& host = GetSession().townHost;
    ITownProgress& progress = GetSession().townProgress;
    CGameMap* map = Map();
    // When the last sub-state has ended, an idle tool takes its place, so map touches have a
    // sub-state to go to.
    if (GetCurrentSubState() == nullptr) PushDefaultToolState();
    const int step = TutorialStep(GetSession());
    // Lowering m_justResumed makes the prompt appear once per resume; the step number alone would
    // push another one every update.
    if (m_justResumed && step == kTutorialNameStep) {
        PushSubState(GetSession().townStateMakers.MakeEnterName(std::string()), false, 1, false);
        m_justResumed = false;
    }
    if (GetPushFlag() == 0 && step >= ITownPlayer::kTutorialOver && host.IsUpdateNoticePending()) {
        GetSession().townOnline.RefreshUpdateNotifications();
        host.ClearUpdateNotice();
    }
    GetSession().townActors.UpdateScreenParticles(dt);
    if (GetVisitMode() == 0 && map != nullptr && step >= ITownPlayer::kTutorialOver) UpdatePostmen(*map);
    // Session time is kept in seconds while dt is in milliseconds: 17 becomes 0.017.
    if (m_session != nullptr) m_session->AddTime(static_cast<float>(dt) * 0.001f);
    if (progress.HasQuestManager()) progress.UpdateQuestTimers(dt);
    progress.UpdateExternalQuests(dt);
    m_questCheckTimer -= dt;
    if (m_questCheckTimer <= 0) {
        // The timer restarts from the full interval and drops the overshoot. At 17 ms a step, 2000
        // ms runs out on the 118th step, with -6 left over.
        m_questCheckTimer = kQuestCheckMillis;
        if (progress.HasQuestManager()) progress.CheckQuests();
    }
    GetSession().adBanner.Update();
    ITownFeatures& features = GetSession().townFeatures;
    // VisitRandomFriend switches these popups off before it connects, and the next resume switches
    // them on again.
    if (features.ArePendingPopupsEnabled()) features.ShowNextPendingPopup();
    UpdateShortcutButton();
    if (!m_visitEventSent) {
        if (GetVisitMode() == 2) GetSession().questEvents.NotifyEvent(kSampleTownVisitEvent, -1, 1);
        // Set in the first town step whatever the visit mode, so SetVisitMode must be called
        // before that step for a sample town to be reported.
        m_visitEventSent = true;
    }
    // Lowered before the next line looks at the request, so a request made after the last one
    // ended opens a shop again. A pending return to the world map keeps the shop shut.
    if (!host.IsOpenShopRequested()) m_requestedShopOpen = false;
    if (host.IsOpenShopRequested() && !host.IsReturnToWorldRequested()) OpenRequestedShop();
}

void GS_Shire::UpdatePostmen(CGameMap& map) {
    ITownProgress& progress = GetSession().townProgress;
    ITownActors& actors = GetSession().townActors;
    if (progress.HasNewGifts() && !m_giftPostmanShown) {
        // The maker returns a raw pointer, held here until the map takes the worker over. If none
        // was made, the shown flag stays down and the next step tries again.
        std::unique_ptr<CWorker> postman(
            actors.MakePostman(map, ITownActors::kGiftPostman, [this]() { OnGiftPostmanAccepted(); }));
        if (postman != nullptr) {
            // The pointer kept here is only a handle for removing the worker later; the map owns
            // it.
            m_giftPostman = map.AddWorker(std::move(postman));
            m_giftPostmanShown = true;
        }
    }
    if (!m_rewardPostmanShown && WorldVisitMode() == 0 && progress.IsDailyRewardAvailable()) {
        std::unique_ptr<CWorker> postman(actors.MakePostman(map, ITownActors::kRewardPostman,
                                                            [this]() { OnDailyRewardPostmanAccepted(); }));
        if (postman != nullptr) {
            m_rewardPostman = map.AddWorker(std::move(postman));
            m_rewardPostmanShown = true;
        } else {
            // No postman to bring it: the town hands the reward out itself.
            progress.ShowDailyRewardWindow();
        }
    }
}

void GS_Shire::OnGiftPostmanAccepted() {
    // The worker is removed and its pointer nulled together, so the destructor does not remove it
    // a second time.
    if (CGameMap* map = Map(); map != nullptr && m_giftPostman != nullptr) map->RemoveWorker(m_giftPostman);
    m_giftPostman = nullptr;
    PushSubState(GetSession().townStateMakers.MakeInventory(kGiftTab), true, 0, false);
    // The gifts must be cleared along with the shown flag. With the flag down and gifts still
    // waiting, UpdatePostmen would send another postman in its next run.
    GetSession().townProgress.ClearNewGifts();
    m_giftPostmanShown = false;
}

void GS_Shire::OnDailyRewardPostmanAccepted() {
    if (CGameMap* map = Map(); map != nullptr && m_rewardPostman != nullptr)
        map->RemoveWorker(m_rewardPostman);
    m_rewardPostman = nullptr;
    GetSession().townProgress.ShowDailyRewardWindow();
    // From here on a new postman depends on IsDailyRewardAvailable and the world visit mode alone.
    m_rewardPostmanShown = false;
}

void GS_Shire::UpdateShortcutButton() {
    // Checked every step instead of on menu events: the button gives way while the HUD menu is
    // open and returns in the first step after it closes.
    if (m_hud != nullptr && m_hud->IsMenuOpen()) {
        HideWindow(GetShortcutWindow());
    } else if (!IsShown(GetShortcutWindow())) {
        ShowWindow(GetShortcutWindow());
    }
}

void GS_Shire::RenderState() {
    GetSession().townSessionHooks.TrackRender(*this);
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    // The drawing order is the stacking order: map, windows, then sub-states, all inside the
    // scene. The map is skipped when windows cover it.
    if (CGameMap* map = Map(); map != nullptr && !GUIStack::IsMapCovered()) map->Draw();
    GUIStack::GetInstance()->Render();
    CompositeGameState::RenderState();
    if (driver != nullptr) driver->EndScene();
    // Particles and the intro script are drawn after EndScene, and so come on top of the finished
    // scene.
    GetSession().townActors.RenderScreenParticles(0);
    if (IsIntroMode() && m_introScript != nullptr) m_introScript->Render();
}

bool GS_Shire::CanLeave() const {
    const std::deque<GameStateMachine::StatePtr>& states = GetSubStates().GetStates();
    const std::size_t n = states.size();
    // Looks at no more than the top two sub-states, and returns true when neither is a
    // congratulation. With three states it checks indexes 1 and 2, with one state index 0, and an
    // empty stack can leave at once.
    for (std::size_t i = n >= 2 ? n - 2 : 0; i < n; ++i) {
        if (states[i] != nullptr && states[i]->GetType() == kStateTypeQuestCongrats) return false;
    }
    return true;
}

// The world visit mode is reset and the effects are hidden only once leaving is allowed; a
// postponed departure changes nothing but the pending flag.
void GS_Shire::PushLoadingState() {
    if (!CanLeave()) {
        m_pendingLeave = true;
        return;
    }
    m_pendingLeave = false;
    ResetWorldVisitMode();
    // Only leaving the player's own town is recorded for the host; leaving a visited one is not.
    if (m_visitMode == 0) {
        GetSession().townActors.HideEffects();
        GetSession().townHost.SetLeftOwnTown(true);
    }
    LoadingRequest request;
    request.mapName = kWorldMapName;
    request.mode = kWorldLoadMode;
    request.resetMarketAndWorld = false;
    request.stopSounds = false;
    request.stopMusic = true;
    PushLoading(*this, request);
}

// Unlike PushLoadingState, this does not ask CanLeave, so an open quest congratulation does not
// delay it.
void GS_Shire::LoadHomeMap() {
    ResetWorldVisitMode();
    LoadingRequest request;
    request.mapName = kHomeMapName;
    request.mode = kTownLoadMode;
    request.resetMarketAndWorld = false;
    request.stopSounds = true;
    request.stopMusic = true;
    PushLoading(*this, request);
    if (Map() != nullptr) GetSession().townActors.HideEffects();
}

void GS_Shire::AskResumeMinigame(bool paused, bool ask) {
    m_minigamePaused = paused;
    if (CGameMap* map = Map()) map->SetPaused(paused);
    // Pausing with ask false stays silent, and so does unpausing. After a won exploration the map
    // is still paused or released, but the question is left out.
    if (!(paused && ask) || m_explorationWon) return;
    CPopupGui::Callback resume = [this]() {
        if (m_minigamePanel != nullptr) m_minigamePanel->ResumeMinigame();
    };
    CPopupGui* popup =
        CPopupGui::ShowPopup(CPopupGui::kMessage, kResumeAskKey, m_popups.get(), std::move(resume), nullptr,
                             false, false, 3, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
    // The popup was given a string key and not finished text, so it must be told to treat it as
    // one.
    if (popup != nullptr) popup->SetTextIsKey(true);
}

bool GS_Shire::IsMinigamePaused() const {
    const CGameMap* map = Map();
    // The map's own flag wins, since PushSubState pauses the map without touching
    // m_minigamePaused. The member answers only when there is no map.
    return map != nullptr ? map->IsPaused() : m_minigamePaused;
}

void GS_Shire::BringPlayerStatusToFront() {
    CGui* window = GetPlayerStatusWindow();
    // IsShown is true only when both stack and window exist, so Windows() can be used here without
    // another test.
    if (IsShown(window)) Windows()->BringToFront(window);
}

void GS_Shire::VisitRandomFriend() {
    // Stops queued popups from opening over the town while the connection starts.
    GetSession().townFeatures.SetPendingPopupsEnabled(false);
    std::string friendId;
    if (!GetSession().townOnline.GetRandomCachedFriend(friendId)) friendId = kSampleTownId;
    GameStateMachine* machine = MainMachine(*this);
    GameState* connection = GetSession().townStateMakers.MakeConnection(friendId);
    if (machine != nullptr) {
        machine->PushState(connection);
    } else {
        // The connection state was made for a machine to take over; without one it has to be
        // deleted here or it would leak.
        delete connection;
    }
}

void GS_Shire::MapListener::PushHomePopup(const std::string& text, int number) {
    // The callback captures the town itself, not this listener, and may run only while the town
    // exists.
    GS_Shire& owner = m_owner;
    GS_PopupState::Push(
        owner.GetSession().gameHost, text, true, [&owner]() { owner.LoadHomeMap(); }, number);
}

bool GS_Shire::MapListener::PushQuestion(const std::string& title, const std::string& text,
                                         const std::string& yesCaption, const std::string& laterCaption,
                                         std::function<void()> onYes, std::function<void()> onLater) {
    // The popup has no title line of its own: the title heads the text.
    return GS_PopupState::PushWithButtons(m_owner.GetSession().gameHost, true, CPopupGui::kQuestion,
                                          title + "\n" + text, std::move(onYes), std::move(onLater), false,
                                          true, kQuestionOrder, yesCaption, laterCaption, 0,
                                          CPopupGui::kNoReward, 0) != nullptr;
}

bool GS_Shire::MapListener::CanStartAmbience() const {
    // The same two conditions hold back the town music in UpdateState, so music and ambience stay
    // quiet together.
    return !m_owner.GetSession().townHost.IsMapInputActive() && !IsShown(m_owner.GetOptionsWindow());
}

bool GS_Shire::MapListener::HasTownMap() const {
    return CGameMap::HasInstance();
}

bool GS_Shire::MapListener::HasWorldGrid() const {
    return m_owner.GetSession().mapQueries.HasWorldGrid();
}

// Step 9 shows nothing here because UpdateTown handles it with the name prompt. A missing map does
// not stop the tutorial; only a minigame island does.
void ShowTutorialForCurrentLevel(Session& session) {
    const CGameMap* map = CGameMap::GetInstance();
    if (map != nullptr && map->GetIslandKind() == GS_Shire::kMinigameIslandKind) return;
    const int step = static_cast<std::int16_t>(session.townPlayer.GetTutorialStep());
    ITownWindowFactory& windows = session.townWindowFactory;
    switch (step) {
        case 0:
        case 7:
        case 8:
            // The second value is 8 minus the step: 8 for step 0, 1 for step 7 and 0 for step 8.
            // The other message steps always pass 0.
            windows.ShowTutorial(step, 8 - step);
            break;
        case 1:
        case 3:
        case 4:
        case 5:
        case 6:
            windows.ShowTutorial(step, 0);
            break;
        case 11:
            // Step 11 has no window; reaching it just closes the tutorial, which opens the paths
            // that test for kTutorialOver.
            session.townPlayer.SetTutorialStep(ITownPlayer::kTutorialOver);
            break;
        case -5:
        case -4:
        case -3:
            session.townFeatures.ShowStoryWindow(step);
            break;
        default:
            break;
    }
}

}  // namespace game
