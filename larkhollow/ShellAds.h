#pragma once
// The ad controller in the program: the simulated ad networks of --server,
// the maker's interstitial on the web services' views (its "goto:" links
// through the shell's links) and the controller over the online settings'
// redirect server, made once the web services exist. As the shell's ad
// server it answers the frame driver's pause (the controller's free-cash
// flag), draws the full-screen ad's card and closes it for the input
// script's "ad close". The link commands "interstitial" and "tapjoy" reach
// it through HandleLink, which the program's links consult first; the parts
// are made, over the shell's install id in the user folder, at the first
// use. The ad-server glue's entry points are the game's ad services and the
// session's banner; the manager they make (once the own town shows) starts
// the partners, shows the banner through AppController::ShowBanner on a
// root view over the game, polls the offer walls and credits every reward
// through the session's purse, saved at once (an offer wall's items with
// their ids, so an item handed out again is cleared, not paid twice).

#include <memory>
#include <string>

#include "app/ShellServices.h"
#include "game/ads/controller/AdServerMgr.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/ViewTree.h"

class Game;

namespace platform {
class SimAdNetworks;
class WebServices;
}  // namespace platform

namespace game {
class ITrackingServices;
}
namespace game::ads {
class AdViewController;
class FreeCashQuery;
class OfferWallClient;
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

    // The glue's entry points (the game's ad services and banner) and the
    // game the manager credits and asks.
    game::ads::AdServerEntryPoints& Glue() { return m_glue; }
    void SetGame(Game* game, game::ITrackingServices* tracking);

private:
    class Banner;
    void Start(bool initPartners = true);
    std::unique_ptr<game::ads::AdServerMgr> MakeManager();
    bool Credit(int coins, int rubies, int experience);
    // The balance claim saved with the player (the user folder's "adclaim.json").
    void AddClaimHooks(game::ads::AdServerHost& host);
    // The offer walls' paid item ids saved with the player (the user folder's "offerids.json").
    void AddOfferHooks(game::ads::AdServerHost& host);

    platform::WebServices& m_web;
    std::string m_serverUrl;
    std::string m_caFile;
    LinkTarget& m_links;
    const ShellServices& m_shell;
    std::unique_ptr<platform::SimAdNetworks> m_networks;
    std::unique_ptr<game::ads::OrvelleInterstitial> m_interstitial;
    std::unique_ptr<game::ads::AdViewController> m_controller;
    platform::TimerId m_pump = 0;
    std::unique_ptr<game::ads::FreeCashQuery> m_cashButton;
    std::unique_ptr<game::ads::OfferWallClient> m_tapjoy, m_flurry;
    std::unique_ptr<Banner> m_banner;
    platform::ViewId m_root = 0;
    Game* m_game = nullptr;
    game::ITrackingServices* m_tracking = nullptr;
    game::ads::AdServerEntryPoints m_glue{[this] { return MakeManager(); }};
};

}  // namespace app
