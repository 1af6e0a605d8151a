/*
 * Runs the world map as a composite state: each frame steps the player, windows, grid, sub-states
 * and quests by one shared time step, and the selected tile decides where the player goes next.
 * Trips that leave the map go through PushOnMain to the game's state machine, while screens shown
 * over the map become sub-states. The grid, window stack and online manager hold pointers or
 * handlers that lead back to this object, so the destructor has to undo each registration before
 * the members go.
 */
#include "game/states/GS_World.h"

#include <string>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownAudio.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownPlayer.h"
#include "game/contracts/TownProgress.h"
#include "game/contracts/WorldScreens.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/onlinecore/OnlineManager.h"
#include "game/player/Player.h"
#include "game/states/GS_BalloonTravel.h"
#include "game/states/GS_Connection.h"
#include "game/states/GS_DefaultToolState.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GS_SendGift.h"
#include "game/states/GameStateMachine.h"
#include "game/world/HexDrawableTile.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace game {

namespace {

constexpr const char* kHomeMapName = "gamemap1";
constexpr const char* kWorldMapName = "world";
constexpr std::int32_t kTownLoadMode = 1;
constexpr std::int32_t kWorldLoadMode = 2;
constexpr int kAddFriendsPopupType = 0;
constexpr int kNoInternetPopupType = 2;

CWorldGrid* Grid() {
    return CWorldGrid::GetInstance();
}

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    // Without a string manager the key itself is shown, so the window still carries a readable
    // label.
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

void ShowWindow(CGui* window) {
    GUIStack* stack = GUIStack::GetInstance();
    // The Contains test makes a repeated call harmless: a window already on the stack is not added
    // a second time.
    if (window != nullptr && stack != nullptr && !stack->Contains(window)) stack->AddGui(window);
}

void HideWindow(CGui* window) {
    // HasInstance is asked first because the destructor calls this, possibly after the window
    // stack has gone.
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (window != nullptr && stack != nullptr && stack->Contains(window)) stack->RemoveGui(window);
}

}  // namespace

const char* GS_World::GetSampleTownName(int islandId) {
    static const char* const kFakeFriends[] = {"fake_friend_0", "fake_friend_1", "fake_friend_2",
                                               "fake_friend_3", "fake_friend_4"};
    // Ids 5 to 9 index the table after subtracting 5: id 7 gives entry 2, "fake_friend_2". Ids 4
    // and 10 fall outside and get "dreamland".
    if (islandId >= 5 && islandId <= 9) return kFakeFriends[islandId - 5];
    return "dreamland";
}

// The HUD's actions capture this object. The HUD is a member, so it is destroyed together with the
// state its actions call.
GS_World::GS_World(Session& session)
    : TouchReceiver(false),
      m_worldHud(session.worldScreens.MakeWorldHud(
          session, WorldHudActions{[this] { OpenOptions(); }, [this] { ReturnToTown(); },
                                   [this] { OpenInviteFriends(); }, [this] { OpenSendGift(); }})),
      m_optionsMenu(session.townWindowFactory.MakeOptionsMenu()) {
    IGameHost& host = session.gameHost;
    // The pointer is not kept here: the next line finds the grid through GetInstance, so the
    // grid's constructor has to register it. This state does not delete the grid either; its
    // destructor only gives up the ownership link.
    if (!CWorldGrid::HasInstance()) new CWorldGrid(session, host.GetScreenWidth(), host.GetScreenHeight());
    Grid()->SetOwnerState(this);
    GetSubStates().PushInLastPosition(new GS_WorldIdleState(), false);
}

