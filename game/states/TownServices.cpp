/*
 * Answers questions about the town by looking up the current map or the topmost town state at the
 * moment of each call. Neither is kept, so the service objects stay usable when the town changes.
 * Where the map or the town state is missing, the queries fall back to neutral values such as 0,
 * -1 or null.
 */
#include "game/states/TownServices.h"

#include <string>
#include <utility>

#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownActors.h"
#include "game/gui/GUILayout.h"
#include "game/gui/MenuPanelGui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/gui/ShireMenuGui.h"
#include "game/map/GameMap.h"
#include "game/map/WonderManager.h"
#include "game/map/Worker.h"
#include "game/map/WorkerFairyManager.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/MinigameGameState.h"

namespace game {

namespace {

GS_Shire* TownState(IGameHost& host) {
    return FindTownState(host.GetStateMachine());
}

}  // namespace

GS_Shire* FindTownState(const GameStateMachine* machine) {
    if (machine == nullptr) return nullptr;
    const auto& states = machine->GetStates();
    // Searches from the top of the stack down: with town states at positions 0 and 2, the one at 2
    // is returned, even when states of other types lie above it.
    for (auto it = states.rbegin(); it != states.rend(); ++it) {
        if (auto* town = dynamic_cast<GS_Shire*>(it->get())) return town;
    }
    return nullptr;
}

void TownMapServices::CreateWonderManager() {
    CWonderManager::CreateInstance();
}

void TownMapServices::DestroyWonderManager() {
    CWonderManager::DestroyInstance();
}

void TownMapServices::DestroyWorkerFairyManager() {
    CWorkerFairyManager::DestroyInstance();
}

void TownMapServices::ProcessPendingClicks() {
    if (CGameMap* map = CGameMap::GetInstance()) map->ProcessPendingClicks();
}

int TownMapServices::GetPopulation() const {
    const CGameMap* map = CGameMap::GetInstance();
    return map != nullptr ? map->GetTownRecord().GetPopulation() : 0;
}

int TownMapServices::GetLastReportedPopulation() const {
    // Needs no map, and can lag behind GetPopulation until the map reports again.
    return CPlayer::GetLastTownPopulation();
}

bool TownMapServices::HasTownState() const {
    return TownState(m_host) != nullptr;
}

int TownMapServices::GetTownSubStateType() const {
    const GS_Shire* town = TownState(m_host);
    const GameState* top = town != nullptr ? town->GetCurrentSubState() : nullptr;
    // -1 stands both for no town state and for a town without a sub-state; HasTownState tells the
    // two apart.
    return top != nullptr ? top->GetType() : -1;
}

void TownMapServices::SetTownSubStateFlags(bool paused, bool ask) {
    GS_Shire* town = TownState(m_host);
    // A dynamic_cast of null gives null, so a missing town, a town without a sub-state and a top
    // of another type all end here without a call.
    if (auto* minigame =
            dynamic_cast<MinigameGameState*>(town != nullptr ? town->GetCurrentSubState() : nullptr))
        minigame->SetPaused(paused, ask);
}

CGui* TownMapServices::GetMinigameWindow() {
    GS_Shire* town = TownState(m_host);
    return town != nullptr ? town->GetMinigamePanelWindow() : nullptr;
}

void TownMapServices::OfferMinigameResume() {
    GS_Shire* town = TownState(m_host);
    if (town != nullptr && town->GetMinigamePanelWindow() != nullptr) town->AskResumeMinigame(true, true);
}

void TownMapServices::SpawnMinigameGivers() {
    // The actors come from the map's own session and not through m_host, so this works without a
    // town state.
    if (CGameMap* map = CGameMap::GetInstance()) map->GetSession().townActors.SpawnMinigameGivers(*map);
}

int TownGuiServices::GetGuidedItemId() const {
    const GameStateMachine* machine = m_host.GetStateMachine();
    // Without a machine the null session's factory answers, so the caller needs no check of its
    // own.
    return (machine != nullptr ? machine->GetSession() : NullSession()).shopWindowFactory.GetGuidedItemId();
}

void TownGuiServices::SetScreenLayouts(bool tablet) {
    CShireMenuGui::InitLayoutConstants(tablet);
    SetMenuPanelTitleElement(tablet);
}

void TownExplorationHost::OnIslandChanged(const CHexaTileEntity& tile) {
    if (GS_Shire* town = TownState(m_host)) town->RefreshHudForIsland(tile.GetKind(), tile.GetIslandId());
}

void TownExplorationHost::RefreshExploration(const CHexaTileEntity& tile) {
    GS_Shire* town = TownState(m_host);
    // A town state may have no HUD, so both are checked. Only the island's id is passed on, while
    // OnIslandChanged passes its kind as well.
    if (ITownHudWindow* hud = town != nullptr ? town->GetHud() : nullptr)
        hud->RefreshIsland(tile.GetIslandId());
}

void TownExplorationHost::LoadHomeMap() {
    if (GS_Shire* town = TownState(m_host)) town->LoadHomeMap();
}

float TownExplorationHost::GetUIScale() const {
    return GUILayout::GetUIScale();
}

void TownExplorationHost::ShowPopup(const char* textKey, std::function<void()> onOk) {
    GS_Shire* town = TownState(m_host);
    // The popup is requested even without a town state, then with null in place of the town's
    // popups.
    CPopupGui* popup = CPopupGui::ShowPopup(
        CPopupGui::kMessage, textKey, town != nullptr ? town->GetPopups() : nullptr, std::move(onOk), nullptr,
        false, false, 5, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
    // textKey went in unresolved, so the popup has to be told that its text is a key and not the
    // words to show.
    if (popup != nullptr) popup->SetTextIsKey(true);
}

}  // namespace game
