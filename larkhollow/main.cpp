// The game executable: seeds the C random generator, gives the engine the
// OpenGL ES 2.0 driver's factory, starts the audio engine over the sound
// output the flags choose and runs the device shell with the subsystems
// around it that exist, driving the game object.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AllocHooks.h"
#include "app/AppController.h"
#include "app/CommunityBridge.h"
#include "app/DeviceQueries.h"
#include "app/FrameDriver.h"
#include "app/Keyboard.h"
#include "app/MainThread.h"
#include "app/ShellCalls.h"
#include "app/ShellLinks.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "game/application/Game.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/OverlayPainting.h"
#include "game/onlinecore/FileDownloads.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "larkhollow/GameSoundEngine.h"
#include "larkhollow/GameTracking.h"
#include "larkhollow/OnlineLayer.h"
#include "larkhollow/ProgramAudio.h"
#include "larkhollow/ProgramPurchases.h"
#include "larkhollow/ProgramStops.h"
#include "larkhollow/ServerProbe.h"
#include "larkhollow/ShellAds.h"
#include "larkhollow/ShellAgeGate.h"
#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellCamera.h"
#include "larkhollow/ShellCommunity.h"
#include "larkhollow/ShellCommunityAccounts.h"
#include "larkhollow/ShellKeyboard.h"
#include "larkhollow/ShellLinks.h"
#include "larkhollow/ShellNotifications.h"
#include "larkhollow/ShellPopups.h"
#include "larkhollow/ShellPromotion.h"
#include "larkhollow/ShellSound.h"
#include "larkhollow/ShellTexts.h"
#include "larkhollow/ShellTracking.h"
#include "larkhollow/TrackingIdentity.h"
#include "larkhollow/TrackingOnline.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/adapters/facebook/FacebookSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/gamecenter/GameCenterSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/kakao/KakaoSNSWrapper.h"
#include "lib/ovsociallib/src/adapters/phonebook/PhonebookiOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/renren/RenreniOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/sinaweibo/SinaWeiboiOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/twitter/TwitteriOSOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OnlineClient.h"
#include "lib/zephra/source/OrvelleID.h"
#include "lib/zephra/source/Zephra.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Memory.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/PhysicalMemory.h"
#include "platform/host/CommandLine.h"
#include "platform/host/ShellHost.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/social/FacebookPackage.h"
#include "platform/social/GameKit.h"
#include "platform/social/MessageComposer.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/WebServices.h"
#include "renderer/Driver.h"
#include "renderer/GLES20DriverFactory.h"
#include "webtools/DeviceValues.h"
#include "webtools/Log.h"
#include "webtools/Memory.h"
#include "webtools/OvWebTools.h"
#include "webtools/ProcessCrypto.h"
#include "webtools/VonderFileDownload.h"

