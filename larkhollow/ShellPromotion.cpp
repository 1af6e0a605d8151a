#include "larkhollow/ShellPromotion.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/AppController.h"
#include "game/ads/promotion/CrossPromotionTracker.h"
#include "game/ads/promotion/FreemiumIGP.h"
#include "game/ads/welcome/WelcomeScreen.h"
#include "game/player/GameConfig.h"
#include "master_libs/Kesto/System.h"
#include "platform/device/DeviceInfo.h"
#include "platform/web/WebServices.h"

namespace app {

namespace {

// The device values of the shell's install id in the user folder (known once the game runs).
game::ads::AdDeviceValues InstalledDevice() {
    std::string installId;
    platform::LoadOrCreateInstallId(kesto::System::GetUserFolder(nullptr) + "installid", installId);
    platform::LinuxDeviceInfo device;
    return game::ads::MakeAdDeviceValues(installId, device);
}

bool IsTablet() {
    AppController* controller = AppController::SharedInstance();
    return controller != nullptr && GetIGPCode(controller->GetShellState()) == "BRMI";
}

void LogLine(const std::string& line) {
    std::fprintf(stderr, "larkhollow: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string ProgramGameConfig::GetGameVersion() {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetGameVersion() : std::string();
}

std::string ProgramGameConfig::GetShortGameVersion() {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetShortGameVersion() : std::string();
}

std::string ProgramGameConfig::GetGameId() {
    const CGameConfig* config = CGameConfig::GetInstance();
    return config != nullptr ? config->GetGameIdText() : std::string();
}

ProgramCrossPromotion::ProgramCrossPromotion(platform::OnlineSettings online, std::string caFile,
                                             ovwebtools::RequestsInFlight* inFlight)
    : m_online(std::move(online)), m_caFile(std::move(caFile)), m_inFlight(inFlight) {}

ProgramCrossPromotion::~ProgramCrossPromotion() {
    Shutdown();
}

game::ads::CrossPromotionTracker& ProgramCrossPromotion::Tracker() {
    if (m_tracker != nullptr) return *m_tracker;
    // The shell's install id: the same file its device queries read.
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    std::string installId;
    platform::LoadOrCreateInstallId(folder + "installid", installId);
    platform::LinuxDeviceInfo device;
    game::ads::CrossPromotionTracker::Settings settings;
    settings.redirectBase = m_online.redirectServer;
    settings.key = m_online.adServerKey;
    settings.documentsFolder = folder;
    settings.device = game::ads::MakeAdDeviceValues(installId, device);
    settings.caFile = m_caFile;
    settings.inFlight = m_inFlight;
    m_tracker = std::make_unique<game::ads::CrossPromotionTracker>(std::move(settings));
    return *m_tracker;
}

void ProgramCrossPromotion::SendLaunch(int languageIndex, const std::string& gameVersion,
                                       const std::string& gameCode, int resume) {
    if (!Tracker().TrackLoading(languageIndex, gameVersion, gameCode, resume != 0)) {
        std::fprintf(stderr, "larkhollow: the cross-promotion loading event was not sent\n");
        std::fflush(stderr);
    }
}

void ProgramCrossPromotion::SendAction(int languageIndex, const std::string& gameVersion,
                                       const std::string& gameCode, int actionId) {
    if (!Tracker().TrackAction(languageIndex, gameVersion, gameCode, actionId != 0)) {
        std::fprintf(stderr, "larkhollow: the cross-promotion action event was not sent\n");
        std::fflush(stderr);
    }
}

void ProgramCrossPromotion::RequestStop() {
    if (m_tracker != nullptr) m_tracker->RequestStop();
}

void ProgramCrossPromotion::Shutdown() {
    if (m_tracker != nullptr) m_tracker->Shutdown();
}

ProgramWelcomeScreen::ProgramWelcomeScreen(platform::WebServices& web, std::string cacheFolder,
                                           LinkTarget& links, const ShellServices& shell)
    : m_web(web), m_cacheFolder(std::move(cacheFolder)), m_links(links), m_shell(shell) {}

ProgramWelcomeScreen::~ProgramWelcomeScreen() = default;

game::ads::WelcomeScreen& ProgramWelcomeScreen::Screen() {
    if (m_screen != nullptr) return *m_screen;
    platform::WebServices& web = m_web;
    game::ads::WelcomeScreenSettings settings;
    settings.redirectBase = web.Online().redirectServer;
    settings.key = web.Online().adServerKey;
    settings.device = InstalledDevice();
    settings.tablet = IsTablet();
    settings.cacheFolder = m_cacheFolder;
    settings.screen = web.Screen();
    settings.makeView = [&web](platform::WebViewDelegate* delegate) { return web.MakeWebView(delegate); };
    settings.openOutside = [&web](const std::string& url) { return web.Opener().Open(url); };
    settings.gotoLink = [this](const std::string& command) { m_links.OnLink(command); };
    settings.now = [] { return static_cast<double>(kesto::SystemImpl::CurrentTimeMillis()) / 1000.0; };
    settings.log = &LogLine;
    m_screen = std::make_unique<game::ads::WelcomeScreen>(web.Loader(), web.Timers(), web.Views(), settings);
    return *m_screen;
}

game::ads::WelcomeScreen& ProgramWelcomeScreen::Current() {
    // The manager's calls are in the game's current language.
    Screen().SetLangIndex(GetIGPLangIdx(m_shell));
    return *m_screen;
}

bool ProgramWelcomeScreen::IsInWelcomeScreen() {
    return m_screen != nullptr && m_screen->IsInWelcomeScreen();
}

void ProgramWelcomeScreen::SetView(const std::string& gameVersion) {
    Screen().SetGameVersion(gameVersion);
}

void ProgramWelcomeScreen::ShowOnView(int languageIndex, const std::string& gameVersion) {
    Screen().ShowOnView(languageIndex, gameVersion, "");
}

void ProgramWelcomeScreen::DeleteWSForId(const std::string& id) {
    Screen().DeleteWSForId(id);
}

void ProgramWelcomeScreen::DownloadWSWithIdArrayString(const std::string& ids) {
    Current().DownloadWSWithIdArrayString(ids);
}

bool ProgramWelcomeScreen::IsWSReadyForId(const std::string& id) {
    return Current().IsWSReadyForId(id);
}

void ProgramWelcomeScreen::QuitWelcomeScreen() {
    if (m_screen != nullptr) m_screen->QuitWelcomeScreen();
}

void ProgramWelcomeScreen::ShowLocalWSWithID(const std::string& id) {
    Current().ShowLocalWSWithID(id);
}

bool ProgramWelcomeScreen::ShouldStartLoadWithRequest(const std::string& link) {
    return m_screen != nullptr && m_screen->ShouldStartLoadWithRequest(link);
}

ProgramCrossPromotionScreen::ProgramCrossPromotionScreen(platform::WebServices& web)
    : m_web(web), m_redirects(web.InFlight()) {
    // The back button is a native view over the game: its touches come here.
    m_web.SetOverGameTouch([this](platform::Point point, bool ended) {
        return m_page != nullptr && m_page->Touch(point, ended);
    });
}

ProgramCrossPromotionScreen::~ProgramCrossPromotionScreen() {
    m_web.SetOverGameTouch(nullptr);
}

game::ads::FreemiumIGP& ProgramCrossPromotionScreen::Page() {
    if (m_page != nullptr) return *m_page;
    platform::WebServices& web = m_web;
    game::ads::FreemiumSettings settings;
    settings.redirectBase = web.Online().redirectServer;
    settings.key = web.Online().adServerKey;
    settings.device = InstalledDevice();
    settings.tablet = IsTablet();
    settings.screen = web.Screen();
    if (settings.tablet) {
        settings.headerLandscape = {790.0f, 520.0f};
        settings.headerPortrait = {516.0f, 780.0f};
    }
    settings.makeView = [&web](platform::WebViewDelegate* delegate) { return web.MakeWebView(delegate); };
    settings.openOutside = [&web](const std::string& url) { return web.Opener().Open(url); };
    settings.openRedirect = [this](const std::string& address, std::function<void(bool ok)> done) {
        m_redirects.OpenRedirect(address, std::move(done));
    };
    settings.log = &LogLine;
    m_page = std::make_unique<game::ads::FreemiumIGP>(web.Timers(), web.Views(), settings);
    m_page->SetSupportedOrientations(m_orientations);
    return *m_page;
}

void ProgramCrossPromotionScreen::SetSupportedOrientations(int orientations) {
    m_orientations = orientations;
    if (m_page != nullptr) m_page->SetSupportedOrientations(orientations);
}

bool ProgramCrossPromotionScreen::IsInFreemiumIGP() {
    return m_page != nullptr && m_page->IsInFreemiumIGP();
}

void ProgramCrossPromotionScreen::ShowOnView(int languageIndex, const std::string& gameVersion,
                                             const std::string& gameCode) {
    game::ads::FreemiumIGP& page = Page();
    if (!page.ShowOnView(languageIndex, gameVersion, gameCode)) return;
    // The frame (the dimmed backdrop, header and back button) under the page's
    // card, laid out as landscape turned from the portrait screen; it goes
    // with its container when the page closes.
    const platform::Size screen = m_web.Screen();
    const platform::Size portrait{std::min(screen.width, screen.height),
                                  std::max(screen.width, screen.height)};
    m_web.ShowOverGame({page.Container(), 3, portrait, true});
}

}  // namespace app
