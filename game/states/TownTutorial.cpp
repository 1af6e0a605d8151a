/*
 * Connects the advisor's popup to the running town. Showing a tutorial opens the popup with this
 * object as its host, and the popup's requests then come back here and go on to the HUD, the
 * tutorial table or the map camera. Targets are looked up anew on every call; when one is missing
 * the call does nothing, or returns null for the camera.
 */
#include "game/states/TownTutorial.h"

#include "game/contracts/GameHost.h"
#include "game/contracts/TownWindows.h"
#include "game/gui/GUIStack.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownServices.h"
#include "game/world/WorldGrid.h"

namespace game {

namespace {

ITownHudWindow* TownHud(IGameHost& host) {
    GS_Shire* town = FindTownState(host.GetStateMachine());
    return town != nullptr ? town->GetHud() : nullptr;
}

}  // namespace

void TutorialTownWindows::ShowTutorial(int step, int pages) {
    GameStateMachine* machine = m_host.GetStateMachine();
    if (machine == nullptr || !GUIStack::HasInstance()) return;
    CTutorialPopupGui::Show(*GUIStack::GetInstance(), machine->GetSession(), *this, step, nullptr, pages);
}

void TutorialTownWindows::HighlightMenuItem(int item) {
    if (ITownHudWindow* hud = TownHud(m_host)) hud->HighlightMenuItem(item);
}

void TutorialTownWindows::CloseMenu() {
    if (ITownHudWindow* hud = TownHud(m_host)) hud->SetMenuOpen(false);
}

void TutorialTownWindows::ShowTutorialForCurrentLevel() {
    // The game:: prefix selects the free function; unqualified, the name would find this member,
    // which takes no argument.
    if (GameStateMachine* machine = m_host.GetStateMachine())
        game::ShowTutorialForCurrentLevel(machine->GetSession());
}

CMapCamera* TutorialTownWindows::GetWorldCamera() {
    CWorldGrid* world = CWorldGrid::GetInstance();
    return world != nullptr ? &world->GetCamera() : nullptr;
}

}  // namespace game
