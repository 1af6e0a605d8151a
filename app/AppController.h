#pragma once
// The application delegate: launch (free-storage check, device flags, the
// view, the display link, how the application was launched) and every
// life-cycle event of the platform turned into calls on the application
// object, the audio engine and the overlay screens around the game.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace app {

class BannerController;
class CameraViewController;
class EAGLView;
class FrameDriver;
class ShellPlatform;
struct ShellServices;
struct ShellState;

// What the platform hands to launch: the notification that launched the
// application, if any (null when absent).
struct LaunchOptions {
    const Json::Value* localNotification = nullptr;   // the notification's user info
    const Json::Value* remoteNotification = nullptr;  // the push payload
};

// Free storage the game needs to run: 40 MiB.
constexpr std::uint32_t kRequiredFreeStorage = 41943040;

class AppController {
public:
    AppController(ShellPlatform& platform, ShellServices& services, ShellState& shell, FrameDriver& driver);
    // Stops the frame driver from pausing or resuming the application any further.
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The delegate while one exists.
    static AppController* SharedInstance();

    // Launch; always answers true. With too little free storage it shows one
    // "Warning" alert and does nothing else: no view, no display link.
    bool DidFinishLaunching(const LaunchOptions& options);
    void InitDisplay();
    // A device orientation change: the delegate's handler, then the community
    // screens once they observe orientation changes.
    void OnDeviceOrientationChanged(int orientation);
    void DidRotate(int orientation);
    // The display link's target: one frame unless rendering is disabled.
    void DrawView();

    void WillResignActive();
    void DidBecomeActive();
    void WillHide();
    void DidEnterBackground();
    void WillEnterForeground();
    void WillTerminate();
    void DidReceiveMemoryWarning();
    bool HandleOpenURL(const std::string& url);

    void RegisterForPushNotifications();
    void UnregisterFromPushNotifications();
    void DidRegisterForRemoteNotifications(const std::vector<std::uint8_t>& deviceToken);
    void DidFailToRegisterForRemoteNotifications(const std::string& error);
    void DidReceiveRemoteNotification(const Json::Value& payload);
    void DidReceiveLocalNotification(const Json::Value& userInfo);
    // The notification kind of the text at `key` of `dictionary`; -1 when it is not a text or unknown.
    static int GetNotificationType(const Json::Value& dictionary, const char* key);
    void AlertClicked(int alert, int buttonIndex);

    bool IsInLimitation() const { return m_isInLimitation; }
    void SetIsInLimitation(bool value) { m_isInLimitation = value; }
    bool IsRenderDisabled() const { return m_isRenderDisabled; }
    void SetIsRenderDisabled(bool value) { m_isRenderDisabled = value; }
    // The banner controller while an ad banner is shown (null otherwise).
    void SetBannerController(BannerController* banner) { m_adViewController = banner; }
    BannerController* GetBannerController() const { return m_adViewController; }

    // The screens above the drawing view. The cross-promotion screen pauses
    // the sounds first; the welcome screen gets the game's raw language index.
    void ShowFreemiumIGP();
    void InitWelcomeScreen();
    // True while the welcome screen is up (false without one).
    bool IsInWelcomeScreen() const;
    void StartShowWelcomeScreen();
    // The banner's controller is kept (also after HideBanner) so rotations reach it.
    void ShowBanner(BannerController* controller, int first, int second, int third, int fourth);
    void HideBanner();
    // Mutes the sound and opens the camera from "Photos" with the overlay
    // image; nothing while a camera is open. The camera sends KillCameraView
    // when the player leaves it.
    void OpenCameraView(const std::vector<std::uint8_t>& image);
    void KillCameraView();
    bool IsCameraViewOpen() const { return m_cameraViewController != nullptr; }
    CameraViewController* GetCameraViewController() const { return m_cameraViewController.get(); }
    // The age-gate and purchase-limit screens of the root view controller;
    // isInLimitation is set while one is up.
    void ShowLimitationsScreens();
    void ShowIAPLimitationScreen();
    void ShowCoppaLimitationDateScreen();
    void ShowCoppaLimitationEmailScreen();
    void ShowCoppaLimitationCongratulationParentsScreen();
    // Forwards the "congratulation later" screen.
    void ShowCoppaLimitationCongratulationScreen();
    // The community welcome-back banner, once per run (the frame driver's flag).
    void RequestWelcomeBack();

    EAGLView* GetView() const { return m_glView.get(); }
    bool HasDisplayLink() const { return m_displayLink; }
    bool HasWindow() const { return m_window; }
    ShellState& GetShellState() { return m_shell; }
    const FrameDriver& GetFrameDriver() const { return m_driver; }
    ShellServices& Services() { return m_services; }
    ShellPlatform& Platform() { return m_platform; }

private:
    void ShowLimitationScreen(const char* which);
    void OnScreenClosedByPlayer(int screen);

    ShellPlatform& m_platform;
    ShellServices& m_services;
    ShellState& m_shell;
    FrameDriver& m_driver;
    bool m_window = false;
    std::unique_ptr<EAGLView> m_glView;
    bool m_displayLink = false;
    BannerController* m_adViewController = nullptr;
    bool m_isRenderDisabled = false;
    bool m_isInLimitation = false;
    bool m_communityObservesRotation = false;
    std::unique_ptr<CameraViewController> m_cameraViewController;
    std::vector<std::uint8_t> m_img;
};

// Reads "MAJOR.MINOR" of a system version text into the two version flags;
// an unreadable text leaves both false, a text with one number reads the minor as 0.
void ParseSystemVersion(const char* version, bool& osAtLeast3_2, bool& osAtLeast5);
// The delegate's system-version flag (false without a delegate); the options menu asks it.
bool IsOsAtLeast5();
// The cross-promotion game code: "BRMI" on a tablet, else "BRMR".
std::string GetIGPCode(const ShellState& shell);
// The cross-promotion language index of the game's current language; 0
// without a text manager or for an unknown language.
int GetIGPLangIdx(const ShellServices& services);
// Two lower-case hex digits per byte, high nibble first.
std::string HexEncode(const std::uint8_t* bytes, std::size_t count);

}  // namespace app