namespace {

// What the game asks of the device shell: the keyboard, the trophy store, the
// welcome screen and the notification that opened the game.
void AddShellHooks(Game::Services& services, std::unique_ptr<app::CDeviceKeyboard>& keyboard) {
    services.createKeyboard = [&keyboard] {
        if (app::CDeviceKeyboard::GetInstance() != nullptr) return;
        int width = 0, height = 0;
        if (kesto::video::Driver* driver = kesto::System::GetDriver()) {
            const kesto::core::Recti& viewport = driver->GetViewport();
            width = viewport.max.x - viewport.min.x;
            height = viewport.max.y - viewport.min.y;
        }
        // 1: a tablet-class screen, as the game classes it.
        const bool tablet = height > 0 && static_cast<float>(width) / static_cast<float>(height) < 1.4f;
        keyboard = std::make_unique<app::CDeviceKeyboard>(width, height, tablet ? 1 : 2);
    };
    services.hideKeyboardForPause = [] {
        app::CDeviceKeyboard* shown = app::CDeviceKeyboard::GetInstance();
        if (shown == nullptr || !shown->IsActive()) return;
        shown->Hide();
        shown->SetReopenRequest(true);
    };
    services.setTrophyText = [](const std::string& text) {
        if (app::CommunityBridge* bridge = app::CommunityBridge::Instance())
            bridge->InitTrophyList(text.c_str());
    };
    services.reportTrophy = [](int trophy) {
        if (app::CommunityBridge* bridge = app::CommunityBridge::Instance()) bridge->ReportTrophy(trophy);
    };
    // The options window's community row: the web app over the paused game, and its logout.
    services.startCommunity = [] { app::StartOVLive(0, 0.0f, 0.0f); };
    services.logoutCommunity = [] { app::LogoutOVLive(); };
    services.initWelcomeScreen = [] { app::InitWelcomeScreen(); };
    services.showCrossPromotion = [] { app::ShowCrossPromotion(); };
    services.isInWelcomeScreen = [] {
        const app::AppController* controller = app::AppController::SharedInstance();
        return controller != nullptr && controller->IsInWelcomeScreen();
    };
    services.isOverlayUp = [] {
        const app::AppController* controller = app::AppController::SharedInstance();
        return controller != nullptr && controller->GetFrameDriver().GetState().communityOverlayActive;
    };
    app::AddNotificationHooks(services);
    services.checkCrossPromo = [](const std::string& code, std::function<void()> yes,
                                  std::function<void()> no, std::function<void()> failed) {
        app::StartCrossPromoCheck(code.c_str(), std::move(yes), std::move(no), std::move(failed));
    };
    // The promoted game's store page: its code URL-encoded into the promotion link by the shell.
    services.openGamePromoLink = [](const std::string& code) { app::OpenGamePromoLink(code.c_str()); };
    services.deviceIds = [](std::string& mac, std::string& advertising, std::string& vendor) {
        app::GetMacAddress(mac);
        app::GetAdvertisingIdentifier(advertising);
        app::GetVendorIdentifier(vendor);
    };
}

// --list-seams: once the first town is shown (or at the end of a run that
// shows none), every contract of the session is printed as "NAME real" or
// "NAME null" and the program ends. Takes the
// flag out of the arguments (the shell does not know it); true when it was there.
bool TakeListSeams(std::vector<char*>& args) {
    bool found = false;
    for (auto it = args.begin(); it != args.end();) {
        if (std::string(*it) == "--list-seams") {
            it = args.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found;
}

// The shell's screens are its own community bridge, which the host puts into
// its copy of the services it runs with, not into the ones handed to it.
const void* RunningScreens(const app::ShellServices& shell) {
    if (shell.screens != nullptr) return shell.screens;
    app::AppController* running = app::AppController::SharedInstance();
    return running != nullptr ? running->Services().screens : nullptr;
}

void PrintSeams(const std::vector<Game::Seam>& seams, const app::ShellServices& shell) {
    for (const Game::Seam& seam : seams)
        std::printf("%s %s\n", seam.name.c_str(), seam.real ? "real" : "null");
    const std::pair<const char*, const void*> neighbours[] = {
        {"shell.texts", shell.texts},
        {"shell.popups", shell.popups},
        {"shell.gameConfig", shell.gameConfig},
        {"shell.audio", shell.audio},
        {"shell.sound", shell.sound},
        {"shell.tracking", shell.tracking},
        {"shell.progress", shell.progress},
        {"shell.facebookGraph", shell.facebookGraph},
        {"shell.facebookResponses", shell.facebookResponses},
        {"shell.facebook", shell.facebook},
        {"shell.sinaWeibo", shell.sinaWeibo},
        {"shell.online", shell.online},
        {"shell.welcomeScreen", shell.welcomeScreen},
        {"shell.adServer", shell.adServer},
        {"shell.crossPromotion", shell.crossPromotion},
        {"shell.crossPromotionTracking", shell.crossPromotionTracking},
        {"shell.pushStore", shell.pushStore},
        {"shell.limitationScreens", shell.limitationScreens},
        {"shell.community", shell.community},
        {"shell.communityViews", shell.communityViews},
        {"shell.communityAccounts", shell.communityAccounts},
        {"shell.screens", RunningScreens(shell)},
        {"shell.textInput", shell.textInput},
        {"shell.links", shell.links},
        {"shell.petPhotos", shell.petPhotos},
        {"shell.web", shell.web},
        {"shell.overlayPainter", shell.overlayPainter},
    };
    for (const auto& [name, given] : neighbours)
        std::printf("%s %s\n", name, given != nullptr ? "real" : "null");
    std::fflush(stdout);
}

// The game of a --list-seams run: the list is printed once, when the first
// town of any kind (the intro story's too) is current after a frame, and the
// run ends there; a run that shows no town prints it at its end (--frames).
class SeamListingGame final : public Game {
public:
    explicit SeamListingGame(const app::ShellServices& shell) : m_shell(shell) {}

    void Frame() override {
        Game::Frame();
        if (m_listed || dynamic_cast<game::GS_Shire*>(GetCurrentState()) == nullptr) return;
        List();
        RequestExit();
    }
    void OnTerminate() override {
        if (!m_listed) List();
        Game::OnTerminate();
    }

private:
    void List() {
        m_listed = true;
        PrintSeams(ListSeams(), m_shell);
    }

    const app::ShellServices& m_shell;
    bool m_listed = false;
};

// A shipped file as text, "" when the shell cannot read it.
std::string ReadShippedText(const char* name) {
    std::size_t size = 0;
    std::uint8_t* bytes = app::ReadFileToBuffer(name, &size);
    if (bytes == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(bytes), size);
    kesto::Free(bytes);
    return text;
}

// The simulated Facebook client package the Facebook adapter uses: the
// simulated network of the --server larkserver (trusted through --ca-file),
// the session kept in the user folder's key store, signing in as the account
// --social-account names (else one named after a digest of the install id),
// granting what is asked and sending every dialog at once.
// Who signs in to the simulated networks: --social-account, else one made
// from the install identity.
std::string SocialAccount(const app::HostOptions& options) {
    if (!options.socialAccount.empty()) return options.socialAccount;
    std::string install, digest;
    app::GetVendorIdentifier(install);
    return app::Md5Hex(install, digest) ? "player-" + digest.substr(0, 10) : "player";
}

std::shared_ptr<platform::FacebookPackage> MakeFacebookPackage(const app::HostOptions& options,
                                                               ovwebtools::RequestsInFlight* inFlight) {
    platform::FacebookPackageSettings settings;
    settings.serverUrl = options.serverUrl;
    settings.inFlight = inFlight;
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    if (!folder.empty()) settings.keyStorePath = folder + "secure-items";
    settings.presenter = platform::AutoPresenter(SocialAccount(options));
    return std::make_shared<platform::FacebookPackage>(settings);
}

// The device's game kit over --server, and what its platform class reads: the
// user folder's key store, and the game's view, which shows each of the kit's
// views as it is presented.
void SetProgramGameKit(const app::HostOptions& options, ovwebtools::RequestsInFlight* inFlight) {
    platform::GameKitSettings kit;
    kit.server.serverUrl = options.serverUrl;
    kit.server.inFlight = inFlight;
    kit.presenter = platform::GameKitAutoPresenter(SocialAccount(options));
    sociallib::GameCenterOVSocialLib::Settings settings;
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    if (!folder.empty()) settings.keyStorePath = folder + "secure-items";
    settings.gameViewController = std::make_shared<sociallib::GameCenterOVSocialLib::GameViewController>();
    settings.gameViewController->present = [](platform::GameKitViewController& view) { view.Appear(); };
    settings.gameViewController->dismiss = [](platform::GameKitViewController&) {};
    sociallib::SetGameKit(std::make_shared<platform::GameKit>(kit), std::move(settings));
}

// The phone books read "contacts.json" of the user folder, and their
// composers' sheet, presented on the game's view, sends every message at
// once into the user folder's "outbox.json".
void SetProgramPhonebooks() {
    platform::MessageComposer::Settings composer;
    composer.presenter = [](const platform::ComposedMessage&) { return platform::ComposeResult::kSent; };
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    if (!folder.empty()) composer.outboxPath = folder + "outbox.json";
    sociallib::PhonebookSettings phonebooks;
    phonebooks.composer = std::make_shared<platform::MessageComposer>(composer);
    sociallib::SetPhonebookSettings(std::move(phonebooks));
}

// Sina Weibo, Renren and Kakao over --server: their logins sign in as
// --social-account, Renren's share dialog shares at once; the Sina Weibo
// login and the Kakao tokens are kept in the user folder's key store.
void SetProgramWeiboRenrenKakao(const app::HostOptions& options) {
    const std::string account = SocialAccount(options);
    sociallib::SinaWeiboSettings weibo;
    weibo.serverUrl = options.serverUrl;
    const std::string folder = kesto::System::GetUserFolder(nullptr);
    if (!folder.empty()) weibo.keyStorePath = folder + "secure-items";
    weibo.presenter = [account] {
        platform::SinaWeiboLoginDecision decision;
        decision.kind = platform::SinaWeiboLoginDecision::kSignIn;
        decision.account = account;
        return decision;
    };
    sociallib::SetSinaWeiboSettings(std::move(weibo));
    sociallib::RenrenSettings renren;
    renren.serverUrl = options.serverUrl;
    renren.presenter.login = [account](const std::string&) {
        platform::RenrenLoginDecision decision;
        decision.kind = platform::RenrenLoginDecision::kSignIn;
        decision.account = account;
        return decision;
    };
    renren.presenter.share = [](const platform::RenrenParams&) { return true; };
    sociallib::SetRenrenSettings(std::move(renren));
    // Nothing in the game initialises Kakao (network 15).
    sociallib::KakaoSettings kakao;
    kakao.serverUrl = options.serverUrl;
    if (!folder.empty()) kakao.keyStorePath = folder + "secure-items";
    kakao.presenter = [account] {
        return platform::KakaoLoginDecision{platform::KakaoLoginDecision::kSignIn, account, {}};
    };
    sociallib::SetKakaoSettings(std::move(kakao));
}

// The tracking client starts with the user folder and the device's identity;
// its time files, markers and event files live in the user folder from now
// on, and its start wrote the launch event (and the device event when the
// description changed).
// With an online client, the tracking client takes its server's address
// from it; a server on this machine is reachable whatever the device says.
void StartTracking(ovot::OnlineServices* online, bool loopbackServer,
                   ovwebtools::RequestsInFlight* inFlight) {
    if (ovot::TrackingManager::GetExisting() != nullptr) return;
    ovot::TrackingHost host = ovot::MakeProgramTrackingHost(kesto::System::GetUserFolder(nullptr));
    host.online = online;
    host.inFlight = inFlight;
    if (loopbackServer) {
        host.connectivity = [](bool& fresh) {
            fresh = true;
            return true;
        };
    }
    ovot::SetTrackingHost(std::move(host));
    const ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    std::printf("larkhollow: tracking session %u, launch type %d, crash detection %d\n",
                tracking->GetSessionNumber(), tracking->GetLaunchType(), tracking->GetCrashDetection());
    std::fflush(stdout);
}

// The online-services client of --server (trusted through --ca-file): the
// device login kept in the user folder's stores, the configurations cached
// there. The online layer's session manager starts it.
zephra::Zephra* MakeOnlineClient(const app::HostOptions& options, ovwebtools::RequestsInFlight* inFlight) {
    // The device login's identity is made once and kept there: without the
    // stores every start made a new one.
    zephra::SetDeviceStoreFolder(kesto::System::GetUserFolder(nullptr));
    zephra::ClientSettings settings;
    settings.serverAddress = options.serverUrl;
    settings.identity = std::make_shared<zephra::StoredDeviceIdentity>();
    settings.documentsFolder = kesto::System::GetUserFolder(nullptr);
    settings.inFlight = inFlight;
    zephra::Zephra::SetInstanceSettings(std::move(settings));
    return zephra::Zephra::GetInstance();
}

// The web services over the online settings of the shipped data folder
// (read once, here), the user's caches and documents and the shipped data
// as the folders a web view may show files from, the session's clock
// (virtual headless, the wall clock otherwise) and the device's opener; a
// headless run's opener only records, on standard error without the query.
// `cacheFolder`: the user's caches folder.
std::unique_ptr<platform::WebServices> MakeWebServices(const app::HostOptions& options,
                                                       ovwebtools::RequestsInFlight* inFlight,
                                                       std::string& cacheFolder) {
    app::HostOptions resolved = options;
    app::FillDefaultFolders(resolved, app::ExecutablePath());
    app::MakePathsAbsolute(resolved);
    platform::WebServicesSettings settings;
    std::vector<std::string> log;
    settings.online =
        platform::LoadOnlineSettings(resolved.dataDir + "/config/online.json", options.serverUrl, log);
    for (const std::string& line : log) std::fprintf(stderr, "larkhollow: %s\n", line.c_str());
    cacheFolder = resolved.userDir + "/caches";
    settings.fileFolders = {cacheFolder, resolved.userDir + "/documents", resolved.dataDir};
    settings.clock = [] { return static_cast<double>(kesto::SystemImpl::CurrentTimeMillis()) / 1000.0; };
    if (options.headless) {
        settings.device = [](const std::string& url) {
            std::fprintf(stderr, "larkhollow: opens %s\n", url.substr(0, url.find_first_of("?#")).c_str());
            return true;
        };
    } else {
        settings.device = [](const std::string& url) {
            app::OpenURL(url);
            return true;
        };
    }
    settings.screen = platform::Size{static_cast<float>(options.width), static_cast<float>(options.height)};
    settings.inFlight = inFlight;
    return std::make_unique<platform::WebServices>(std::move(settings));
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    // Before any thread starts: workers that end after the exit handlers
    // (the tracking client's outlives main) keep their TLS state freeable.
    ovwebtools::InitCryptoForProcess();
    app::InstallFrameworkHooks();
    // Before the HTTP layer allocates anything.
    ovwebtools::SetAllocHooks(&app::WebToolsAlloc, &app::WebToolsFree);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());

    // The sound card when the shell will open a window, a WAVE file for
    // --audio-out. Bad flags are the shell's to report.
    std::vector<char*> args(argv, argv + argc);
    const bool listSeams = TakeListSeams(args);
    // The server address has a default; the online client is made only for
    // one the command line names.
    const bool serverNamed = std::any_of(args.begin() + 1, args.end(),
                                         [](const char* arg) { return std::string(arg) == "--server"; });
    argc = static_cast<int>(args.size());
    argv = args.data();

    app::HostOptions options;
    std::string error;
    const bool parsed = app::ParseCommandLine(argc, argv, options, error);
    // The web tools' info lines (one a social request) are for --verbose.
    if (parsed && options.verbose) ovwebtools::SetMaxLogLevel(ovwebtools::kLogInfo);
    // The device's region, before any thread starts or anything reads it.
    if (parsed && !options.country.empty()) platform::SetDeviceRegion(options.country);
    // Headless on the virtual clock, the mix follows the session: one frame's
    // sound is mixed at each frame, so two runs of one script write the same
    // file. Otherwise it is paced by the steady clock on a thread of its own.
    const bool sessionTime = parsed && options.headless && !options.realtime;
    long long framesMixed = 0;
    app::ProgramAudio output(sessionTime ? app::ProgramAudio::Clock([&framesMixed] {
                                 return static_cast<double>(framesMixed) / 60.0;
                             })
                                         : nullptr,
                             !sessionTime);
    std::function<void()> pumpAudio = [&output, &framesMixed, &pumpAudio] {
        ++framesMixed;
        output.Pump();
        app::MainQueue().Post(pumpAudio);
    };
    bool audioPumped = false;
    // The social library asks for a route to the network: the device's, or
    // the loopback when the game plays against a server on this machine.
    const bool loopbackServer = parsed && app::IsLoopbackServerUrl(options.serverUrl);
    vonder_setNetworkProbe([loopbackServer] { return loopbackServer || app::IsNetworkReachable(); });
    // One line when the online services cannot be reached at all.
    std::optional<app::ServerProbe> serverProbe;
    if (parsed && !options.help) serverProbe.emplace(options.serverUrl);
    if (parsed && !options.help) {
        // The certificate --ca-file names is the HTTP layer's trust for every
        // connection that names none of its own.
        if (!options.caFile.empty()) ovwebtools::SetCAFile(options.caFile);
        const bool windowed = !options.headless && platform::SdlWindow::DisplayAvailable();
        if (!output.Start(windowed, options.audioOutPath, &error)) {
            std::fprintf(stderr, "larkhollow: %s\n", error.c_str());
            return 1;
        }
    }

    aurik::ShellAudio audio;
    ovot::ShellTracking tracking;
    app::ShellServices neighbours;
    // The requests the online layers sent and are waiting for: on the
    // virtual clock the host runs no next frame while one is outstanding.
    // Never destroyed: the tracking client, which outlives main, may end a
    // transfer during exit.
    static auto* const inFlight = new ovwebtools::RequestsInFlight();
    neighbours.requestsInFlight = inFlight;
    // The web services, pumped by the host once a refresh; their web views
    // drawn over the game with the game's own drawing.
    std::unique_ptr<platform::WebServices> web;
    std::string cacheFolder;
    if (parsed && !options.help) web = MakeWebServices(options, inFlight, cacheFolder);
    neighbours.web = web.get();
    // The game configuration the shell reads, and the cross-promotion
    // tracker over the online settings; the shell's redirect links (review,
    // privacy, promotion, the cross-promotion check) go to the redirect server.
    app::ProgramGameConfig gameConfig;
    neighbours.gameConfig = &gameConfig;
    std::unique_ptr<app::ProgramCrossPromotion> crossPromotion;
    if (web != nullptr) {
        app::SetRedirectHost(web->Online().redirectServer);
        crossPromotion =
            std::make_unique<app::ProgramCrossPromotion>(web->Online(), options.caFile, inFlight);
    }
    neighbours.crossPromotionTracking = crossPromotion.get();
    game::FontMgrText overlayText;
    game::GameOverlayPainter overlayPainter(overlayText, [] { return app::GameTexts().GetLanguageIndex(); });
    neighbours.overlayPainter = &overlayPainter;
    neighbours.audio = &audio;
    // The game's sound manager and the player's progress.
    game::ShellSound sound;
    neighbours.sound = &sound;
    game::ShellProgress progress;
    neighbours.progress = &progress;
    neighbours.tracking = &tracking;
    game::ShellPopups popups;
    neighbours.popups = &popups;
    // The community web app and its banners over the web services.
    std::unique_ptr<larkhollow::ShellCommunity> communityScreens;
    if (web != nullptr)
        communityScreens = std::make_unique<larkhollow::ShellCommunity>(*web, options, &popups);
    neighbours.community = communityScreens.get();
    neighbours.communityViews = communityScreens.get();
    // The age gate's keys, accessor and screens; its store opens with the game.
    larkhollow::ProgramAgeGate ageGate(options.country, options.tabletIdiom);
    neighbours.limitationScreens = &ageGate;
    neighbours.pushStore = &ageGate;
    game::ShellLinks links;
    neighbours.links = &links;
    // The ad controller over the simulated ad networks of --server: the frame
    // driver pauses the game while its full-screen free-cash screen is up.
    std::unique_ptr<app::ProgramAds> ads;
    if (web != nullptr) {
        ads = std::make_unique<app::ProgramAds>(*web, options.serverUrl, options.caFile, links, neighbours);
        links.SetAdLinks([&ads](const std::string& command) { return ads->HandleLink(command); });
    }
    neighbours.adServer = ads.get();
    // The welcome screen: the marketing actions' pages over the paused game.
    std::unique_ptr<app::ProgramWelcomeScreen> welcome;
    if (web != nullptr)
        welcome = std::make_unique<app::ProgramWelcomeScreen>(*web, cacheFolder, links, neighbours);
    neighbours.welcomeScreen = welcome.get();
    // The cross-promotion page the HUD's promotion button opens, over the paused game.
    std::unique_ptr<app::ProgramCrossPromotionScreen> promotionPage;
    if (web != nullptr) promotionPage = std::make_unique<app::ProgramCrossPromotionScreen>(*web);
    neighbours.crossPromotion = promotionPage.get();
    // The camera screen's services over the game made below.
    app::GamePetPhotos petPhotos;
    neighbours.petPhotos = &petPhotos;
    app::GameTexts texts;
    neighbours.texts = &texts;
    aurik::GameSoundEngine gameSound;
    ovot::GameTracking gameTracking;
    // Made with the game, whose machine they look through; they outlive it.
    std::unique_ptr<game::TownMapServices> townMap;
    std::unique_ptr<game::TownGuiServices> townGui;
    std::unique_ptr<app::CDeviceKeyboard> keyboard;
    game::ShellKeyboard shellKeyboard;
    // Typed text reaches the game's keyboard field.
    neighbours.textInput = &shellKeyboard;
    // The downloaded quests' files, trusting what the HTTP layer trusts.
    ovwebtools::VonderDownloadSettings downloads;
    downloads.inFlight = inFlight;
    game::CFileDownloads fileDownloads(downloads);
    // The packs' downloads too.
    OVVonderFileDownloadMgr::SetInstanceSettings(downloads);
    // The social library, made once the shell reads shipped data; the game's
    // online layer over it steps its queue in the game's update.
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    // The purchase store: made once, outlives the online layer's manager.
    std::unique_ptr<app::ProgramPurchases> purchases;
    std::unique_ptr<app::ProgramOnlineLayer> onlineLayer;
    // The device's notification scheduler: the planned list in the user folder.
    std::unique_ptr<platform::FileNotificationScheduler> notifications;
    // With --server: the online client, and the tracking client's view of
    // it; the client goes first at the end (its worker calls back into the view).
    std::unique_ptr<ovot::ZephraTrackingServices> trackingOnline;
    std::unique_ptr<zephra::ZephraOnlineClient> onlineClient;
    zephra::Zephra* client = nullptr;
    // The shell's push registration and support link: the online layer's once it exists.
    app::ShellOnline shellOnline;
    neighbours.online = &shellOnline;
    // The community account saved on this device, read when the community
    // screen closes.
    larkhollow::ShellCommunityAccounts communityAccounts;
    neighbours.communityAccounts = &communityAccounts;
    // The shell's open-graph posts go through the Facebook package made with the game.
    std::shared_ptr<platform::FacebookPackage> facebookPackage;
    app::PackageGraph facebookGraph([&facebookPackage] { return facebookPackage.get(); });
    neighbours.facebookGraph = &facebookGraph;
    // Their answers, and the links the system opens into the game, go to the
    // social library's adapters once the library is made with the game.
    const auto socialClient = [&social]() -> sociallib::ClientSNSInterface* {
        return social != nullptr ? &social->Client() : nullptr;
    };
    app::AdapterOpenGraphResponses facebookResponses(socialClient);
    neighbours.facebookResponses = &facebookResponses;
    app::AdapterUrls facebookUrls(sociallib::CLIENT_SNS_FACEBOOK, socialClient);
    neighbours.facebook = &facebookUrls;
    app::AdapterUrls sinaWeibo(sociallib::CLIENT_SNS_SINA_WEIBO, socialClient);
    neighbours.sinaWeibo = &sinaWeibo;
    const auto makeGame = [&gameSound, &gameTracking, &communityScreens, &townMap, &townGui, &keyboard,
                           &shellKeyboard, &fileDownloads, &neighbours, &social, &purchases, &onlineLayer,
                           &notifications, &options, &trackingOnline, &onlineClient, &client, &shellOnline,
                           &petPhotos, &facebookPackage, &web, &ads, &ageGate, serverNamed, loopbackServer,
                           listSeams, launched, sessionTime, &pumpAudio, &audioPumped,
                           &welcome]() -> std::unique_ptr<kesto::Application> {
        // The main loop's queue runs once the shell has launched: the mix is
        // pumped from its first frame on.
        if (sessionTime && !std::exchange(audioPumped, true)) app::MainQueue().Post(pumpAudio);
        // The HTTP layer's adapter 0 is the shell's install identity, never
        // the machine's hardware address; the user folder exists by now.
        std::string identity;
        if (app::GetMacAddress(identity)) ovwebtools::SetAdapterAddresses({identity});
        // The community screens' credentials live in the user folder's key
        // store; a saved account logs the game in to the community network
        // when the community screen closes.
        larkhollow::SetProgramCommunitySettings(
            kesto::System::GetUserFolder(nullptr),
            web != nullptr ? web->Online() : platform::DefaultOnlineSettings(options.serverUrl), options);
        if (app::CommunityBridge* bridge = app::CommunityBridge::Instance())
            bridge->SetCommunityLoginCallback(larkhollow::CommunityNetworkLogin());
        if (serverNamed && onlineClient == nullptr) {
            client = MakeOnlineClient(options, inFlight);
            trackingOnline = std::make_unique<ovot::ZephraTrackingServices>(*client);
            onlineClient = std::make_unique<zephra::ZephraOnlineClient>(*client);
        }
        std::unique_ptr<Game> game =
            listSeams ? std::make_unique<SeamListingGame>(neighbours) : std::make_unique<Game>();
        townMap = std::make_unique<game::TownMapServices>(*game);
        townGui = std::make_unique<game::TownGuiServices>(*game);
        Game::Services services;
        services.trophyNotice = communityScreens.get();
        if (social == nullptr) {
            facebookPackage = MakeFacebookPackage(options, inFlight);
            sociallib::SetFacebookPackage(facebookPackage);
            // VK's API is the simulated one of --server; its pictures trust --ca-file.
            // The login screen keeps the login in the user folder's key store,
            // and its sign-in page signs in as --social-account.
            sociallib::VKSettings vk;
            vk.serverUrl = options.serverUrl;
            const std::string folder = kesto::System::GetUserFolder(nullptr);
            if (!folder.empty()) vk.keyStorePath = folder + "secure-items";
            vk.presenter = [account = SocialAccount(options)](const std::string&) { return account; };
            sociallib::SetVKSettings(std::move(vk));
            SetProgramGameKit(options, inFlight);
            SetProgramPhonebooks();
            // Twitter's engine talks to the simulated network of --server, keeps its
            // sign-in in the key store and signs in as --social-account.
            sociallib::TwitterSettings twitter;
            twitter.server.serverUrl = options.serverUrl;
            twitter.server.inFlight = inFlight;
            if (!folder.empty()) twitter.keyStorePath = folder + "secure-items";
            twitter.presenter = [account = SocialAccount(options)] {
                return platform::TwitterSignInDecision{platform::TwitterSignInDecision::kAuthenticate,
                                                       account};
            };
            sociallib::SetTwitterSettings(std::move(twitter));
            SetProgramWeiboRenrenKakao(options);
            sociallib::ClientSNSInterface::Settings settings;
            settings.readFile = &ReadShippedText;
            settings.setters.vkAppId = &sociallib::SetVKAppId;
            settings.setters.twitterApiKey = &sociallib::twitterSetApiKey;
            settings.setters.twitterConsumerKey = &sociallib::twitterSetConsumerKey;
            settings.setters.twitterConsumerSecret = &sociallib::twitterSetConsumerSecret;
            settings.setters.sinaWeiboAppKey = &sociallib::sinaWeiboSetAppKey;
            settings.setters.sinaWeiboAppSecret = &sociallib::sinaWeiboSetAppSecret;
            settings.setters.renrenApiKey = &sociallib::renrenSetApiKey;
            settings.setters.renrenSecretKey = &sociallib::renrenSetSecretKey;
            settings.setters.renrenAppId = &sociallib::renrenSetAppId;
            settings.setters.kakaoAppId = &sociallib::kakaoSetClientId;
            settings.setters.kakaoAppSecret = &sociallib::kakaoSetClientSecret;
            settings.device.gameCenterAvailable = [] { return sociallib::isGameCenterAvailable(); };
            settings.device.canSendMail = &sociallib::emailPhonebookCanSendMail;
            settings.device.canSendText = &sociallib::numberPhonebookCanSendText;
            // The community server is the game's server (--server, trusted through --ca-file);
            // its requests hold the virtual clock as every other layer's do.
            sociallib::CommunitySettings community;
            community.serverUrl = options.serverUrl;
            community.inFlight = inFlight;
            social =
                std::make_unique<sociallib::ClientSocialLibrary>(std::move(settings), std::move(community));
        }
        services.social = social.get();
        notifications = std::make_unique<platform::FileNotificationScheduler>(
            kesto::System::GetUserFolder(platform::kPlannedNotificationsFile));
        services.notifications = notifications.get();
        services.soundEngine = &gameSound;
        services.tracking = &gameTracking;
        if (ads != nullptr) {
            ads->SetGame(game.get(), &gameTracking);
            services.ads = &ads->Glue();
            services.adBanner = &ads->Glue();
        }
        ageGate.Start(kesto::System::GetUserFolder(nullptr), &gameTracking);
        services.coppaAccessor = ageGate.Accessor();
        services.ageGate = ageGate.Accessor();
        services.showLimitationScreens = [] { app::ShowLimitationsScreens(); };
        services.onlineClient = onlineClient.get();
        services.map = townMap.get();
        services.gui = townGui.get();
        services.preferredLanguage = [] {
            char code[256] = {};
            app::GetPreferredLanguage(code, sizeof code);
            return std::string(code);
        };
        services.hasFreeStorage = [](std::uint64_t bytes) {
            // 0: the device cannot tell, which counts as enough.
            const std::uint64_t free = app::GetFreeStorage();
            return free == 0 || free > bytes;
        };
        services.physicalMemory = &platform::QueryPhysicalMemory;
        services.isNetworkReachable = [] { return app::IsNetworkReachable(); };
        // On the virtual clock the pack worker runs a turn a frame, which
        // the frame driver waits for: its downloads and installs land on the
        // same frames in every run. A driver that stops leaves it to go on.
        if (sessionTime) {
            // A stop ends the wait at once: no frame comes after the last.
            services.packWorkerSleep = [](int millis, const std::function<bool()>& stopped) {
                inFlight->AwaitFrame(std::chrono::milliseconds(std::max(millis, 100)), stopped);
            };
            services.packWorkerWake = [] { inFlight->WakeStopped(); };
            services.packWorkerEnded = [] { inFlight->LeaveFrames(); };
        }
        services.openSupportPage = [] { app::OpenSupportPage(); };
        // Outside links go through the opener's one rule (https, the store
        // schemes, plain http to this machine).
        services.openLink = [&neighbours](const std::string& link) {
            app::ShellOpener(neighbours).Open(link);
        };
        services.openStoreReview = [] { app::EnterAppStore(true); };
        services.publishOpenGraph = [](const std::string& action, const std::string& objectType,
                                       const std::string& objectUrl) {
            app::PublishOpenGraphAction(action.c_str(), objectType.c_str(), objectUrl.c_str());
        };
        services.sendCrossPromotionTracking = [](int action) { app::SendIGPTracking(action); };
        app::AddCameraHooks(services);
        petPhotos.SetGame(game.get(), &social->Client());
        services.postToMainLoop = [](std::function<void()> work) { app::MainQueue().Post(std::move(work)); };
        // The first frame shown is the launch frame, or the first render when
        // there was no launch frame; the line is printed once.
        const auto firstShown = [launched, printed = std::make_shared<bool>(false)] {
            if (std::exchange(*printed, true)) return;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - launched);
            std::printf("larkhollow: first frame %lld ms after launch\n", static_cast<long long>(ms.count()));
            // At once, also into a file or pipe: a watcher waits for this line.
            std::fflush(stdout);
        };
        // The tracking client's start writes and syncs its files: it waits
        // for the launch frame, and comes before any part of the game tracks.
        services.onLaunchFrame = [firstShown, &trackingOnline, serverNamed, loopbackServer](bool shown) {
            if (shown) firstShown();
            StartTracking(trackingOnline.get(), serverNamed && loopbackServer, inFlight);
        };
        services.onFirstFrame = firstShown;
        AddShellHooks(services, keyboard);
        services.keyboard = &shellKeyboard;
        services.fileDownloads = &fileDownloads;
        // A "dlcUrl" path names a file of the game's server.
        if (serverNamed) services.contentServer = options.serverUrl;
        onlineLayer = std::make_unique<app::ProgramOnlineLayer>(*game, *social);
        // Once the client started, the tracking client connects to its server
        // on that pass: it may have found the client still starting and would
        // otherwise wait for its next try (5 s on), longer than a short session lasts.
        app::ProgramOnlineClient online;
        online.client = client;
        online.serverUrl = options.serverUrl;
        online.welcomeScreen = welcome.get();
        online.inFlight = inFlight;
        online.gamePortal = web != nullptr ? web->Online().gamePortal : options.serverUrl;
        online.reachable = [loopbackServer] { return loopbackServer || app::IsNetworkReachable(); };
        online.started = [] {
            if (ovot::TrackingManager* manager = ovot::TrackingManager::GetExisting())
                manager->UpdateConnectivity();
        };
        if (neighbours.web != nullptr)
            online.customerCareSender = neighbours.web->Online().customerCareSender;
        onlineLayer->AddTo(services, std::move(online));
        shellOnline.Use(onlineLayer.get());
        if (purchases == nullptr) {
            purchases = std::make_unique<app::ProgramPurchases>(
                options.serverUrl, options.storeKeyFile,
                onlineClient != nullptr ? zephra::Zephra::GetInstance() : nullptr,
                [identity] { return identity; }, app::GetIGPCode(app::ShellState()), inFlight);
        }
        purchases->AddTo(onlineLayer->Online());
        game->SetServices(services);
        return game;
    };
    const int code = app::RunLarkhollow(argc, argv, makeGame, neighbours, app::RunEnd::kEndsProcess);
    // Every owner of worker threads is asked to stop before any is joined:
    // their threads end together, not one owner after another.
    larkhollow::ProgramStops stops;
    // The purchase manager's worker asks the online client: it is joined first.
    if (onlineLayer != nullptr) {
        stops.Add([&onlineLayer] { onlineLayer->Online().RequestPurchaseManagerStop(); },
                  [&onlineLayer] { onlineLayer->Online().DestroyPurchaseManager(); });
    }
    // Its thread ends before the HTTP layer does.
    if (crossPromotion != nullptr)
        stops.Add([&crossPromotion] { crossPromotion->RequestStop(); },
                  [&crossPromotion] { crossPromotion->Shutdown(); });
    if (onlineClient != nullptr) stops.Add({}, [] { zephra::Zephra::DestroyInstance(); });
    // Joined where they go, below and at the end of main.
    if (social != nullptr) stops.Add([&social] { social->RequestStop(); }, {});
    if (facebookPackage != nullptr) stops.Add([&facebookPackage] { facebookPackage->RequestStop(); }, {});
    stops.StopAll();
    sociallib::SetFacebookPackage(nullptr);
    facebookPackage.reset();
    sociallib::SetGameKit(nullptr);
    sociallib::SetVKSettings({});
    sociallib::SetTwitterSettings({});
    sociallib::SetPhonebookSettings({});
    sociallib::SetSinaWeiboSettings({});
    sociallib::SetRenrenSettings({});
    sociallib::SetKakaoSettings({});
    if (!output.Finish() && code == 0) return 1;
    return code;
}
