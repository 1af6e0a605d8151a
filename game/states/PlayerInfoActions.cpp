/*
 * Carries out the player info bar's requests by acting on whatever state the host currently has.
 * Each call looks that state up afresh and casts it to the composite type, so a state without
 * sub-states makes the request do nothing, or makes the query answer false. The shop, the
 * inventory and the name entry are built by makers from that state's session and then pushed as
 * its sub-states. Opening the shop also suspends a minigame's top state, toggles a friend island's
 * panel and sends a tracking event, in that order, before the push.
 */
#include "game/states/PlayerInfoActions.h"

#include <cstdint>
#include <cstdio>

#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/BuyStateMaker.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/contracts/TownNeighbours.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUIStack.h"
#include "game/map/WorldManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

int WorldVisitMode() {
    const CWorldManager* world = CWorldManager::GetInstance();
    // A missing world or world state reads as visit mode 0.
    const CWorldStateEntity* state = world != nullptr ? world->GetWorldState() : nullptr;
    return state != nullptr ? state->GetVisitMode() : 0;
}

CompositeGameState* CurrentComposite(IGameHost& host) {
    return dynamic_cast<CompositeGameState*>(CurrentStateOf(host));
}

// A friend's minigame island: its menu panel comes and goes with the shop.
void ToggleMenuPanel(IGameHost& host) {
    auto* town = dynamic_cast<GS_Shire*>(CurrentStateOf(host));
    CGui* panel = town != nullptr ? town->GetMinigamePanelWindow() : nullptr;
    // The null panel test also covers a null town, so it has to stay ahead of the call through
    // town.
    if (panel == nullptr || town->IsMinigamePaused()) return;
    GUIStack* stack = GUIStack::GetInstance();
    if (stack->Contains(panel)) {
        stack->RemoveGui(panel);
    } else {
        stack->AddGui(panel);
    }
}

// Over the current state's sub-states; deleted when there is none to take it.
void Push(CompositeGameState* current, GameState* state, bool onTop) {
    if (state == nullptr) return;
    if (current == nullptr) {
        delete state;
        return;
    }
    current->PushSubState(state, true, 0, onTop);
}

}  // namespace

bool PlayerInfoActions::IsMapInputActive() const {
    const CompositeGameState* current = CurrentComposite(m_host);
    return current != nullptr && current->GetSession().townHost.IsMapInputActive();
}

void PlayerInfoActions::OpenShop(int trackingCode, int category, bool inputState) {
    CompositeGameState* current = CurrentComposite(m_host);
    const int visitMode = WorldVisitMode();
    // The minigame flag is merged into the low bit of the visit mode and the result cut to one
    // byte: mode 2 with inputState set gives 3.
    const auto visiting = static_cast<std::uint8_t>((visitMode | (inputState ? 1 : 0)) & 0xFF);
    // Made first: without a shop the minigame is not suspended for nothing.
    GameState* shop = current != nullptr ? current->GetSession().buyStateMaker.MakeBuyState(
                                               0, category, visiting, kPurchaseLocation, nullptr, 0)
                                         : nullptr;
    if (shop == nullptr) {
        std::fprintf(stderr, "hud: no shop to open for category %d\n", category);
        return;
    }
    // A shop was made, so current is not null from here on. The suspension has to come before the
    // push, because afterwards the top sub-state would be the shop itself.
    if (inputState) {
        if (GameState* top = current->GetCurrentSubState()) top->SuspendState();
    }
    if (visitMode == CWorldStateEntity::kVisitingFriend) ToggleMenuPanel(m_host);
    current->GetSession().popupServices.SendTrackingEvent(kShopEvent,
                                                          {trackingCode, GetTrackingLevelValue()});
    current->PushSubState(shop, true, 0, inputState);
}

void PlayerInfoActions::OpenAvatarInventory() {
    if (CompositeGameState* current = CurrentComposite(m_host))
        Push(current, current->GetSession().townStateMakers.MakeInventory(0), false);
}

void PlayerInfoActions::OpenTownNameEntry(const std::string& name) {
    if (CompositeGameState* current = CurrentComposite(m_host))
        Push(current, current->GetSession().townStateMakers.MakeEnterName(name), false);
}

}  // namespace game
