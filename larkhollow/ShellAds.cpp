#include "larkhollow/ShellAds.h"

#include <cstdio>
#include <utility>

#include "app/AppController.h"
#include "game/ads/layer/AdQuery.h"
#include "game/ads/layer/AdViewController.h"
#include "game/ads/layer/OrvelleInterstitial.h"
#include "master_libs/Kesto/System.h"
#include "platform/ads/SimAdNetworks.h"
#include "platform/device/DeviceInfo.h"
#include "platform/web/WebServices.h"

namespace app {

namespace {

void LogAds(const std::string& line) {
    std::fprintf(stderr, "larkhollow: ads: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

ProgramAds::ProgramAds(platform::WebServices& web, const std::string& serverUrl, const std::string& caFile,
                       LinkTarget& links, const ShellServices& shell)
    : m_web(web), m_serverUrl(serverUrl), m_caFile(caFile), m_links(links), m_shell(shell) {}

ProgramAds::~ProgramAds() {
    if (m_pump != 0) m_web.Timers().Invalidate(m_pump);
    m_controller.reset();
    m_interstitial.reset();
    m_networks.reset();
}

void ProgramAds::Start() {
    if (m_controller != nullptr) return;
    // The shell's install id: the same file its device queries read (the
    // user folder is known once the game runs).
    std::string installId;
    platform::LoadOrCreateInstallId(kesto::System::GetUserFolder(nullptr) + "installid", installId);
    platform::LinuxDeviceInfo device;
    const game::ads::AdDeviceValues values = game::ads::MakeAdDeviceValues(installId, device);

    platform::SimAdSettings ads;
    ads.transport.serverUrl = m_serverUrl;
    ads.transport.caFile = m_caFile;
    ads.device = values.macUpper;
    m_networks = std::make_unique<platform::SimAdNetworks>(std::move(ads), m_web.Timers());

    platform::WebServices& web = m_web;
    game::ads::OrvelleSettings page;
    page.redirectBase = web.Online().redirectServer;
    page.key = web.Online().adServerKey;
    page.device = values;
    page.screen = web.Screen();
    page.makeView = [&web](platform::WebViewDelegate* delegate) { return web.MakeWebView(delegate); };
    page.openOutside = [&web](const std::string& url) { return web.Opener().Open(url); };
    page.gotoLink = [this](const std::string& command) { m_links.OnLink(command); };
    page.log = &LogAds;
    m_interstitial = std::make_unique<game::ads::OrvelleInterstitial>(web.Views(), std::move(page));

    game::ads::AdControllerSettings settings;
    settings.redirectBase = web.Online().redirectServer;
    settings.key = web.Online().adServerKey;
    settings.device = values;
    settings.log = &LogAds;
    m_controller =
        std::make_unique<game::ads::AdViewController>(web.Loader(), *m_networks, *m_interstitial, settings);
    // The networks' answers are handed over once a refresh, with the web services' timers.
    m_pump = web.Timers().Schedule(platform::MainLoopTimers::kShortestInterval, true,
                                   [this] { m_networks->Pump(); });
    const std::string version = m_shell.gameConfig != nullptr ? m_shell.gameConfig->GetGameVersion() : "";
    m_controller->InitPartners(GetIGPLangIdx(m_shell), version, GetIGPCode(ShellState()));
}

bool ProgramAds::HandleLink(const std::string& command) {
    if (command != "interstitial" && command != "tapjoy") return false;
    Start();
    if (command == "tapjoy") {
        // The offer wall of the first free-cash network the server names.
        if (!m_controller->ShowFreeCash(GetIGPLangIdx(m_shell), GetIGPCode(ShellState()), 3))
            LogAds("no free cash asked for now");
    } else if (!m_controller->ShowInterstitial(GetIGPLangIdx(m_shell), GetIGPCode(ShellState()))) {
        LogAds("no interstitial asked for now");
    }
    return true;
}

int ProgramAds::IsShowingFreeCash() {
    return m_controller != nullptr && m_controller->IsInShowFreeCash() ? 1 : 0;
}

bool ProgramAds::HasOverlay() {
    return m_networks != nullptr && m_networks->IsShowing();
}

void ProgramAds::DrawOverlay(platform::Size screen, platform::OverlayPainter& painter) {
    if (m_networks != nullptr) m_networks->Draw(screen, painter);
}

bool ProgramAds::CloseFullScreenAd() {
    return m_networks != nullptr && m_networks->Close();
}

}  // namespace app
