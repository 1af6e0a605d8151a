/*
 * Shows one portrait window for as long as its state is current and ends the state when a button
 * is pressed. The constructor builds the window without showing it, and ResumeState and
 * SuspendState put it on the GUI stack and take it off. The GUI stack must exist before the
 * constructor runs.
 */
#include "game/states/GS_PortraitPopup.h"

#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"

namespace game {

GS_PortraitPopup::GS_PortraitPopup(int type, Callback first, Callback second, const std::string& title,
                                   const std::string& text, const std::string& firstCaption,
                                   const std::string& secondCaption)
    : m_firstCallback(std::move(first)), m_secondCallback(std::move(second)) {
    // Made before the state is pushed: the window answers through the stack
    // it goes on.
    m_popup = std::make_unique<CPortraitPopupGui>(
        GUIStack::GetInstance()->GetSession(), type, [this] { OnFirstButton(); },
        [this] { OnSecondButton(); }, title, text, firstCaption, secondCaption);
    // Its buttons close it; the state deletes it.
    m_popup->SetOwnership(WindowOwnership::kOwner);
}

GS_PortraitPopup::~GS_PortraitPopup() {
    // The window must leave the stack before m_popup deletes it, or the stack would keep a
    // dangling pointer. After a suspend it is already off and this does nothing.
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_popup.get())) {
        GUIStack::GetInstance()->RemoveGui(m_popup.get());
    }
}

void GS_PortraitPopup::ResumeState() {
    GUIStack::GetInstance()->AddGui(m_popup.get());
}

void GS_PortraitPopup::SuspendState() {
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_popup.get())) {
        GUIStack::GetInstance()->RemoveGui(m_popup.get());
    }
}

void GS_PortraitPopup::OnFirstButton() {
    if (m_firstCallback) m_firstCallback();
    PopState(true);
}

void GS_PortraitPopup::OnSecondButton() {
    if (m_secondCallback) m_secondCallback();
    PopState(true);
}

}  // namespace game
