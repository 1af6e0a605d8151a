/*
 * Passes reads and saves of the player's account on to one of three credential controllers, and
 * copies what is read into plain byte buffers. Both directions take the community settings anew on
 * every call and let CommunityControllerFor choose, so changed settings count from the next call.
 * A save and a later read meet at the same controller only while both settings lead to the same
 * choice. The manager itself holds no state.
 */
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"

namespace ovlive2 {

namespace {

// The saved user name and password through the device's controller.
void ReadThroughController(std::string& userName, std::string& password) {
    const CommunitySettings settings = GetCommunitySettings();
    switch (CommunityControllerFor(settings.systemMajorVersion, settings.interfaceIdiom)) {
        case 1:
            userName = OViveTabletCredentials::GetInstance().ReadUserName();
            password = OViveTabletCredentials::GetInstance().ReadPassword();
            return;
        case 2:
            userName = OVivePhoneCredentials::GetInstance().ReadUserName();
            password = OVivePhoneCredentials::GetInstance().ReadPassword();
            return;
        default:
            userName = OViveCredentials::GetInstance().ReadUserName();
            password = OViveCredentials::GetInstance().ReadPassword();
    }
}

void CopyInto(const std::string& text, std::uint8_t* buffer, std::uint32_t& length) {
    // With a capacity of 16, a name of 20 bytes is cut to 16 and reported as 16, while one of 5
    // bytes is followed by eleven zeros.
    const std::size_t copied = std::min<std::size_t>(text.size(), length);
    // This needs the full capacity, so it must come before `length` is overwritten with the bytes
    // copied.
    std::memset(buffer, 0, length);
    std::memcpy(buffer, text.data(), copied);
    length = static_cast<std::uint32_t>(copied);
}

}  // namespace

int CommunityControllerFor(int systemMajorVersion, int interfaceIdiom) {
    // The version is tested first: a tablet on system 5 gets 0, on system 4 it gets 1. Below 5,
    // every idiom other than the tablet's counts as a phone.
    if (systemMajorVersion >= 5) return 0;
    return interfaceIdiom == kIdiomTablet ? 1 : 2;
}

IOnlineAccountManager& IOnlineAccountManager::GetInstance() {
    static WOnlineAccountManager manager;
    return manager;
}

bool WOnlineAccountManager::ReadCredentials(std::uint8_t* userName, std::uint32_t& userNameLength,
                                            std::uint8_t* password, std::uint32_t& passwordLength) {
    if (userName == nullptr || userNameLength == 0 || password == nullptr || passwordLength == 0)
        return false;
    std::string user, secret;
    ReadThroughController(user, secret);
    // The controllers answer the empty text, never none: that is a success.
    CopyInto(user, userName, userNameLength);
    // The two lengths must be separate variables, since the first copy has already replaced its
    // capacity with a byte count.
    CopyInto(secret, password, passwordLength);
    return true;
}

void WOnlineAccountManager::SaveCredentials(const char* userName, const char* password, bool remember) {
    // A std::string must not be built from a null pointer, so null becomes empty before the
    // controllers see it.
    const std::string user = userName != nullptr ? userName : "";
    const std::string secret = password != nullptr ? password : "";
    const CommunitySettings settings = GetCommunitySettings();
    switch (CommunityControllerFor(settings.systemMajorVersion, settings.interfaceIdiom)) {
        case 1:
            OViveTabletCredentials::GetInstance().SaveUserName(user, secret, remember);
            return;
        case 2:
            OVivePhoneCredentials::GetInstance().SaveUserName(user, secret, remember);
            return;
        default:
            OViveCredentials::GetInstance().SaveUserName(user, secret, remember);
    }
}

}  // namespace ovlive2
