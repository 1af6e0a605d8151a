#pragma once
// What the community screens' credentials and requests are given by the
// program: where the key store and the install id live, the shared access
// group and the request key of the online settings, the application's bundle
// identifier (the logout marker's name) and the device's system version and
// interface idiom (--system-version, --idiom), which choose the controller
// that serves the device. Set once at start, before any community call; read
// from any thread.

#include <string>

namespace ovlive2 {

enum InterfaceIdiom { kIdiomPhone = 0, kIdiomTablet = 1 };

struct CommunitySettings {
    std::string keyStorePath;   // the user folder's "secure-items"; empty: nothing is remembered
    std::string installIdPath;  // the user folder's "installid"
    std::string accessGroup = "larkhollow.shared";
    std::string bundleIdentifier = "org.larkhollow.game";
    std::string requestKey;  // 8 characters; empty: no request data is made
    int systemMajorVersion = 17;
    int interfaceIdiom = kIdiomPhone;
};

void SetCommunitySettings(CommunitySettings settings);
CommunitySettings GetCommunitySettings();

}  // namespace ovlive2
