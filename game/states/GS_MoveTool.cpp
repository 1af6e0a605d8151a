/*
 * Lets the player move one element after another by alternating two kinds of step on the tool's
 * sub-stack: selection and placement. A tap in the selection step pushes a placement whose
 * callbacks lead back to the tool, which then either pushes a fresh selection or ends. The steps
 * refer to the tool, so it must outlive them.
 */
#include "game/states/GS_MoveTool.h"

#include <algorithm>
#include <string>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PlacementWindows.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/Constructable.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/states/GS_PutMapElement.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

constexpr std::uint32_t kWildCode = MakeEntityTag("WILD");
constexpr int kPopupOrder = 5;

// An element without a map or renderer counts as not drawn. Otherwise the renderer's list is
// searched for this very object, by address.
bool IsDrawn(CMapElement& element) {
    const CGameMap* map = element.GetMap();
    const CIsoRenderer* renderer = map != nullptr ? map->GetIsoRenderer() : nullptr;
    if (renderer == nullptr) return false;
    const auto& drawn = renderer->GetObjects();
    return std::find(drawn.begin(), drawn.end(), &element) != drawn.end();
}

}  // namespace

GS_MoveToolState::~GS_MoveToolState() {
    // The steps reach back into this tool: they go before it does, and a
    // placement cancelled by its end finds the tool ending.
    m_ending = true;
    GetSubStates().DiscardAllStates();
    CConstructable::SetMoveToolActive(false);
}

void GS_MoveToolState::ResumeState() {
    CConstructable::SetMoveToolActive(true);
    CompositeGameState::ResumeState();
    // A step left from before the suspend goes on; pushing another here would put two on the
    // sub-stack.
    if (GetCurrentSubState() != nullptr) return;
    GetSubStates().PushInLastPosition(new GS_MoveToolSelectState(*this), false);
}

void GS_MoveToolState::SuspendState() {
    CConstructable::SetMoveToolActive(false);
    CompositeGameState::SuspendState();
}

void GS_MoveToolState::OnMovePlaced() {
    GetSubStates().PushInLastPosition(new GS_MoveToolSelectState(*this), false);
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        // Adds one to the achievement for moves of any item, if there is one. A sale arrives
        // through the same callback and counts too.
        if (const auto a = achievements->FindByItemAndKind(kAnyItem, kMovesAchievementKind))
            GetSession().townPlayer.AddAchievementProgress(a->GetId(), 1);
    }
}

void GS_MoveToolState::OnMoveCancelled() {
    if (!m_ending) PopState(true);
}

GS_MoveToolSelectState::GS_MoveToolSelectState(GS_MoveToolState& owner) : m_owner(owner) {
    Session& session = owner.GetSession();
    m_toolGui = session.placementWindowFactory.MakeMapTool(session.gameHost.GetScreenType() == kScreenTablet,
                                                           [this] { OnCancel(); });
    m_toolGui->SetHintText(kHint);
}

// The window must leave the stack before its owner, m_toolGui, deletes it. Suspending twice does
// no harm, since the stack is checked each time.
GS_MoveToolSelectState::~GS_MoveToolSelectState() {
    SuspendState();
}

void GS_MoveToolSelectState::ResumeState() {
    CGui* window = m_toolGui->GetWindow();
    if (window != nullptr && !GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->AddGui(window);
}

void GS_MoveToolSelectState::SuspendState() {
    CGui* window = m_toolGui != nullptr ? m_toolGui->GetWindow() : nullptr;
    if (window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(window))
        GUIStack::GetInstance()->RemoveGui(window);
}

void GS_MoveToolSelectState::OnElementClick(CMapElement* element) {
    if (element == nullptr) return;
    // These elements are refused with a message; the check below turns a tap away silently, so the
    // order decides whether the player is told why.
    if (element->GetTypeCode() == kWildCode || !element->MustSave()) {
        CPopupGui::ShowPopup(CPopupGui::kMessage, GetTextOrKey(kCannotMove), nullptr, {}, {}, false, false,
                             kPopupOrder, "", "", 0, CPopupGui::kNoReward, 0);
        return;
    }
    if (!element->CanBeHandled() || !IsDrawn(*element)) return;
    // The callbacks capture the tool and not this step: they run when the placement ends, and by
    // then this step has been popped.
    GS_MoveToolState& owner = m_owner;
    auto* move = new GS_PutMapElement(
        owner.GetSession(), GS_PutMapElement::kModeMove, element, [&owner] { owner.OnMovePlaced(); },
        [&owner] { owner.OnMoveCancelled(); }, true, false);
    // The placement tool keeps the town's count of the template: lifting
    // keeps it counted and putting it back counts it once.
    owner.GetSubStates().PushInLastPosition(move, false);
    // The placement is already on the sub-stack, so ending this step does not leave the tool
    // without one.
    PopState(true);
}

void GS_MoveToolSelectState::OnCancel() {
    // Pops the tool and not just this step, which would leave the tool active with nothing to take
    // taps.
    m_owner.PopState(true);
}

}  // namespace game
