/*
 * Wraps a popup window in a state, so that the window is on the window stack only while the state
 * is current. The constructor has the maker build it with two lambdas bound to this object; a
 * press runs the caller's callback first and pops the state afterwards.
 */
#include "game/states/GS_TradePopup.h"

#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"

namespace game {

GS_TradePopup::GS_TradePopup(ITradePopupMaker& maker, Callback first, Callback second,
                             const TradePopupContent& content)
    : m_firstCallback(std::move(first)), m_secondCallback(std::move(second)) {
    maker.Make([this] { OnFirstButton(); }, [this] { OnSecondButton(); }, content, m_popup);
    // Its buttons close it; the state deletes it.
    if (m_popup != nullptr) m_popup->SetOwnership(WindowOwnership::kOwner);
}

GS_TradePopup::~GS_TradePopup() {
    SuspendState();
}

void GS_TradePopup::ResumeState() {
    if (m_popup != nullptr) GUIStack::GetInstance()->AddGui(m_popup.get());
}

void GS_TradePopup::SuspendState() {
    // The destructor comes through here too, when the window stack may already be gone, hence the
    // HasInstance test.
    if (m_popup != nullptr && GUIStack::HasInstance()) GUIStack::GetInstance()->RemoveGui(m_popup.get());
}

void GS_TradePopup::OnFirstButton() {
    if (m_firstCallback) m_firstCallback();
    PopState(true);
}

void GS_TradePopup::OnSecondButton() {
    if (m_secondCallback) m_secondCallback();
    PopState(true);
}

}  // namespace game
