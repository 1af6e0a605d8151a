/*
 * Builds a popup state from the caller's texts and callbacks, pushes it on the current composite
 * state and turns the player's answer into a callback and a pop. The static push methods fill a
 * state and hand it to PushNew; ResumeState then opens the popup that m_kind selects. OnOk and
 * OnCancel finish the state. What m_secondCallback holds depends on the kind, so the methods must
 * be read together.
 */
#include "game/states/GS_PopupState.h"

#include <algorithm>

#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"

namespace game {

// Takes over the state: it is pushed or deleted here. The cast gives null both for no current
// state and for one that is not composite, and the caller then gets null and neither callback
// runs.
GS_PopupState* GS_PopupState::PushNew(IGameHost& host, GS_PopupState* state, bool cancelCurrent) {
    auto* current = dynamic_cast<CompositeGameState*>(CurrentStateOf(host));
    if (current == nullptr) {
        delete state;
        return nullptr;
    }
    current->PushSubState(state, cancelCurrent, 0, false);
    return state;
}

GS_PopupState* GS_PopupState::Push(IGameHost& host, const std::string& text, bool cancelCurrent,
                                   Callback callback, int shareValue) {
    auto* state = new GS_PopupState();
    state->m_text = text;
    state->m_firstCallback = std::move(callback);
    // In this kind and in kReward, m_secondCallback is not the caller's: it holds the way into
    // OnOk, which runs m_firstCallback and pops. It captures the raw state, so it may only run
    // while the state lives.
    state->m_secondCallback = [state] { state->OnOk(); };
    state->m_shareValue = shareValue;
    state->m_kind = kSimple;
    return PushNew(host, state, cancelCurrent);
}

GS_PopupState* GS_PopupState::PushReward(IGameHost& host, const std::string& text, int rewardAmount,
                                         bool rewardInRubies, bool cancelCurrent, Callback callback,
                                         int shareValue) {
    auto* state = new GS_PopupState();
    state->m_text = text;
    state->m_rewardAmount = rewardAmount;
    state->m_rewardInRubies = rewardInRubies;
    state->m_firstCallback = std::move(callback);
    state->m_secondCallback = [state] { state->OnOk(); };
    state->m_shareValue = shareValue;
    state->m_kind = kReward;
    return PushNew(host, state, cancelCurrent);
}

GS_PopupState* GS_PopupState::PushWithButtons(IGameHost& host, bool cancelCurrent, int popupType,
                                              const std::string& text, Callback first, Callback second,
                                              bool opaque, bool backKeyTakesSecond, int order,
                                              const std::string& firstCaption,
                                              const std::string& secondCaption, int shareValue,
                                              int rewardKind, int rewardAmount) {
    auto* state = new GS_PopupState();
    state->m_popupType = popupType;
    state->m_text = text;
    state->m_firstCallback = std::move(first);
    state->m_secondCallback = std::move(second);
    state->m_opaque = opaque;
    state->m_backKeyTakesSecond = backKeyTakesSecond;
    state->m_order = order;
    state->m_firstCaption = firstCaption;
    state->m_secondCaption = secondCaption;
    state->m_shareValue = shareValue;
    state->m_rewardKind = rewardKind;
    // Kept apart from m_rewardAmount, which only the kReward popup reads.
    state->m_popupRewardAmount = rewardAmount;
    state->m_kind = kWithButtons;
    return PushNew(host, state, cancelCurrent);
}

GS_PopupState::~GS_PopupState() {
    // A popup already answered may be gone: only an open one is closed.
    if (CPopupGui* popup = GetOpenPopup()) popup->Close();
}

// m_popup may point to a popup already deleted, so it is only compared by address with the
// manager's list and never followed before a match. A null m_popup gives null as well.
CPopupGui* GS_PopupState::GetOpenPopup() const {
    const std::vector<CPopupGui*>& open = m_popupManager.GetPopups();
    return std::find(open.begin(), open.end(), m_popup) != open.end() ? m_popup : nullptr;
}

void GS_PopupState::ResumeState() {
    switch (m_kind) {
        case kSimple:
            m_popup = CPopupGui::ShowPopup(CPopupGui::kMessage, m_text, &m_popupManager, m_secondCallback,
                                           m_firstCallback, false, false, 5, "", "", 0, 0, 0);
            break;
        case kReward:
            m_popup = CPopupGui::ShowRewardPopup(m_text, m_rewardAmount, m_rewardInRubies, &m_popupManager,
                                                 m_secondCallback);
            break;
        case kWithButtons:
            // The handlers go through OnOk and OnCancel because both stored callbacks are the
            // caller's own here and would not pop the state by themselves.
            m_popup = CPopupGui::ShowPopup(
                m_popupType, m_text, &m_popupManager, [this] { OnOk(); }, [this] { OnCancel(); }, m_opaque,
                m_backKeyTakesSecond, m_order, m_firstCaption, m_secondCaption, m_shareValue, m_rewardKind,
                m_popupRewardAmount);
            break;
        default:
            break;
    }
}

// The callback runs first and must leave this state alive, because PopState is called on it
// afterwards.
void GS_PopupState::OnOk() {
    if (m_firstCallback) m_firstCallback();
    PopState(true);
}

void GS_PopupState::OnCancel() {
    if (m_secondCallback) m_secondCallback();
    PopState(true);
}

}  // namespace game