GS_World::~GS_World() {
    // Both windows must leave the stack before the members that hold them are destroyed, or the
    // stack would keep pointers to deleted windows.
    HideWindow(m_worldHud->GetWindow());
    HideWindow(m_optionsMenu->GetWindow());
    // Another world state may have claimed the grid in its own constructor before this one is
    // destroyed; the comparison keeps that newer owner in place.
    if (CWorldGrid* grid = Grid(); grid != nullptr && grid->GetOwnerState() == this)
        grid->SetOwnerState(nullptr);
    if (GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
        stack != nullptr && stack->GetBackgroundReceiver() == this)
        stack->SetBackgroundReceiver(nullptr);
    // While a log-in is pending, the online manager holds a lambda that captures this object; left
    // installed, it would call into a deleted state.
    if (m_loginPending) GetSession().onlineManager.SetSignInHandler(nullptr);
    // Sub-states (the add-friends popup) call back into this state.
    GetSubStates().DiscardAllStates();
}

void GS_World::ResumeState() {
    // The loading resumes the states under it only to remove them.
    if (const GameStateMachine* machine = GetMachine(); machine != nullptr && machine->IsUnwinding()) return;
    Session& session = GetSession();
    GUIStack* stack = GUIStack::GetInstance();
    stack->RemoveGuiByLayout(kMinigamePanelTablet);
    stack->RemoveGuiByLayout(kMinigamePanelPhone);
    if (TouchManager* touches = TouchManager::GetInstance()) touches->Reset();
    // The grid is loaded only when it is not loaded yet, so coming back from a covering state
    // keeps the map as it was.
    if (CWorldGrid* grid = Grid(); grid != nullptr && !grid->IsLoaded()) grid->Load();
    stack->SetBackgroundReceiver(this);
    ShowWindow(m_worldHud->GetWindow());
    session.gameHost.SetTownActive(true);
    // Done before the base class resumes, so that it finds a current sub-state.
    EnsureSubState();
    CompositeGameState::ResumeState();
    // The cast compares only the low 16 bits as a signed number: a step held as 65534 reads as -2
    // and matches kWorldTutorialStep.
    if (static_cast<std::int16_t>(session.townPlayer.GetTutorialStep()) == kWorldTutorialStep)
        session.townWindowFactory.ShowTutorial(kWorldTutorialStep, 1);
}

void GS_World::SuspendState() {
    Session& session = GetSession();
    session.townHost.SaveGame();
    CompositeGameState::SuspendState();
    HideWindow(m_worldHud->GetWindow());
    if (GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
        stack != nullptr && stack->GetBackgroundReceiver() == this)
        stack->SetBackgroundReceiver(nullptr);
    session.gameHost.SetTownActive(false);
    if (SoundMgr* sounds = SoundMgr::GetInstance()) {
        sounds->StopMusic(kSuspendMusicFadeMs);
        sounds->StopSounds(0.0f);
    }
    // Leaving the map moves a step of zero or below to 1, so -2 becomes 1 and the next resume no
    // longer opens the tutorial, while a step of 5 stays 5. The same 16-bit reading as in
    // ResumeState applies.
    if (static_cast<std::int16_t>(session.townPlayer.GetTutorialStep()) <= 0)
        session.townPlayer.SetTutorialStep(1);
}

void GS_World::UpdateState() {
    Session& session = GetSession();
    const std::int32_t dt = FrameStepMillis();
    // Polled every update, so the world music starts again whenever it has run out.
    if (!session.townAudio.IsMusicPlaying()) session.townAudio.PlaySoundGroup(kWorldMusicGroup, 1, 0);
    session.townHost.AdvanceClocks(dt);
    if (CPlayer* player = CPlayer::GetInstance()) player->Update(dt);
    GUIStack::GetInstance()->Update(dt);
    if (CWorldGrid* grid = Grid()) grid->Update(dt);
    CompositeGameState::UpdateState();
    // A sub-state may have removed itself during the update above; the idle one is put back at
    // once, so the next touch or update finds a current sub-state.
    EnsureSubState();
    if (session.townProgress.HasQuestManager()) session.townProgress.UpdateQuestTimers(dt);
    session.townProgress.UpdateExternalQuests(dt);
    session.adBanner.Update();
}

