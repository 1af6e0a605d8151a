#pragma once
// Stand-ins for the web views and screens of the promotion and community
// subsystems, over the platform's hosted screens: the welcome screen, the
// cross-promotion screen, an ad banner and the community screens with their
// trophy notice and welcome-back view. Each opens its screen with what it
// would show and reports itself up until the player closes it. The push
// token handed to the community screen is never put in what is shown.

#include <string>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"

namespace platform {
class ScreenHost;
}

namespace app {

class HostedScreens : public WelcomeScreen,
                      public CrossPromotionScreen,
                      public BannerController,
                      public CommunityScreens,
                      public CommunityViews {
public:
    explicit HostedScreens(platform::ScreenHost& screens);

    // Puts these stand-ins into the entries of `services` that are empty.
    void InstallWhereMissing(ShellServices& services);

    // WelcomeScreen
    bool IsInWelcomeScreen() override;
    void SetView(const std::string& gameVersion) override;
    void ShowOnView(int languageIndex, const std::string& gameVersion) override;
    // CrossPromotionScreen
    void SetSupportedOrientations(int orientations) override;
    bool IsInFreemiumIGP() override;
    void ShowOnView(int languageIndex, const std::string& gameVersion, const std::string& gameCode) override;
    // BannerController
    void SetBannerOrientation(int orientation) override;
    void ShowBanner(int first, const std::string& gameCode, int second, int third, int fourth,
                    int orientation) override;
    void HideBanner() override;
    // CommunityScreens
    bool IsInOVive() override;
    void DidRotate(int orientation) override;
    void ReloadOVive() override;
    void StopRefresh() override;
    // CommunityViews
    void StartOVive(const CommunityIdentity& id, const std::string& trophies, const std::string& pushToken,
                    int orientation) override;
    void SetMPLogout() override;
    void ShowNotifyTrophy(int trophyId, const CommunityIdentity& id, int orientation) override;
    void ShowWelcomeBack(const CommunityIdentity& id, int orientation) override;

private:
    platform::ScreenHost& mScreens;
};

}  // namespace app
