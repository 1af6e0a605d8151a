#pragma once
// The credential operations of the three community controllers, each over
// its own login manager (credential type 2): saving the player's account
// (remembered only when asked), reading it back, the controller's logout and
// a page's, and the logout marker: the application's own key store item
// "<bundle id>.OVLLogout" whose account reads "0" after a save and "1" after
// the controller's logout. The device identifier names the device to the
// community server.
//
// The saves' log line shows the user name and "***" for the password;
// LogSavedCredentials tells only whether a name and a password are saved.
// Main thread.

#include <optional>
#include <string>

#include "lib/ovlive2/ovive2/LoginManager.h"

namespace ovlive2 {

template <class Manager>
class ControllerCredentials {
public:
    // The controller's credentials, over its manager's GetInstance.
    static ControllerCredentials& GetInstance();

    // Nothing at all when either text is empty.
    void SaveUserName(const std::string& userName, const std::string& password, bool rememberMe);
    // The saved texts; empty when none is saved.
    std::string ReadUserName();
    std::string ReadPassword();
    void LogSavedCredentials();
    // The controller's logout: marks logged out and logs the manager out.
    void SetMPLogout();
    // A page's logout: the manager only, the marker kept.
    void PageLogout();

    // The logout marker's account ("0", "1"), empty when there is none.
    static std::string ReadLogoutMarker();
    static void MarkSaved();
    static void MarkLoggedOut();
};

using OViveCredentials = ControllerCredentials<LoginManagerOVIVE>;
using OViveTabletCredentials = ControllerCredentials<LoginManagerIPad>;
using OVivePhoneCredentials = ControllerCredentials<LoginManagerIPhone>;

extern template class ControllerCredentials<LoginManagerOVIVE>;
extern template class ControllerCredentials<LoginManagerIPad>;
extern template class ControllerCredentials<LoginManagerIPhone>;

// The device identifier: the install id in the shape of a link-level address,
// "%02X:%02X:%02X:%02X:%02X:%02X" (17 characters), computed anew on each call
// and never from a network interface; none when the install id can be neither
// read nor made. Never logged.
std::optional<std::string> MacAddress();

}  // namespace ovlive2