void GS_World::RenderState() {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    // Only the scene calls depend on the driver. BeginScene and EndScene share the same null test,
    // so they stay paired.
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    // Drawing runs from back to front: grid, windows, then sub-states. The grid is skipped while a
    // window covers the map.
    if (CWorldGrid* grid = Grid(); grid != nullptr && !GUIStack::IsMapCovered()) grid->Draw();
    GUIStack::GetInstance()->Render();
    CompositeGameState::RenderState();
    if (driver != nullptr) driver->EndScene();
}

TouchReceiver* GS_World::OnTouchPress(int id, kesto::core::TVector2D<float> pos) {
    // When the sub-state handles the press, this state is returned as the receiver; otherwise the
    // grid decides, and without a grid nobody takes the touch.
    if (GetCurrentSubState() != nullptr && HandleTouchPress(id, pos)) return this;
    CWorldGrid* grid = Grid();
    return grid != nullptr ? grid->OnTouchPress(id, pos) : nullptr;
}

void GS_World::EnsureSubState() {
    if (GetCurrentSubState() == nullptr) GetSubStates().PushInLastPosition(new GS_WorldIdleState(), false);
}

void GS_World::Track(int code) {
    GetSession().popupServices.SendTrackingEvent(kNavigationEvent, {code, GetTrackingLevelValue()});
}

void GS_World::ShowNoInternetPopup() {
    GUIStack* stack = GUIStack::GetInstance();
    auto* popup = new CPortraitPopupGui(stack->GetSession(), kNoInternetPopupType, nullptr, nullptr,
                                        Text("STR_POP_NO_INTERNET_TITLE"), Text("STR_ERROR_NO_INTERNET"),
                                        Text("STR_BUT_OK"), std::string());
    // The stack's: deleted once it closes, or with the stack's windows at a map change.
    popup->SetOwnership(WindowOwnership::kStack);
    stack->AddGui(popup);
}

void GS_World::PushOnMain(GameState* state) {
    // The host's machine comes first and this state's own is the fallback. The function takes over
    // the state it is given: with no machine at all it deletes it, so callers must not use the
    // pointer afterwards. A null state is ignored.
    GameStateMachine* machine = GetSession().gameHost.GetStateMachine();
    if (machine == nullptr) machine = GetMachine();
    if (state == nullptr) return;
    if (machine == nullptr) {
        delete state;
        return;
    }
    machine->PushState(state);
}

void GS_World::PushMap(const std::string& mapName, std::int32_t mode) {
    LoadingRequest request;
    request.mapName = mapName;
    request.mode = mode;
    // The request's defaults: nothing reset, sounds and music stopped.
    PushOnMain(GetSession().loadingStateFactory.MakeLoadingState(request));
}

