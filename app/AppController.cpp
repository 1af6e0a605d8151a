/*
 * Turns platform events into calls on the game, the audio engine, the frame driver and the
 * optional services, and keeps what launch finds in the shared ShellState. DidFinishLaunching has
 * to come first: it binds the main queue, fills the device flags and builds the view through
 * InitDisplay. After that a refresh enters through DrawView, while the life-cycle, notification
 * and alert handlers change shell state that later calls read. Services may be null and are tested
 * before use. The camera is opened and destroyed here, and its exit callback leads back to
 * KillCameraView.
 */
#include "app/AppController.h"

#include <json/json.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/CameraViewController.h"
#include "app/DeviceQueries.h"
#include "app/EAGLView.h"
#include "app/FrameDriver.h"
#include "app/MainThread.h"
#include "app/ShellCalls.h"
#include "app/ShellPlatform.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "platform/screens/ScreenHost.h"
#include "webtools/MainLoop.h"

namespace app {

namespace {

// Set by DidFinishLaunching, not by the constructor, so SharedInstance gives null and IsOsAtLeast5
// gives false until launch begins.
AppController* g_sharedController = nullptr;

// The display link's period, as the camera screen's flash fades by it.
constexpr float kCameraFrameSeconds = 1.0f / 60.0f;
// Both steps are fixed, not measured: if DrawView ran 30 times a second, the flash fade and the
// limitation screens would move at half speed.
constexpr double kRefreshSeconds = 1.0 / 60.0;

// The text at a path of nested objects, or null when a step is missing or not a text.
const Json::Value* TextAt(const Json::Value& root, std::initializer_list<const char*> path) {
    const Json::Value* node = &root;
    for (const char* key : path) {
        // isObject has to be asked first, since jsoncpp raises an error when isMember is called on
        // a text or a number. With {"aps": "hi"} the path aps, alert stops at the second step and
        // gives null. A result points into root and is good only while root lives unchanged.
        if (!node->isObject() || !node->isMember(key)) return nullptr;
        node = &(*node)[key];
    }
    return node->isString() ? node : nullptr;
}

std::string TextOr(const Json::Value& root, std::initializer_list<const char*> path, const char* fallback) {
    const Json::Value* text = TextAt(root, path);
    return text != nullptr ? text->asString() : std::string(fallback);
}

bool TypeIs(const Json::Value& payload, const char* type) {
    const Json::Value* value = TextAt(payload, {"type"});
    return value != nullptr && value->asString() == type;
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

}  // namespace

// The four objects are kept as references and not owned. They must outlive the controller, because
// the destructor still calls the platform and the driver.
AppController::AppController(ShellPlatform& platform, ShellServices& services, ShellState& shell,
                             FrameDriver& driver)
    : m_platform(platform), m_services(services), m_shell(shell), m_driver(driver) {}

AppController::~AppController() {
    m_platform.Screens().SetClosedListener(nullptr);
    m_cameraViewController.reset();
    m_driver.StopDrivingGame();
    m_glView.reset();
    // Launching a second controller replaces the shared pointer. Destroying the older one must
    // then leave the pointer and the main loop to the newer.
    if (g_sharedController == this) {
        g_sharedController = nullptr;
        // Nobody runs the main loop for this delegate any more.
        MainQueue().Stop();
        ovwebtools::ClearMainLoopThread();
    }
}

AppController* AppController::SharedInstance() {
    return g_sharedController;
}

bool AppController::DidFinishLaunching(const LaunchOptions& options) {
    g_sharedController = this;
    // Launch runs on the main thread: other threads' calls come back here,
    // and nothing here may wait for the network.
    MainQueue().BindToCurrentThread();
    ovwebtools::SetMainLoopThread();
    SetIsInLimitation(false);
    SetIsRenderDisabled(false);
    if (m_services.limitationScreens != nullptr) {
        // The age-gate service gets callbacks instead of the controller, and through them sets the
        // same two flags that ShowLimitationScreen and DrawView use.
        m_services.limitationScreens->SetShellFlags({[this] { return m_isInLimitation; },
                                                     [this](bool on) { SetIsInLimitation(on); },
                                                     [this](bool off) { SetIsRenderDisabled(off); }});
    }

    if (!HasFreeStorage(kRequiredFreeStorage)) {
        m_shell.hasEnoughSpace = false;
        m_platform.ShowAlert("Warning", "Not enough space to run the game.", "OK", {});
        return true;
    }
    m_shell.hasEnoughSpace = true;
    m_platform.SetIdleTimerDisabled(false);

    m_shell.deviceModel = GetDeviceModel();
    // An idiom of 0 or more decides alone, and 1 means tablet. A negative one falls back to the
    // model text, where rfind with position 0 tests just the beginning: "iPad2,1" is a tablet,
    // "iPhone4,1" is not.
    m_shell.isTablet =
        m_shell.interfaceIdiom >= 0 ? m_shell.interfaceIdiom == 1 : m_shell.deviceModel.rfind("iPad", 0) == 0;

    InitDisplay();

    // A positive systemMajorVersion overrides what the system reports: 5 becomes the text "5",
    // which ParseSystemVersion reads as 5.0, setting both flags.
    const std::string version =
        m_shell.systemMajorVersion > 0 ? std::to_string(m_shell.systemMajorVersion) : GetSystemVersion();
    ParseSystemVersion(version.c_str(), m_shell.osAtLeast3_2, m_shell.osAtLeast5);
    // A desktop keeps an application running behind others and while minimised.
    m_shell.multitaskingSupported = true;

    m_driver.ActivateMainContext();
    m_displayLink = true;

    if (options.localNotification != nullptr) {
        m_shell.launchedFromNotification = true;
        m_shell.notificationType = GetNotificationType(*options.localNotification, "pushnotification");
    }
    if (options.remoteNotification != nullptr) {
        const Json::Value& payload = *options.remoteNotification;
        m_shell.notificationType = kNotificationRemote;
        // This push has launched the application, so the promo opens on the next frame without
        // asking. DidReceiveRemoteNotification shows an alert first and leaves the decision to
        // AlertClicked.
        if (TypeIs(payload, "igpcode")) {
            m_shell.promoGameCode = TextOr(payload, {"igpcode"}, "");
            m_shell.openPromoOnNextFrame = true;
            m_shell.promoCategory = "PUSH_R";
            m_shell.notificationType = kNotificationCrossPromotion;
        }
        m_shell.launchedFromNotification = true;
    }

    if (m_services.crossPromotion != nullptr) m_services.crossPromotion->SetSupportedOrientations(2);
    m_communityObservesRotation = true;
    return true;
}

void AppController::InitDisplay() {
    float width = 0.0f, height = 0.0f;
    if (!m_platform.GetScreenBounds(width, height)) {
        width = 0.0f;
        height = 0.0f;
    }
    m_window = true;
    m_glView.reset(new EAGLView(*this, m_driver, width, height));
    m_driver.GetState().scaleFactor = m_platform.GetScreenScale();
    m_cameraViewController.reset();
    m_platform.Screens().SetClosedListener(
        [this](platform::HostedScreen screen) { OnScreenClosedByPlayer(static_cast<int>(screen)); });
}

void AppController::OnScreenClosedByPlayer(int screen) {
    switch (static_cast<platform::HostedScreen>(screen)) {
        // The player left through the screen's exit.
        case platform::HostedScreen::Camera:
            // Goes through the camera's own Exit, the same path as its Exit button, so the exit is
            // tracked before KillCameraView tears the screen down.
            if (m_cameraViewController != nullptr) m_cameraViewController->Exit();
            break;
        case platform::HostedScreen::Limitation:
            SetIsInLimitation(false);
            break;
        default:
            break;
    }
}

void AppController::ShowFreemiumIGP() {
    PauseSoundsForCrossPromotion();
    if (m_services.crossPromotion == nullptr) return;
    m_services.crossPromotion->ShowOnView(
        GetIGPLangIdx(m_services),
        m_services.gameConfig != nullptr ? m_services.gameConfig->GetGameVersion() : "", GetIGPCode(m_shell));
}

void AppController::InitWelcomeScreen() {
    if (m_services.welcomeScreen == nullptr) return;
    m_services.welcomeScreen->SetView(
        m_services.gameConfig != nullptr ? m_services.gameConfig->GetGameVersion() : "");
}

bool AppController::IsInWelcomeScreen() const {
    return m_services.welcomeScreen != nullptr && m_services.welcomeScreen->IsInWelcomeScreen();
}

void AppController::StartShowWelcomeScreen() {
    if (m_services.welcomeScreen == nullptr) return;
    m_services.welcomeScreen->ShowOnView(
        m_services.texts != nullptr ? m_services.texts->GetLanguageIndex() : 0,
        m_services.gameConfig != nullptr ? m_services.gameConfig->GetGameVersion() : "");
}

void AppController::ShowBanner(BannerController* controller, int first, int second, int third, int fourth) {
    if (controller == nullptr) return;
    // Not owned. DidRotate and HideBanner call through this pointer later, so the controller must
    // stay alive until another one, or null, is set with SetBannerController.
    m_adViewController = controller;
    controller->ShowBanner(first, GetIGPCode(m_shell), second, third, fourth, m_shell.deviceOrientation);
}

void AppController::HideBanner() {
    if (m_adViewController != nullptr) m_adViewController->HideBanner();
}

void AppController::OpenCameraView(const std::vector<std::uint8_t>& image) {
    if (m_cameraViewController != nullptr) return;
    MuteForCamera();
    m_img = image;
    CameraViewController::Context context;
    context.platform = &m_platform;
    context.texts = m_services.texts;
    context.photos = m_services.petPhotos;
    context.orientation = m_shell.deviceOrientation;
    // Both orientations start from the stored device orientation. DidRotate stores nothing but 3
    // or 4 there, so after a rotation the camera's fallback is a landscape one.
    context.lastLandscape = m_shell.deviceOrientation;
    context.exit = [this] { KillCameraView(); };
    m_cameraViewController = std::make_unique<CameraViewController>(m_platform.Screens(), "Photos", context);
    // The picture has to be in place before AddViewToWindow, whose ViewDidLoad centres and scales
    // the overlay by its size.
    m_cameraViewController->SetOverlayImage(m_img);
    m_cameraViewController->AddViewToWindow();
    // Its views, drawn over the game each refresh.
    m_driver.SetNativeScreen([this](platform::Size screen, platform::OverlayPainter& painter) {
        if (m_cameraViewController != nullptr) m_cameraViewController->Draw(screen, painter);
    });
}

void AppController::KillCameraView() {
    // Makes a repeated call harmless, so the sound is restored once for each mute.
    if (m_cameraViewController == nullptr) return;
    // The draw callback goes first, so no frame draws through a controller that is being taken
    // down. The view leaves the window while the controller still exists, and the sound returns
    // last.
    m_driver.SetNativeScreen({});
    m_cameraViewController->RemoveViewFromWindow();
    m_cameraViewController.reset();
    m_img.clear();
    RestoreAfterCamera();
}

void AppController::ShowLimitationScreen(const char* which) {
    SetIsInLimitation(true);
    m_platform.Screens().Open(platform::HostedScreen::Limitation, which);
}

// With a limitation service, the service shows its own screen and can set the flag through the
// callbacks given at launch. Otherwise ShowLimitationScreen raises the flag and opens a hosted
// screen, and OnScreenClosedByPlayer lowers it again. The purchase and age-gate methods that
// follow choose the same way.
void AppController::ShowLimitationsScreens() {
    if (LimitationScreens* screens = m_services.limitationScreens) return screens->ShowLimitationScreens();
    ShowLimitationScreen("limitations");
}
void AppController::ShowIAPLimitationScreen() {
    if (LimitationScreens* screens = m_services.limitationScreens) return screens->ShowIAPLimitationScreen();
    ShowLimitationScreen("purchase limitation");
}
void AppController::ShowCoppaLimitationDateScreen() {
    if (LimitationScreens* screens = m_services.limitationScreens)
        return screens->ShowCoppaLimitationDateScreen();
    ShowLimitationScreen("age gate: date");
}
void AppController::ShowCoppaLimitationEmailScreen() {
    if (LimitationScreens* screens = m_services.limitationScreens)
        return screens->ShowCoppaLimitationEmailScreen();
    ShowLimitationScreen("age gate: parent's e-mail");
}
void AppController::ShowCoppaLimitationCongratulationParentsScreen() {
    if (LimitationScreens* screens = m_services.limitationScreens)
        return screens->ShowCoppaLimitationCongratulationParentsScreen();
    ShowLimitationScreen("age gate: congratulation, parents");
}
void AppController::ShowCoppaLimitationCongratulationScreen() {
    if (LimitationScreens* screens = m_services.limitationScreens)
        return screens->ShowCoppaLimitationCongratulationScreenLater();
    ShowLimitationScreen("age gate: congratulation, later");
}

void AppController::RequestWelcomeBack() {
    m_driver.RequestWelcomeBack();
}

void AppController::OnDeviceOrientationChanged(int orientation) {
    if (!m_shell.hasEnoughSpace) return;
    // DidRotate drops everything but landscape, while the camera and the community screens get the
    // raw value; the camera does its own filtering.
    DidRotate(orientation);
    if (m_cameraViewController != nullptr) m_cameraViewController->DeviceOrientationDidChange(orientation);
    if (m_communityObservesRotation && m_services.community != nullptr) {
        m_services.community->DidRotate(orientation);
    }
}

void AppController::DidRotate(int orientation) {
    // Only the two landscape orientations count.
    if (orientation != 3 && orientation != 4) return;
    if (m_adViewController != nullptr) m_adViewController->SetBannerOrientation(orientation);
    // With 3 stored, a turn to 1 leaves 3 in place, so a banner or camera opened later still uses
    // the last landscape side.
    m_shell.deviceOrientation = orientation;
}

void AppController::DrawView() {
    if (m_cameraViewController != nullptr) m_cameraViewController->Update(kCameraFrameSeconds);
    // The age gate's screens animate also while the game's frames are off.
    if (m_services.limitationScreens != nullptr) m_services.limitationScreens->Advance(kRefreshSeconds);
    if (!m_isRenderDisabled) m_driver.DrawFrame();
}

void AppController::WillResignActive() {
    // Sound stops before the game pauses, and DidBecomeActive brings the two back in the same
    // order. Without a game the audio engine is left alone, but the driver is still told.
    if (m_driver.GetState().game != nullptr && m_services.audio != nullptr) m_services.audio->SuspendOutput();
    m_driver.PauseGame();
}

void AppController::DidBecomeActive() {
    // Coming back from the cross-promotion overlay without a network gets the player a popup. The
    // order of the tests means the network is checked only when that overlay caused the pause.
    if (m_driver.GetState().crossPromoOverlayPaused && !IsNetworkReachable() &&
        m_services.popups != nullptr) {
        const std::string message = m_services.texts != nullptr
                                        ? m_services.texts->GetString("STR_ERROR_NO_INTERNET")
                                        : std::string();
        const std::string ok =
            m_services.texts != nullptr ? m_services.texts->GetString("STR_BUT_OK") : std::string();
        m_services.popups->AddPopup(message, nullptr, ok, true, {}, {});
    }
    if (m_driver.GetState().game != nullptr && m_services.audio != nullptr) m_services.audio->ResumeOutput();
    m_driver.ResumeGame();
}

void AppController::WillHide() {
    m_driver.PauseGame();
}

void AppController::DidEnterBackground() {
    if (m_services.tracking != nullptr) m_services.tracking->OnEnterBackground();
    kesto::Application* game = m_driver.GetState().game;
    if (!m_shell.multitaskingSupported || game == nullptr) return;
    // Saving comes before the game reacts or pauses: the system can end a suspended application
    // with no further call, so WillTerminate cannot be relied on.
    game->SaveState();
    game->OnEnterBackground();
    m_driver.PauseGame();
    if (m_services.community != nullptr) m_services.community->ReloadOVive();
}

void AppController::WillEnterForeground() {
    if (m_services.tracking != nullptr) m_services.tracking->OnEnterForeground();
    // ResumeGame is not called here; the pause from DidEnterBackground is lifted by
    // DidBecomeActive.
    kesto::Application* game = m_driver.GetState().game;
    if (m_shell.multitaskingSupported && game != nullptr) {
        game->OnEnterForeground();
        if (m_services.community != nullptr) m_services.community->StopRefresh();
    }
    if (m_services.gameConfig != nullptr && m_services.crossPromotionTracking != nullptr) {
        m_services.crossPromotionTracking->SendLaunch(
            GetIGPLangIdx(m_services), m_services.gameConfig->GetGameVersion(), GetIGPCode(m_shell), 1);
    }
}

void AppController::WillTerminate() {
    if (m_driver.GetState().game != nullptr) m_driver.GetState().game->OnTerminate();
}

void AppController::DidReceiveMemoryWarning() {
    m_driver.NotifyMemoryWarning();
}

bool AppController::HandleOpenURL(const std::string& url) {
    // Facebook is asked first, and Weibo just when Facebook is absent or declines. If neither
    // takes the address, the answer is false.
    bool handled = m_services.facebook != nullptr && m_services.facebook->HandleOpenURL(url);
    if (!handled) handled = m_services.sinaWeibo != nullptr && m_services.sinaWeibo->HandleOpenURL(url);
    return handled;
}

void AppController::RegisterForPushNotifications() {
    m_platform.RegisterForRemoteNotifications(7);  // badge, sound, alert
}

void AppController::UnregisterFromPushNotifications() {
    // Only the stored flag changes; the system registration stays.
    if (m_services.pushStore != nullptr) m_services.pushStore->SetRegisteredForPushNotification(false);
}

void AppController::DidRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken) {
    // Device identifiers and tokens are not logged.
    kesto::DebugPrint("Push Notifications: device token received (%zu bytes)", deviceToken.size());
    m_shell.deviceIdText = GetMacAddressCString();
    // Only whole bytes that fit the zero-terminated buffer are kept.
    const std::size_t fits = std::min(deviceToken.size(), (sizeof(m_shell.pushDeviceToken) - 1) / 2);
    // Two digits a byte and one place for the zero: a 32-byte token needs 65 characters. A token
    // too long for the buffer is cut at a byte border, and the copy below includes the zero.
    const std::string hex = HexEncode(deviceToken.data(), fits);
    std::memcpy(m_shell.pushDeviceToken, hex.c_str(), hex.size() + 1);
    if (m_services.online != nullptr) m_services.online->RegisterAPNS();
    if (m_driver.GetState().game != nullptr) m_driver.GetState().game->SetChangeFlag(false);
    if (m_services.pushStore != nullptr) m_services.pushStore->SetRegisteredForPushNotification(true);
}

void AppController::DidFailToRegisterForRemoteNotifications(const std::string& error) {
    kesto::DebugPrint("Push Notifications: Reg fail: %s", error.c_str());
    if (m_services.pushStore != nullptr) m_services.pushStore->SetRegisteredForPushNotification(false);
}

void AppController::DidReceiveRemoteNotification(const Json::Value& payload) {
    // The payload is outside text: only its size goes to the log.
    kesto::DebugPrint("Push Notifications: Notification Received! (%zu bytes)", Compact(payload).size());
    // Recorded before the kinds are told apart, so even a "play" push, which shows nothing, leaves
    // its mark when the application was inactive.
    if (!m_platform.IsApplicationActive()) {
        m_shell.notificationWhileInactive = true;
        m_shell.notificationType = kNotificationRemote;
    }
    if (TypeIs(payload, "play")) return;
    const Json::Value* body = TextAt(payload, {"aps", "alert", "body"});
    // A cross-promotion push needs a body to ask with. Without one it goes on to the plain alert
    // at the end.
    if (TypeIs(payload, "igpcode") && body != nullptr) {
        m_shell.notificationType = kNotificationCrossPromotion;
        std::vector<std::string> others;
        // The ignore button takes index 0 and this one index 1, the index AlertClicked waits for.
        // Without action-loc-key the alert has one button and cannot open the promo.
        if (const Json::Value* second = TextAt(payload, {"aps", "alert", "action-loc-key"})) {
            others.push_back(second->asString());
        }
        const std::string first = TextOr(payload, {"button_ignore"}, "ok");
        m_shell.promoGameCode = TextOr(payload, {"igpcode"}, "");
        m_shell.promoCategory = m_shell.notificationWhileInactive ? "PUSH_R" : "PUSH";
        m_shell.pushAlert = m_platform.ShowAlert("Larkhollow", body->asString(), first, others);
        return;
    }
    m_platform.ShowAlert("Larkhollow", body != nullptr ? body->asString() : std::string(),
                         TextOr(payload, {"button_ok"}, "ok"), {});
}

void AppController::DidReceiveLocalNotification(const Json::Value& userInfo) {
    if (m_platform.IsApplicationActive()) return;
    m_shell.notificationWhileInactive = true;
    m_shell.notificationType = GetNotificationType(userInfo, "pushnotification");
}

int AppController::GetNotificationType(const Json::Value& dictionary, const char* key) {
    // The match is exact, and case matters: {"pushnotification": "pets"} gives kNotificationPets,
    // while "Pets" gives kNotificationUnknown.
    const Json::Value* value = TextAt(dictionary, {key});
    if (value == nullptr) return kNotificationUnknown;
    const std::string kind = value->asString();
    if (kind == "readytocollect") return kNotificationReadyToCollect;
    if (kind == "dailylottery") return kNotificationDailyLottery;
    if (kind == "comeback") return kNotificationComeback;
    if (kind == "pets") return kNotificationPets;
    return kNotificationUnknown;
}

void AppController::AlertClicked(int alert, int buttonIndex) {
    // The test against 0 keeps a zero pushAlert from matching. The camera then sees the click too
    // and compares it with its own alert.
    if (alert != 0 && alert == m_shell.pushAlert && buttonIndex == 1) m_shell.openPromoOnNextFrame = true;
    if (m_cameraViewController != nullptr) m_cameraViewController->AlertClicked(alert, buttonIndex);
}

void ParseSystemVersion(const char* version, bool& osAtLeast3_2, bool& osAtLeast5) {
    osAtLeast3_2 = false;
    osAtLeast5 = false;
    if (version == nullptr) return;
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), "%s", version);
    int major = 0, minor = 0;
    const int read = std::sscanf(buffer, "%d.%d", &major, &minor);
    if (read < 1) return;
    // 3.2 passes by its minor number and 4.0 by its major; 3.1 fails both ways. 5.1 goes on to set
    // the second flag, so osAtLeast5 is never true without osAtLeast3_2.
    if (major >= 3 && (minor >= 2 || major >= 4)) {
        osAtLeast3_2 = true;
        if (major >= 5) osAtLeast5 = true;
    }
}

bool IsOsAtLeast5() {
    AppController* controller = AppController::SharedInstance();
    return controller != nullptr && controller->GetShellState().osAtLeast5;
}

std::string GetIGPCode(const ShellState& shell) {
    return shell.isTablet ? "BRMI" : "BRMR";
}

int GetIGPLangIdx(const ShellServices& services) {
    // Indexed by the game's language: 2 gives 4, 5 gives 8, and 0 and 1 map to themselves. The
    // range check below must follow the table's size.
    static const int kCrossPromotionIndex[10] = {0, 1, 4, 3, 2, 8, 5, 6, 7, 9};
    if (services.texts == nullptr) return 0;
    const int language = services.texts->GetLanguageIndex();
    return language >= 0 && language < 10 ? kCrossPromotionIndex[language] : 0;
}

std::string HexEncode(const std::uint8_t* bytes, std::size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // For 0xA5 the shift gives 10 and the mask 5, so the text grows by "a5". The bytes are
        // unsigned, so both indexes stay within 0 to 15.
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace app
