#pragma once
// The ad controller in the program: the simulated ad networks of --server,
// the maker's interstitial on the web services' views (its "goto:" links
// through the shell's links) and the controller over the online settings'
// redirect server, made once the web services exist. As the shell's ad
// server it answers the frame driver's pause (the controller's free-cash
// flag), draws the full-screen ad's card and closes it for the input
// script's "ad close". Until the ad-server glue exists the link commands
// "interstitial" and "tapjoy" reach it through HandleLink, which the
// program's links consult first; the parts are made, over the shell's
// install id in the user folder, and the partners started at the first.

#include <memory>
#include <string>

#include "app/ShellServices.h"
#include "platform/web/MainLoopTimers.h"

namespace platform {
class SimAdNetworks;
class WebServices;
}  // namespace platform

namespace game::ads {
class AdViewController;
class OrvelleInterstitial;
}  // namespace game::ads

namespace app {

class ProgramAds : public AdServer {
public:
    // `links` runs the maker's pages' "goto:" links; `caFile` the trust of --ca-file.
    ProgramAds(platform::WebServices& web, const std::string& serverUrl, const std::string& caFile,
               LinkTarget& links, const ShellServices& shell);
    ~ProgramAds() override;

    int IsShowingFreeCash() override;
    bool HasOverlay() override;
    void DrawOverlay(platform::Size screen, platform::OverlayPainter& painter) override;
    bool CloseFullScreenAd() override;

    // The ad link commands; false for any other command.
    bool HandleLink(const std::string& command);

private:
    void Start();

    platform::WebServices& m_web;
    std::string m_serverUrl;
    std::string m_caFile;
    LinkTarget& m_links;
    const ShellServices& m_shell;
    std::unique_ptr<platform::SimAdNetworks> m_networks;
    std::unique_ptr<game::ads::OrvelleInterstitial> m_interstitial;
    std::unique_ptr<game::ads::AdViewController> m_controller;
    platform::TimerId m_pump = 0;
};

}  // namespace app