void GS_World::TravelToIsland() {
    CWorldGrid* grid = Grid();
    const CHexDrawableTile* tile = grid != nullptr ? grid->GetSelectedTile() : nullptr;
    if (tile == nullptr) return;
    // A selected tile that is not of the island class counts as home, so this case needs neither
    // an island id nor the network.
    if (tile->GetTileClass() != CHexTileBase::kIslandClass) {
        Track(kHomeCode);
        ReturnToTown();
        return;
    }
    Session& session = GetSession();
    const int island = tile->GetIslandId();
    const bool online = island == CHexTileBase::kFriendIsland ||
                        island == CHexTileBase::kRandomFriendIsland ||
                        island == CHexTileBase::kAddFriendsIsland;
    // Tested before any tracking or flag change, so a trip refused for lack of network leaves only
    // the popup behind.
    if (online && !session.townHost.IsNetworkReachable()) {
        ShowNoInternetPopup();
        return;
    }
    if (island == CHexTileBase::kDreamIsland || (island >= 5 && island <= 9)) {
        // The flag is set before the push below, so choosing a special island again while the trip
        // is starting ends here and does not push a second travel screen or send a second event.
        if (m_travelling) return;
        Track(kSpecialIslandCode);
        m_travelling = true;
        TravelToSpecialIsland(island);
    } else if (island == CHexTileBase::kFriendIsland) {
        Track(kFriendCode);
        if (tile->GetFriend() == nullptr) return;
        // The visit kind is set before the connection state is made; the random branch below sets
        // the opposite value, so neither inherits the other's setting.
        session.onlineManager.SetRandomFriendVisit(false);
        ConnectToFriend(tile->GetFriend()->GetFriendId());
    } else if (island == CHexTileBase::kRandomFriendIsland) {
        session.onlineManager.SetRandomFriendVisit(true);
        Track(kRandomFriendCode);
        const std::shared_ptr<CFriendCacheDataEntity> pick = session.onlineManager.GetRandomCachedFriend();
        // A missing pick and an invalid one are treated alike: both fall through to the
        // add-friends popup. The local shared pointer keeps the record alive while ConnectToFriend
        // uses its id.
        if (pick != nullptr && pick->IsValid()) {
            ConnectToFriend(pick->GetFriendId());
            return;
        }
        auto* popup = new GS_PortraitPopup(
            kAddFriendsPopupType, [this] { OpenInviteFriends(); }, nullptr,
            Text("STR_ONLINE_ADD_FRIENDS_ISLAND"), Text("STR_SNS_NO_FRIENDS"), Text("STR_BUT_ADDNEIGHBORS"),
            Text("STR_POP_CON_LATER"));
        m_addFriendsPopup = popup;
        PushSubState(popup, false, 0, false);
    } else if (island == CHexTileBase::kAddFriendsIsland) {
        Track(kAddFriendsCode);
        PushSubState(session.worldScreens.MakeInviteFriends(), true, 0, false);
    }
}

void GS_World::ReturnToTown() {
    PushMap(kHomeMapName, kTownLoadMode);
}

void GS_World::OpenOptions() {
    CGui* options = m_optionsMenu->GetWindow();
    GUIStack* stack = GUIStack::GetInstance();
    // SuspendState leaves this window on the stack, so it may still be open from before; the test
    // prevents adding it twice.
    if (options != nullptr && !stack->Contains(options)) stack->AddGui(options);
}

void GS_World::ReloadWorld() {
    PushMap(kWorldMapName, kWorldLoadMode);
}

void GS_World::RequestOnlineLogin(int network) {
    IOnlineManager& online = GetSession().onlineManager;
    if (online.IsAnonymous() && network != kCommunityNetwork) {
        // The flag goes up before the handler is installed. If the handler were called at once, it
        // would clear the flag; in the opposite order the flag would stay set with no log-in
        // pending.
        m_loginPending = true;
        online.SetSignInHandler([this](bool succeeded) { OnOnlineLoginFinished(succeeded); });
        return;
    }
    // With nothing to wait for, the same finishing step runs directly, so the handlers are cleared
    // on both paths.
    OnOnlineLoginFinished(true);
}

// The result is not read: a failed log-in ends the wait just as a successful one does.
void GS_World::OnOnlineLoginFinished(bool) {
    m_loginPending = false;
    IOnlineManager& online = GetSession().onlineManager;
    online.SetSignInHandler(nullptr);
    online.SetOperationFinishedHandler(nullptr);
}

void GS_World::ConnectToFriend(const std::string& friendId) {
    // A friend trip lowers the flag, so a special island can be chosen again if the player comes
    // back to this state.
    m_travelling = false;
    PushOnMain(new GS_Connection(friendId, friendId == GS_Connection::kDreamTownId));
}

void GS_World::TravelToSpecialIsland(int islandId) {
    PushOnMain(new GS_BalloonTravel(GetSampleTownName(islandId)));
}

void GS_World::OpenInviteFriends() {
    // As a sub-state, the screen lies over the map without suspending it, unlike the trips sent
    // through PushOnMain.
    PushSubState(GetSession().worldScreens.MakeInviteFriends(), true, 0, false);
}

void GS_World::OpenSendGift() {
    PushSubState(new GS_SendGift(std::string()), true, 0, false);
}

}  // namespace game
