#pragma once
// GS_InviteFriends: the invite-friends window while the player is online and
// logged in (the online base handles the other cases), and what follows its
// outcome: invitations sent, a confirmation popup whose buttons end the
// state; nothing sent, the state ends at once; nobody to invite, a
// no-friends popup state over this one, after which both go. The state owns
// its windows. Main thread only.

#include <functional>
#include <memory>

#include "game/states/GS_Online.h"

namespace game {

class CGui;
class CPortraitPopupGui;
class ITownWindow;

class GS_InviteFriends : public GS_Online {
public:
    // `opened` (may be empty) runs each time the invite window is shown.
    explicit GS_InviteFriends(std::function<void()> opened);
    // Takes its windows off the window stack and deletes them.
    ~GS_InviteFriends() override;

    void RenderState() override {}

    // The invite window's answers.
    void OnInviteFinished(bool sent);
    void OnNoFriends();
    // The buttons of the invitation-sent and of the no-friends popups.
    void OnPopupAcknowledged();
    void OnNoFriendsAcknowledged();

    // Null when the session makes no invite window.
    CGui* GetInviteWindow() const;
    // Null until invitations are sent, and again once the popup closed.
    CPortraitPopupGui* GetSentPopup() const { return m_sentPopup; }

protected:
    void OnConnectedResume() override;
    void SuspendConnected() override;

private:
    std::function<void()> m_opened;
    // The state's until the popup closes itself; the window stack deletes
    // it then.
    CPortraitPopupGui* m_sentPopup = nullptr;
    std::unique_ptr<ITownWindow> m_inviteWindow;
    bool m_finished = false;
};

}  // namespace game
