#pragma once
// GS_Online: the base of the states that only make sense while the player is
// online and logged in to a social network (inviting friends, sending gifts).
// Each time it becomes the top it checks: offline, a no-internet popup whose
// button leads back; online without a logged-in network, the connect
// question; logged in, the derived state's connected operations. Resume,
// suspend and update reach those only while a network is logged in. The
// state owns its popup window. Main thread only.

#include <memory>
#include <set>
#include <string>

#include "game/states/InputGameState.h"

namespace game {

class CGui;
class CPortraitPopupGui;

class GS_Online : public InputGameState {
public:
    // Makes the connect question (not shown yet).
    GS_Online();
    // Takes the popup off the window stack and deletes it.
    ~GS_Online() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    bool ShowsWindowsOnly() const override { return true; }

    // The connect question's answer: true starts the connected work at once,
    // false leads back (a deferred pop).
    void OnConnectAnswer(bool connect);

    // The popup the state shows: the connect question, or the no-internet
    // popup after an offline resume.
    CPortraitPopupGui* GetPopup() const { return m_popup.get(); }

    // The translation of a text key (the key without a text table).
    static std::string Text(const char* key);
    // Takes the window off the window stack when it is there.
    static void TakeOff(CGui* window);

protected:
    // The derived state's resume, suspend and update while logged in.
    virtual void OnConnectedResume() {}
    virtual void SuspendConnected() {}
    virtual void UpdateConnected() {}

    // The social networks the player is logged in on.
    std::set<int> LoggedInNetworks() const;
    bool IsNetworkReachable() const;

private:
    std::unique_ptr<CPortraitPopupGui> m_popup;
};

}  // namespace game
