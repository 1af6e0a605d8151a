#pragma once
// The community screens in the program: the web-app controller over the
// program's web services, as the shell's community screens (shell.community)
// and as the views the community bridge starts and stops
// (shell.communityViews). The status bar it turns is the shell's; its
// no-connection alert goes through the shell's popup queue. The trophy and
// welcome-back banners are not built: those two calls show nothing.

#include <memory>
#include <string>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"

namespace app {
struct HostOptions;
}
namespace platform {
class WebServices;
}
namespace ovlive2 {
class OViveViewController;
}

namespace larkhollow {

class ShellCommunity final : public app::CommunityScreens, public app::CommunityViews {
public:
    // `popups` may be null (the alert is then only logged).
    ShellCommunity(platform::WebServices& web, const app::HostOptions& options, app::PopupQueue* popups);
    ~ShellCommunity() override;

    ovlive2::OViveViewController& Controller() { return *m_controller; }

    // CommunityScreens
    bool IsInOVive() override;
    void DidRotate(int orientation) override;
    void ReloadOVive() override;
    void StopRefresh() override;
    // CommunityViews
    void StartOVive(const app::CommunityIdentity& id, const std::string& trophies,
                    const std::string& pushToken, int orientation) override;
    void SetMPLogout() override;
    void ShowNotifyTrophy(int trophyId, const app::CommunityIdentity& id, int orientation) override;
    void ShowWelcomeBack(const app::CommunityIdentity& id, int orientation) override;

private:
    std::unique_ptr<ovlive2::OViveViewController> m_controller;
};

}  // namespace larkhollow
