/*
 * Decides on each resume whether the player sees a popup or the derived state's connected work.
 * Reachability is tested first, then the logged-in networks, which are read anew on every resume,
 * suspend and update. One member holds whichever popup is in use, and the shared helper takes it
 * off the window stack before it is replaced or deleted.
 */
#include "game/states/GS_Online.h"

#include <string>

#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/onlinecore/SocialNetworks.h"

namespace game {

namespace {

// Needs an existing window stack, since the popup takes its session from there; a GS_Online can
// therefore be made only after the stack. A null second caption becomes an empty string, while the
// other texts must not be null.
std::unique_ptr<CPortraitPopupGui> MakePopup(int type, CPortraitPopupGui::Callback first,
                                             CPortraitPopupGui::Callback second, const char* title,
                                             const char* text, const char* firstCaption,
                                             const char* secondCaption) {
    auto popup = std::make_unique<CPortraitPopupGui>(
        GUIStack::GetInstance()->GetSession(), type, std::move(first), std::move(second),
        GS_Online::Text(title), GS_Online::Text(text), GS_Online::Text(firstCaption),
        secondCaption != nullptr ? GS_Online::Text(secondCaption) : std::string());
    // Its buttons close it; the state deletes it.
    popup->SetOwnership(WindowOwnership::kOwner);
    return popup;
}

}  // namespace

std::string GS_Online::Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

void GS_Online::TakeOff(CGui* window) {
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    if (window != nullptr && stack != nullptr && stack->Contains(window)) stack->RemoveGui(window);
}

GS_Online::GS_Online()
    : m_popup(MakePopup(
          CPortraitPopupGui::kShareCancel, [this] { OnConnectAnswer(true); }, [this] { PopState(true); },
          "STR_POP_CON_BUTTON", "STR_POP_MUST_CONNECT", "STR_POP_CON_BUTTON", "STR_POP_CON_LATER")) {}

// Only the popup is handled here: the derived part is already destroyed, so a derived state must
// end its connected work in its own destructor.
GS_Online::~GS_Online() {
    TakeOff(m_popup.get());
}

std::set<int> GS_Online::LoggedInNetworks() const {
    return GetSession().socialNetworks.GetLoggedInNetworks();
}

bool GS_Online::IsNetworkReachable() const {
    return GetSession().townHost.IsNetworkReachable();
}

void GS_Online::ResumeState() {
    if (IsNetworkReachable()) {
        if (!LoggedInNetworks().empty()) {
            OnConnectedResume();
            return;
        }
    } else {
        // The old popup leaves the stack first, because the assignment below deletes it.
        TakeOff(m_popup.get());
        m_popup = MakePopup(
            CPortraitPopupGui::kOkOnly, [this] { PopState(true); }, nullptr, "STR_POP_NO_INTERNET_TITLE",
            "STR_ERROR_NO_INTERNET", "STR_BUT_OK", nullptr);
    }
    GUIStack::GetInstance()->AddGui(m_popup.get());
}

void GS_Online::SuspendState() {
    TakeOff(m_popup.get());
    if (!LoggedInNetworks().empty()) SuspendConnected();
}

void GS_Online::UpdateState() {
    // A login that completes while the popup is up starts these updates without another resume.
    if (!LoggedInNetworks().empty()) UpdateConnected();
}

void GS_Online::OnConnectAnswer(bool connect) {
    if (connect) {
        // The login is not tested again, so a derived OnConnectedResume can run with no network
        // logged in.
        OnConnectedResume();
    } else {
        PopState(true);
    }
}

}  // namespace game
