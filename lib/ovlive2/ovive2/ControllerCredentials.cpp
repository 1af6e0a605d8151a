/*
 * Joins two records of the player's login: the credentials, which go to the login manager given as
 * template argument, and the logout marker, which is written to the key store from here. A save
 * and the controller's logout set the marker first and then call the manager; a page's logout
 * calls the manager only. The settings are read anew for each marker access.
 */
#include "lib/ovlive2/ovive2/ControllerCredentials.h"

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/KeychainItem.h"
#include "platform/device/DeviceInfo.h"
#include "webtools/Log.h"

namespace ovlive2 {

namespace {

// With the bundle identifier "org.larkhollow.game" the item is "org.larkhollow.game.OVLLogout" and
// its service the same with ".L" behind it. A new marker is written twice, for the service and
// then for the account; later calls find the service unchanged, so only a different account value
// writes.
void SetMarker(const char* value) {
    const CommunitySettings settings = GetCommunitySettings();
    const std::string name = settings.bundleIdentifier + ".OVLLogout";
    KeychainItem marker(settings.keyStorePath, name, std::string());
    marker.Set(KeychainItem::Attribute::kService, name + ".L");
    marker.Set(KeychainItem::Attribute::kAccount, value);
}

}  // namespace

template <class Manager>
ControllerCredentials<Manager>& ControllerCredentials<Manager>::GetInstance() {
    static ControllerCredentials* made = new ControllerCredentials();  // stateless; lives to the end
    return *made;
}

template <class Manager>
void ControllerCredentials<Manager>::SaveUserName(const std::string& userName, const std::string& password,
                                                  bool rememberMe) {
    if (userName.empty() || password.empty()) return;
    MarkSaved();
    Manager::GetInstance().SaveCredentials(kCommunityCredentials, userName, password, rememberMe);
    ovwebtools::Log(ovwebtools::kLogInfo, "save credentials: %s, ***, %d", userName.c_str(),
                    rememberMe ? 1 : 0);
}

template <class Manager>
std::string ControllerCredentials<Manager>::ReadUserName() {
    std::string userName, password;
    Manager::GetInstance().LoadCredentials(kCommunityCredentials, userName, password);
    return userName;
}

template <class Manager>
std::string ControllerCredentials<Manager>::ReadPassword() {
    // A load that finds no account clears the user name only, so `password` must start empty for
    // this to return empty then.
    std::string userName, password;
    Manager::GetInstance().LoadCredentials(kCommunityCredentials, userName, password);
    return password;
}

template <class Manager>
void ControllerCredentials<Manager>::LogSavedCredentials() {
    std::string userName, password;
    Manager::GetInstance().LoadCredentials(kCommunityCredentials, userName, password);
    ovwebtools::Log(ovwebtools::kLogInfo, "username:%s", userName.empty() ? "none" : "saved");
    ovwebtools::Log(ovwebtools::kLogInfo, "password:%s", password.empty() ? "none" : "saved");
}

template <class Manager>
void ControllerCredentials<Manager>::SetMPLogout() {
    MarkLoggedOut();
    Manager::GetInstance().Logout(kCommunityCredentials);
}

// After a save and this call the marker still reads "0"; after SetMPLogout it reads "1".
template <class Manager>
void ControllerCredentials<Manager>::PageLogout() {
    Manager::GetInstance().Logout(kCommunityCredentials);
}

template <class Manager>
std::string ControllerCredentials<Manager>::ReadLogoutMarker() {
    const CommunitySettings settings = GetCommunitySettings();
    const KeychainItem marker(settings.keyStorePath, settings.bundleIdentifier + ".OVLLogout", std::string());
    return marker.Get(KeychainItem::Attribute::kAccount);
}

template <class Manager>
void ControllerCredentials<Manager>::MarkSaved() {
    SetMarker("0");
}

template <class Manager>
void ControllerCredentials<Manager>::MarkLoggedOut() {
    SetMarker("1");
}

// The members are defined in this .cpp, so a further manager needs its line here or its callers do
// not link.
template class ControllerCredentials<LoginManagerOVIVE>;
template class ControllerCredentials<LoginManagerIPad>;
template class ControllerCredentials<LoginManagerIPhone>;

std::optional<std::string> MacAddress() {
    const std::string path = GetCommunitySettings().installIdPath;
    std::string id, address;
    // The order matters: the first call fills `id`, the second turns it into the address, and an
    // empty path stops before either.
    if (path.empty() || !platform::LoadOrCreateInstallId(path, id) ||
        !platform::InstallIdAddress(id, address)) {
        ovwebtools::Log(ovwebtools::kLogMajor, "Error: no install id");
        return std::nullopt;
    }
    return address;
}

}  // namespace ovlive2
