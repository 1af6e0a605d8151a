/*
 * Takes the town's status and HUD windows off the window stack and later puts back those it
 * removed, with one flag for each window as the only memory between the two calls.
 */
#include "game/states/TownBars.h"

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"

namespace game {

namespace {

GS_Shire* Town(Session& session) {
    return FindTownState(session.gameHost.GetStateMachine());
}

bool TakeOff(CGui* window) {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (stack == nullptr || window == nullptr || !stack->Contains(window)) return false;
    stack->RemoveGui(window);
    return true;
}

void PutBack(CGui* window) {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (stack != nullptr && window != nullptr && !stack->Contains(window)) stack->AddGui(window);
}

}  // namespace

void TownBars::Hide(Session& session) {
    GS_Shire* town = Town(session);
    if (town == nullptr) return;
    // The or keeps an earlier true: a second Hide finds the window already gone and TakeOff
    // returns false, which alone would make Restore leave the window off.
    m_status = TakeOff(town->GetPlayerStatusWindow()) || m_status;
    m_hud = TakeOff(town->GetHudWindow()) || m_hud;
}

void TownBars::Restore(Session& session) {
    GS_Shire* town = Town(session);
    if (town != nullptr && m_status) PutBack(town->GetPlayerStatusWindow());
    if (town != nullptr && m_hud) PutBack(town->GetHudWindow());
    // Cleared even without a town, so a later Restore with no new Hide adds nothing.
    m_status = m_hud = false;
}

}  // namespace game
