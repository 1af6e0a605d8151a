#include "game/states/GS_InviteFriends.h"

#include <string>
#include <utility>

#include "game/contracts/OnlineScreens.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/states/GS_PortraitPopup.h"
#include "game/states/GameStateMachine.h"

namespace game {

GS_InviteFriends::GS_InviteFriends(std::function<void()> opened) : m_opened(std::move(opened)) {
    // Made before the state is pushed: the window answers through the stack
    // it goes on.
    Session& session = GUIStack::GetInstance()->GetSession();
    m_inviteWindow = session.onlineScreens.MakeInviteWindow(
        session, [this](bool sent) { OnInviteFinished(sent); }, [this] { OnNoFriends(); });
    // It closes itself when the player is done; the state deletes it.
    if (CGui* window = GetInviteWindow()) window->SetOwnership(WindowOwnership::kOwner);
}

GS_InviteFriends::~GS_InviteFriends() {
    if (m_sentPopup != nullptr) {
        TakeOff(m_sentPopup);
        delete m_sentPopup;
    }
    TakeOff(GetInviteWindow());
}

CGui* GS_InviteFriends::GetInviteWindow() const {
    return m_inviteWindow != nullptr ? m_inviteWindow->GetWindow() : nullptr;
}

void GS_InviteFriends::OnConnectedResume() {
    if (m_finished) {
        PopState(true);
        return;
    }
    CGui* window = GetInviteWindow();
    if (window == nullptr) {
        // Nothing to invite with: the state ends as if nothing was sent.
        PopState(true);
        return;
    }
    GUIStack::GetInstance()->AddGui(window);
    if (m_opened) m_opened();
}

void GS_InviteFriends::SuspendConnected() {
    TakeOff(GetInviteWindow());
}

void GS_InviteFriends::OnInviteFinished(bool sent) {
    if (!sent) {
        PopState(true);
        return;
    }
    if (m_sentPopup != nullptr) return;
    m_sentPopup = new CPortraitPopupGui(
        GUIStack::GetInstance()->GetSession(), CPortraitPopupGui::kOkOnly, [this] { OnPopupAcknowledged(); },
        [this] { OnPopupAcknowledged(); }, Text("STR_POPUP_INVITE_TITLE"), Text("STR_POPUP_INVITE_SENT"),
        Text("STR_BUT_OK"), std::string());
    GUIStack::GetInstance()->AddGui(m_sentPopup);
}

void GS_InviteFriends::OnNoFriends() {
    GameStateMachine* machine = GetMachine();
    if (machine == nullptr) return;
    auto acknowledged = [this] { OnNoFriendsAcknowledged(); };
    machine->PushState(new GS_PortraitPopup(CPortraitPopupGui::kOkOnly, acknowledged, acknowledged,
                                            Text("STR_BUT_ADDNEIGHBORS"), Text("STR_SNS_NO_FRIENDS"),
                                            Text("STR_BUT_OK"), Text("STR_BUT_OK")));
}

void GS_InviteFriends::OnPopupAcknowledged() {
    // The popup closed itself: the window stack deletes it.
    m_sentPopup = nullptr;
    PopState(true);
}

void GS_InviteFriends::OnNoFriendsAcknowledged() {
    // Pops the popup state (which pops itself too: one pop); this state then
    // resumes and, finished, goes as well.
    m_finished = true;
    PopState(true);
}

}  // namespace game
