#pragma once
// The community screens in the program: the web-app controller over the
// program's web services, as the shell's community screens (shell.community)
// and as the views the community bridge starts and stops
// (shell.communityViews), with the trophy and welcome-back banners; the
// trophy banner's notice is the session's trophy notice (the unlocked
// popup's banner waits for it). The status bar it turns is the shell's; its
// no-connection alert goes through the shell's popup queue. On systems of
// major version 4 and lower (--system-version) the controller hands its
// session to the older native screens of the device kind (--idiom), whose
// state object talks to the legacy community service (--legacy-community);
// the screens its signal links open read the user folder's "contacts.json"
// (with --contacts-access only), its album's pictures and the stand-in camera.

#include <memory>
#include <string>

#include "app/CommunityBridge.h"
#include "app/ShellServices.h"
#include "game/contracts/TrophyNotice.h"

namespace app {
struct HostOptions;
}
namespace platform {
class PicturePicker;
class WebServices;
}  // namespace platform
namespace ovlive {
class LiveState;
}
namespace ovlive2 {
class CommunityBanner;
class CommunityScreen;
class CommunitySubScreens;
class OViveViewController;
}  // namespace ovlive2

namespace larkhollow {

class ShellCommunity final : public app::CommunityScreens,
                             public app::CommunityViews,
                             public game::ITrophyNotice {
public:
    // `popups` may be null (the alert is then only logged).
    ShellCommunity(platform::WebServices& web, const app::HostOptions& options, app::PopupQueue* popups);
    ~ShellCommunity() override;

    ovlive2::OViveViewController& Controller() { return *m_controller; }
    ovlive2::CommunityBanner& TrophyBanner() { return *m_trophy; }
    ovlive2::CommunityBanner& WelcomeBanner() { return *m_welcome; }
    // The older screens; null on systems of major version 5 and later.
    ovlive2::CommunityScreen* LegacyScreen() { return m_legacy.get(); }
    // The screens its signal links open; null with the legacy screen.
    ovlive2::CommunitySubScreens* LegacySubScreens() { return m_subScreens.get(); }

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
    // ITrophyNotice
    bool IsDone() const override;
    void ClearDone() override;

private:
    // Made before the controller that hands sessions to them, gone after it.
    std::unique_ptr<ovlive::LiveState> m_state;
    std::unique_ptr<ovlive2::CommunityScreen> m_legacy;
    std::unique_ptr<platform::PicturePicker> m_pictures;
    std::unique_ptr<ovlive2::CommunitySubScreens> m_subScreens;  // gone before the frame and the picker
    std::unique_ptr<ovlive2::OViveViewController> m_controller;
    std::unique_ptr<ovlive2::CommunityBanner> m_trophy;
    std::unique_ptr<ovlive2::CommunityBanner> m_welcome;
};

}  // namespace larkhollow
