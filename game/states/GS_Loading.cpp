/*
 * Loads a town or the world map behind a loading screen, spreading the work over many updates so
 * the screen can be drawn in between. UpdateState paces the work and RunStep runs the current
 * step; the player and map steps queue loadables, which the last step loads one after another.
 * Finish then pushes the town or world state, while Fail stops the game or starts a loading of the
 * player's own town. The town and follow-up states belong to this state until they are handed on.
 */
#include "game/states/GS_Loading.h"

#include <string>
#include <utility>

#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/Loadable.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ProgressBar.h"
#include "game/input/SoundMgr.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/AnimationMap.h"
#include "renderer/Driver.h"

namespace game {

namespace {

// Stays true until a loading gets through Finish, so a loading that takes over from a failed first
// one still counts as the first.
bool g_firstLoading = true;

void Log(const std::string& text) {
    kesto::SystemImpl::Print(text.c_str());
}

void Warn(const std::string& text) {
    kesto::LogLine(kesto::LogLevel::kWarning, text.c_str());
}

std::int64_t Now() {
    return kesto::SystemImpl::CurrentTimeMillis();
}

int StepMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<int>(application->GetFrameTime().millis) : 17;
}

std::string Text(const char* key, const char* fallback) {
    const StringMgr* texts = StringMgr::GetInstance();
    std::string text = texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
    return text.empty() || text == key ? std::string(fallback) : text;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool IsSampleTown(const std::string& name) {
    return name == "dream" || name == "dreamland" || Contains(name, "fake_friend");
}

bool IsVisitedSave(const std::string& name) {
    return name == "online" || name == "dream";
}

}  // namespace

// Takes over request.followUp, which the destructor deletes unless StartWithState got it, so a
// request with a follow-up can serve one loading only.
GS_Loading::GS_Loading(IGameHost& host, const LoadingRequest& request, std::unique_ptr<ILoadingMaps> maps)
    : LoadingScreenState(host, g_firstLoading ? kFirstPicture : kPicture,
                         g_firstLoading ? host.GetScreenType() : 0),
      m_maps(maps != nullptr ? std::move(maps) : MakeGameLoadingMaps()),
      m_mapName(request.mapName),
      m_mode(request.mode),
      m_introPending(request.introPending),
      m_stopSounds(request.stopSounds),
      m_stopMusic(request.stopMusic),
      m_saveGame(request.saveGame),
      m_followUpState(request.followUp) {
    if (request.resetMarketAndWorld) m_maps->ResetMarketAndWorld();
    m_createdTime = Now();
    m_balloons = std::make_unique<TravelBalloons>(host.GetScreenWidth(), host.GetScreenHeight());
    SetStatusText(Text("STR_LOADING_GAME", "STR_LOADING_GAME"));
}

GS_Loading::~GS_Loading() {
    delete m_nextState;
    delete m_followUpState;
    kesto::anim::ClearAnimationMap(kesto::anim::GetAnimationMap());
}

bool GS_Loading::IsFirstLoading() {
    return g_firstLoading;
}

void GS_Loading::ResetForTests() {
    g_firstLoading = true;
}

void GS_Loading::UpdateState() {
    if (m_finished || m_failed) return;
    ILoadingHost& host = GetSession().loadingHost;
    // Reload is given only the name and the mode, so a loading that carries a save is not replaced
    // this way.
    if (host.IsLoadingReloadSet() && m_mapName != "minigamecenter" && m_saveGame == nullptr) {
        // The reload deletes this state: nothing of it is touched after.
        host.Reload(m_mapName, m_mode);
        return;
    }
    const int ms = StepMillis();
    m_balloons->Update(ms);

    // After a memory warning this counter holds back the steps: set to 3, it would let the third
    // update from then on through. The warning is asked for again before the step runs.
    --m_waitCounter;
    if (m_waitCounter > 0) return;
    if (host.HasRecentMemoryWarning()) {
        m_waitCounter = kMemoryWaitUpdates;
        return;
    }

    const std::int32_t step = m_step;
    const bool advance = RunStep();
    if (m_failed) return;
    CProgressBar& bar = GetProgressBar();
    bar.SetTarget(static_cast<float>(step));
    bar.SetMaxValue(static_cast<float>(kLastStep));
    if (advance) {
        ++m_step;
        m_subStep = 0;
    }
    if (m_finished) Finish();
}

// True moves on to the next step; false runs the same step again on the next update, with
// m_subStep kept in between. A step number without a case passes in one update.
bool GS_Loading::RunStep() {
    switch (m_step) {
        case 0:
            StopAllSounds(m_stopMusic, m_stopSounds);
            GetSession().loadingHost.HideAdBanner();
            return true;
        case 1:
            return HoldStep();
        case 2:
            // The order of steps 2 to 4 matters: windows and earlier states go before the maps
            // they may use are released, and the purge follows once those are let go.
            DropPreviousStep();
            return true;
        case 3:
            m_maps->ReleaseMaps(GetSession());
            return true;
        case 4:
            m_maps->PurgeUnused();
            return true;
        case 5:
            m_maps->StartBackgroundTextures();
            return true;
        case 6:
            PlayerStep();
            return true;
        case 7:
            MapStep();
            return true;
        case 8:
            // This step takes three updates: the first only counts, the second prepares the icons,
            // the third ends the step.
            if (m_subStep == 1) m_maps->PrepareFlyingIcons();
            if (m_subStep < 2) {
                ++m_subStep;
                return false;
            }
            return true;
        case kLastStep:
            return LoadablesStep();
        default:
            return true;
    }
}

bool GS_Loading::HoldStep() {
    return Now() - m_createdTime > kHoldMillis;
}

void GS_Loading::DropPreviousStep() {
    GUIStack* windows = GUIStack::GetInstance();
    windows->CancelActiveTouches();
    windows->Clear();
    CPopupGui::ResetEnergyOffer();
    if (GameStateMachine* machine = GetMachine()) machine->PopAllPrevStates();
}

void GS_Loading::PlayerStep() {
    if (std::unique_ptr<NamedLoadable> market = m_maps->PrepareMarket(GetSession())) {
        AddLoadable(*market);
        m_ownedEntries.push_back(std::move(market));
    }
    ILoadingHost& host = GetSession().loadingHost;
    // A profile that fails to load does not stop the loading; it only leaves out the rate prompt
    // here and the limitation screens in Finish.
    m_playerLoaded = host.LoadPlayerProfile();
    if (m_playerLoaded) host.InitRatePrompt();
    m_maps->PrepareWorld();
}

void GS_Loading::MapStep() {
    m_maps->PreloadCommonSprites(GetSession());
    if (m_mode == 2) {
        WorldMapStep();
    } else {
        TownMapStep();
    }
    GetSession().loadingHost.LoadPendingPopups();
    m_subStep = 0;
}

// The name decides visit mode, source and saving. "online" gives mode 1 and the request's save;
// "dreamland" gives mode 2, the map by name and noSave; "gamemap" gives mode 0 and the map by
// name, with noSave false.
void GS_Loading::TownMapStep() {
    std::int32_t visitMode = 0;
    if (IsSampleTown(m_mapName)) {
        visitMode = 2;
        if (GetSession().gameHost.WasIntroStoryFinished()) GetSession().loadingHost.ReportSampleTownVisit();
    } else if (m_mapName == "online") {
        visitMode = 1;
    }
    delete m_nextState;
    m_nextState = m_maps->MakeTownState(GetSession(), m_introPending, visitMode);
    m_introPending = false;

    TownMapRequest request;
    if (IsVisitedSave(m_mapName)) {
        request.save = m_saveGame;
    } else {
        request.mapName = m_mapName;
        request.noSave =
            m_mapName == "dreamland" || Contains(m_mapName, "fake_friend") || m_mapName == "minigamecenter";
    }
    Log("Add Map");
    if (std::unique_ptr<NamedLoadable> map = m_maps->PrepareTownMap(GetSession(), request)) {
        AddLoadable(*map);
        m_ownedEntries.push_back(std::move(map));
    }
}

void GS_Loading::WorldMapStep() {
    for (const NamedLoadable& loadable : m_maps->PrepareWorldMap(GetSession())) {
        // AddLoadable uses the pointer unchecked, so null entries are left out here. The others do
        // not go into m_ownedEntries: their loadables must be kept alive elsewhere until loaded.
        if (loadable.loadable == nullptr) continue;
        AddLoadable(loadable);
        if (loadable.name != "online manager") Log("Add World");
    }
}

void GS_Loading::AddLoadable(const NamedLoadable& loadable) {
    Log("Added Loadable");
    // Something still loaded from before would pass the last step at once with its old content;
    // unloading it makes it load afresh.
    if (loadable.loadable->IsLoaded()) loadable.loadable->Unload();
    m_loadables.push_back(loadable);
}

// An update makes at most one Load call or one move to the next entry. Two loadables that each
// load in one call take four updates: load, move on, load, move on and finish. An empty queue
// finishes at once.
bool GS_Loading::LoadablesStep() {
    m_maps->PrepareFairies();
    const auto count = static_cast<std::int32_t>(m_loadables.size());
    if (m_subStep < count) {
        const NamedLoadable& current = m_loadables[static_cast<std::size_t>(m_subStep)];
        if (current.loadable->IsLoaded()) {
            ++m_subStep;
            m_attempts = 0;
        } else {
            if (m_attempts == 0) m_attemptStart = Now();
            ++m_attempts;
            current.loadable->Load();
            const LoadingLimits limits = GetSession().loadingHost.GetLoadingLimits();
            // Both limits must be passed. With limits of 100 updates and 5000 ms, 101 attempts in
            // 3000 ms go on, and so do 20 attempts in 9000 ms: neither fast frames nor a few slow
            // loads fail a loadable alone.
            if (!current.loadable->IsLoaded() && m_attempts > limits.maxUpdates &&
                Now() - m_attemptStart > limits.maxMillis) {
                Fail(current);
                return false;
            }
        }
    }
    if (m_subStep >= count) m_finished = true;
    return m_finished;
}

void GS_Loading::Finish() {
    StopAllSounds(true, true);
    IGameHost& game = GetSession().gameHost;
    ILoadingHost& host = GetSession().loadingHost;
    const bool first = g_firstLoading;
    if (first) game.SetFirstLoadingPending(false);
    if (kesto::SystemImpl* system = kesto::System::GetImpl()) system->ReleaseTempBuffers();
    Log("INFO: successfully loaded");
    host.SetLoadingScreenActive(false);
    if (m_playerLoaded) host.ShowLimitationScreens();

    if (m_mode == 2) {
        GameState* world = m_maps->MakeWorldState(GetSession());
        if (world == nullptr) Warn("Loading: no world map state to push");
        if (GameStateMachine* machine = GetMachine()) machine->PushState(world);
    } else if (m_mode == 5) {
        host.LoadQuests(m_mode);
        PushNextState();
    } else {
        Log("Load Quest Manager");
        host.LoadQuests(m_mode);
        Log("Load Quests 2");
        // PushNextState clears m_nextState, and mode 6 needs the town again afterwards.
        GameState* town = m_nextState;
        PushNextState();
        m_maps->AnnouncePopulation();
        Log("Load Quests 3");
        if (first) host.UpdateTownSnapshot();
        if (m_mode == 6 && town != nullptr) {
            m_maps->StartWithState(town, m_followUpState);
            // StartWithState has been given the follow-up; the pointer is cleared so the
            // destructor does not delete it too.
            m_followUpState = nullptr;
        }
    }
    g_firstLoading = false;
}

void GS_Loading::PushNextState() {
    GameState* next = m_nextState;
    // Cleared before the push, so the destructor cannot delete a state the machine holds.
    m_nextState = nullptr;
    if (next == nullptr) {
        Warn("Loading: no town state to push");
        return;
    }
    // Saves kept aside as damaged since the last loading: told once, when
    // the town the game goes on with is ready.
    if (!save::TakeKeptAsideSaves().empty()) {
        AddNativePopup(Text("STR_POPUP_SAVE_KEPT_ASIDE", "A damaged save was kept aside."), nullptr,
                       Text("STR_BUT_OK", "OK"), true, {}, {});
    }
    if (GameStateMachine* machine = GetMachine()) {
        machine->PushState(next);
    } else {
        delete next;
    }
}

void GS_Loading::Fail(const NamedLoadable& loadable) {
    m_failed = true;
    const LoadingLimits limits = GetSession().loadingHost.GetLoadingLimits();
    Warn("Loading: \"" + loadable.name + "\" of \"" + m_mapName + "\" was not loaded within " +
         std::to_string(limits.maxUpdates) + " updates and " + std::to_string(limits.maxMillis) + " ms");
    // The fallback below loads the player's own town, so when that town is what failed, the game
    // stops instead of failing over and over. The name is tested as a prefix: "gamemap2" matches,
    // "old_gamemap" does not.
    const bool ownTown =
        (m_mode == 1 || m_mode == 6) && m_saveGame == nullptr && m_mapName.rfind("gamemap", 0) == 0;
    if (ownTown) {
        GetSession().loadingHost.StopGame(Text("STR_LOADING_FAILED", "Your town could not be loaded."));
        return;
    }
    // Anything else falls back to the player's own town.
    LoadingRequest home;
    home.mapName = kOwnTown;
    home.mode = 1;
    GameStateMachine* machine = GetMachine();
    GameState* loading = GetSession().loadingStateFactory.MakeLoadingState(home);
    if (machine != nullptr) {
        machine->PushState(loading);
    } else {
        delete loading;
    }
}

void GS_Loading::StopAllSounds(bool music, bool sounds) {
    SoundMgr* sound = SoundMgr::GetInstance();
    if (sound == nullptr) return;
    if (music) sound->StopMusic(600);
    if (sounds) sound->StopSounds(0.6f);
}

void GS_Loading::RenderState() {
    LoadingScreenState::RenderState();
    // Balloons are drawn over the picture on later loadings only; the first one shows its picture
    // without them.
    if (g_firstLoading) return;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    m_balloons->Draw(GetSession().gameHost.GetScreenWidth());
    if (driver != nullptr) driver->EndScene();
}

GameState* GS_LoadingFactory::MakeLoadingState(const LoadingRequest& request) {
    // No maps are passed, so the constructor falls back to MakeGameLoadingMaps; the caller owns
    // the new state.
    return new GS_Loading(m_host, request);
}

}  // namespace game
