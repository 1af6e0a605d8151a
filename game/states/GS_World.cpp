#include "game/states/GS_World.h"

#include <string>

#include "game/contracts/GameHost.h"
#include "game/contracts/LoadingStateFactory.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownProgress.h"
#include "game/gui/GUIStack.h"
#include "game/player/Player.h"
#include "game/states/GS_DefaultToolState.h"
#include "game/states/GameStateMachine.h"
#include "game/world/HexDrawableTile.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "renderer/Driver.h"

namespace game {

namespace {

constexpr const char* kHomeMapName = "gamemap1";
constexpr int kTownLoadMode = 1;

std::int32_t StepMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<std::int32_t>(application->GetFrameTime().millis) : 17;
}

CWorldGrid* Grid() {
    return CWorldGrid::GetInstance();
}

void PushTown(const GameState& from, const char* mapName) {
    GameStateMachine* machine = from.GetSession().gameHost.GetStateMachine();
    if (machine == nullptr) machine = from.GetMachine();
    if (machine == nullptr) return;
    LoadingRequest request;
    request.mapName = mapName;
    request.mode = kTownLoadMode;
    if (GameState* loading = from.GetSession().loadingStateFactory.MakeLoadingState(request))
        machine->PushState(loading);
}

}  // namespace

const char* GS_World::GetSampleTownName(int islandId) {
    static const char* const kFakeFriends[] = {"fake_friend_0", "fake_friend_1", "fake_friend_2",
                                               "fake_friend_3", "fake_friend_4"};
    if (islandId == CHexTileBase::kDreamIsland) return "dreamland";
    if (islandId >= 5 && islandId <= 9) return kFakeFriends[islandId - 5];
    return nullptr;
}

GS_World::GS_World(Session& session) : TouchReceiver(false) {
    IGameHost& host = session.gameHost;
    if (!CWorldGrid::HasInstance()) new CWorldGrid(session, host.GetScreenWidth(), host.GetScreenHeight());
    Grid()->SetOwnerState(this);
    GetSubStates().PushInLastPosition(new GS_WorldIdleState(), false);
}

GS_World::~GS_World() {
    if (CWorldGrid* grid = Grid(); grid != nullptr && grid->GetOwnerState() == this)
        grid->SetOwnerState(nullptr);
    if (GUIStack* stack = GUIStack::GetInstance(); stack != nullptr && stack->GetBackgroundReceiver() == this)
        stack->SetBackgroundReceiver(nullptr);
}

void GS_World::ResumeState() {
    CompositeGameState::ResumeState();
    if (const GameStateMachine* machine = GetMachine(); machine != nullptr && machine->IsUnwinding()) return;
    if (CWorldGrid* grid = Grid(); grid != nullptr && !grid->IsLoaded()) grid->Load();
    GUIStack::GetInstance()->SetBackgroundReceiver(this);
}

void GS_World::SuspendState() {
    CompositeGameState::SuspendState();
    if (GUIStack* stack = GUIStack::GetInstance(); stack->GetBackgroundReceiver() == this)
        stack->SetBackgroundReceiver(nullptr);
}

void GS_World::UpdateState() {
    const std::int32_t dt = StepMillis();
    if (CPlayer* player = CPlayer::GetInstance()) player->Update(dt);
    if (CWorldGrid* grid = Grid()) grid->Update(dt);
    // The downloaded quests keep their time and downloads away from the town too.
    GetSession().townProgress.UpdateExternalQuests(dt);
    GUIStack::GetInstance()->Update(dt);
    CompositeGameState::UpdateState();
}

void GS_World::RenderState() {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) {
        driver->SetCrtRenderTarget(nullptr);
        driver->BeginScene();
    }
    if (CWorldGrid* grid = Grid(); grid != nullptr && !GUIStack::IsMapCovered()) grid->Draw();
    GUIStack::GetInstance()->Render();
    CompositeGameState::RenderState();
    if (driver != nullptr) driver->EndScene();
}

TouchReceiver* GS_World::OnTouchPress(int id, kesto::core::TVector2D<float> pos) {
    CWorldGrid* grid = Grid();
    return grid != nullptr ? grid->OnTouchPress(id, pos) : nullptr;
}

void GS_World::TravelToIsland() {
    CWorldGrid* grid = Grid();
    const CHexDrawableTile* tile = grid != nullptr ? grid->GetSelectedTile() : nullptr;
    if (tile == nullptr) return;
    if (tile->GetTileClass() != CHexTileBase::kIslandClass) {
        PushTown(*this, kHomeMapName);
        return;
    }
    const char* sampleTown = GetSampleTownName(tile->GetIslandId());
    if (sampleTown == nullptr || m_travelling) return;
    m_travelling = true;
    PushTown(*this, sampleTown);
}

}  // namespace game
