#pragma once
// The community library in the program: its settings (the user folder's key
// store and install id, the shared access group and the request key of the
// online settings, the phone's system version and idiom from the flags), the
// saved community account as the shell's community bridge reads it (the
// online account manager with two 200-byte buffers), and what the game does
// with it when the community screen closes: the community network (6) logs
// in with it. The log names the user, never the password.

#include <string>

#include "app/CommunityBridge.h"

namespace app {
struct HostOptions;
}
namespace platform {
struct OnlineSettings;
}

namespace larkhollow {

class ShellCommunityAccounts final : public app::CommunityAccounts {
public:
    // 1 with both texts when an account with a user name is saved; 0 else.
    int GetSavedLogin(std::string& user, std::string& password) override;
};

// Sets the community library's settings; `userFolder` ends with '/'.
void SetProgramCommunitySettings(const std::string& userFolder, const platform::OnlineSettings& online,
                                 const app::HostOptions& options);

// The bridge's login callback: a found account logs the game in to the
// community network through the social-network manager.
app::CommunityLoginCallback CommunityNetworkLogin();

}  // namespace larkhollow
