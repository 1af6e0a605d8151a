#include "larkhollow/ShellCommunityAccounts.h"

#include <cstdint>

#include "game/online/social/SNSManager.h"
#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"
#include "master_libs/Kesto/System.h"
#include "platform/host/CommandLine.h"
#include "platform/web/OnlineSettings.h"

namespace larkhollow {

namespace {

constexpr std::uint32_t kBufferBytes = 200;

// A user name fit for the log: printable ASCII, at most 64 characters.
std::string Shown(const std::string& user) {
    std::string shown;
    for (const unsigned char c : user) {
        if (shown.size() >= 64) break;
        shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return shown;
}

}  // namespace

int ShellCommunityAccounts::GetSavedLogin(std::string& user, std::string& password) {
    std::uint8_t userBuffer[kBufferBytes], passwordBuffer[kBufferBytes];
    std::uint32_t userLength = kBufferBytes, passwordLength = kBufferBytes;
    const bool read = ovlive2::IOnlineAccountManager::GetInstance().ReadCredentials(
        userBuffer, userLength, passwordBuffer, passwordLength);
    if (!read || userLength == 0) return 0;
    user.assign(reinterpret_cast<const char*>(userBuffer), userLength);
    password.assign(reinterpret_cast<const char*>(passwordBuffer), passwordLength);
    return 1;
}

void SetProgramCommunitySettings(const std::string& userFolder, const platform::OnlineSettings& online,
                                 const app::HostOptions& options) {
    ovlive2::CommunitySettings settings;
    if (!userFolder.empty()) {
        settings.keyStorePath = userFolder + "secure-items";
        settings.installIdPath = userFolder + "installid";
    }
    settings.accessGroup = online.communityAccessGroup;
    settings.requestKey = online.communityRequestKey;
    settings.systemMajorVersion = options.systemVersion;
    settings.interfaceIdiom = options.tabletIdiom ? ovlive2::kIdiomTablet : ovlive2::kIdiomPhone;
    ovlive2::SetCommunitySettings(std::move(settings));
}

app::CommunityLoginCallback CommunityNetworkLogin() {
    return [](bool found, const std::string& user, const std::string& password) {
        if (!found) {
            kesto::LogLine(kesto::LogLevel::kInfo, "larkhollow: no saved community account");
            return;
        }
        kesto::LogFormat(kesto::LogLevel::kInfo, "larkhollow: the saved community account of %s logs in",
                         Shown(user).c_str());
        if (game::sns::SNSManager* manager = game::sns::SNSManager::GetInstance())
            manager->OnCommunityCredentials(true, user, password);
    };
}

}  // namespace larkhollow
