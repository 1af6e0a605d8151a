#pragma once
// What the device shell calls in the subsystems around it. Each interface is
// the part of a neighbour the shell uses; the neighbours implement them when
// they exist. A null entry of ShellServices is a neighbour that does not exist
// (yet): the shell then skips the call, as it skips a missing singleton.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/WebGeometry.h"

namespace ovwebtools {
class RequestsInFlight;
}
namespace platform {
struct RgbaImage;
class OverlayPainter;
class WebServices;
}  // namespace platform

namespace app {

class CommunityAccounts;
class CommunityViews;

// Text manager: the localized texts and the current language.
class TextSource {
public:
    virtual ~TextSource() = default;
    // The text of `key` in the current language; empty for an unknown key.
    virtual std::string GetString(const char* key) = 0;
    // The current language index (0 EN, 1 FR, 2 SP, 3 IT, 4 DE, 5 BR, 6 JP, 7 KR, 8 CN, 9 RU).
    virtual int GetLanguageIndex() = 0;
};

// The queue of platform alerts, shown one at a time.
class PopupQueue {
public:
    virtual ~PopupQueue() = default;
    // `cancelText` null: no cancel button.
    virtual void AddPopup(const std::string& message, const std::string* cancelText,
                          const std::string& okText, bool exclusive, std::function<void()> onOk,
                          std::function<void()> onCancel) = 0;
};

// The game configuration, once the game has loaded it.
class GameConfig {
public:
    virtual ~GameConfig() = default;
    virtual std::string GetGameVersion() = 0;
    virtual std::string GetShortGameVersion() = 0;
    virtual std::string GetGameId() = 0;
};

// The audio engine.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void SuspendOutput() = 0;
    virtual void ResumeOutput() = 0;
    // Pauses the playing emitters of the groups in the mask.
    virtual void PauseGroup(std::uint32_t groupMask, float fadeSeconds) = 0;
    // The master gain (kept within 0..1) and its target.
    virtual void SetMasterGain(float gain, float fadeSeconds) = 0;
    virtual float GetMasterGain() = 0;
};

// The game's sound manager: its group masks and the master gain it keeps
// while the camera has the sound muted.
class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual std::uint32_t GetMusicGroupMask() = 0;
    virtual std::uint32_t GetEffectGroupMask() = 0;
    virtual void SetSavedMasterGain(float gain) = 0;
    virtual float GetSavedMasterGain() = 0;
};

// The tracking client.
class TrackingEvents {
public:
    virtual ~TrackingEvents() = default;
    // Records event `eventId` with one integer parameter.
    virtual void AddEvent(int eventId, int value) = 0;
    // The application entered the background, and came back to the foreground.
    virtual void OnEnterBackground() {}
    virtual void OnEnterForeground() {}
};

// The game's progress as tracking reports it.
class GameProgress {
public:
    virtual ~GameProgress() = default;
    virtual int GetTrackingLevelValue() = 0;
};

// What the pet photo camera screen asks of the game: the overlay decoded,
// the age gate on sharing, the quest events and tracking of a photo, and the
// social networks it shares to.
class PetPhotoServices {
public:
    virtual ~PetPhotoServices() = default;
    // The overlay's encoded bytes as RGBA; empty when they are no picture or
    // one the game's image loader refuses.
    virtual platform::RgbaImage DecodePicture(const std::vector<std::uint8_t>& bytes) = 0;
    // True when the age gate keeps the player from sharing.
    virtual bool IsSharingLimited() = 0;
    // A quest event of `kind` (object -1, value 1).
    virtual void NotifyQuestEvent(int kind) = 0;
    // Tracking event 36186 with the two values and the player's tracking level.
    virtual void TrackPhoto(int first, int second) = 0;
    virtual bool IsLoggedIn(int network) = 0;
    // Queues a login request for the network.
    virtual void Login(int network) = 0;
    // Posts the photo (its PNG bytes) with the message on the network.
    virtual void PostPhoto(int network, const std::string& message, const platform::RgbaImage& photo) = 0;
};

// A social network adapter that may answer links opened into the game.
class UrlHandler {
public:
    virtual ~UrlHandler() = default;
    virtual bool HandleOpenURL(const std::string& url) = 0;
};

// The online game layer's operation queue.
class OnlineOperations {
public:
    virtual ~OnlineOperations() = default;
    // Queues the push registration; it reads the shell's push token.
    virtual void RegisterAPNS() = 0;
    // The support page's redirect link for the game code and the hashed device address.
    virtual std::string BuildSupportUrl(const std::string& gameCode, const std::string& hashedMac) = 0;
};

// The full-screen web overlays and promotion services around the game.
class WelcomeScreen {
public:
    virtual ~WelcomeScreen() = default;
    virtual bool IsInWelcomeScreen() = 0;
    // Prepares the screen over the window for this game version.
    virtual void SetView(const std::string& gameVersion) = 0;
    virtual void ShowOnView(int languageIndex, const std::string& gameVersion) = 0;
};

class AdServer {
public:
    virtual ~AdServer() = default;
    // 1 while the free-cash offer wall is up.
    virtual int IsShowingFreeCash() = 0;
    // The full-screen ad drawn over the game (nothing when none shows).
    virtual bool HasOverlay() { return false; }
    virtual void DrawOverlay(platform::Size /*screen*/, platform::OverlayPainter& /*painter*/) {}
    // Ends the full-screen ad on screen; false when none shows.
    virtual bool CloseFullScreenAd() { return false; }
};

class CrossPromotionScreen {
public:
    virtual ~CrossPromotionScreen() = default;
    virtual void SetSupportedOrientations(int orientations) = 0;
    virtual bool IsInFreemiumIGP() = 0;
    virtual void ShowOnView(int languageIndex, const std::string& gameVersion,
                            const std::string& gameCode) = 0;
};

class CrossPromotionTracking {
public:
    virtual ~CrossPromotionTracking() = default;
    // resume: 0 first launch, 1 return from the background.
    virtual void SendLaunch(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                            int resume) = 0;
    virtual void SendAction(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                            int actionId) = 0;
};

// The stored flag of push registration.
class PushRegistrationStore {
public:
    virtual ~PushRegistrationStore() = default;
    virtual void SetRegisteredForPushNotification(bool registered) = 0;
};

// The ad controller of a banner.
class BannerController {
public:
    virtual ~BannerController() = default;
    virtual void SetBannerOrientation(int orientation) = 0;
    virtual void ShowBanner(int first, const std::string& gameCode, int second, int third, int fourth,
                            int orientation) = 0;
    virtual void HideBanner() = 0;
};

// The social network's client package: one graph request.
using GraphCompletion = std::function<void(const std::string& result, const std::string& error)>;
class SocialGraph {
public:
    virtual ~SocialGraph() = default;
    // `completion` gets the result, or a non-empty error.
    virtual void StartGraphRequest(const std::string& method, const std::string& graphPath,
                                   const std::vector<std::pair<std::string, std::string>>& parameters,
                                   GraphCompletion completion) = 0;
};

// The social library's adapter that receives the completion of an open-graph post.
class OpenGraphResponses {
public:
    virtual ~OpenGraphResponses() = default;
    virtual void OnOpenGraphResponse(const std::string& result, const std::string& error) = 0;
};

// The community screens' view controller.
class CommunityScreens {
public:
    virtual ~CommunityScreens() = default;
    virtual bool IsInOVive() = 0;
    // Device orientation changes, once it has been registered as an observer.
    virtual void DidRotate(int orientation) = 0;
    virtual void ReloadOVive() = 0;
    virtual void StopRefresh() = 0;
};

// Links and hosted screens of the shell that the frame driver opens.
class ShellScreens {
public:
    virtual ~ShellScreens() = default;
    virtual void OpenPromoLinkFromPush() = 0;
    virtual void DeliverCommunityLogin() = 0;
    // Non-zero when the welcome-back view was shown.
    virtual int ShowWelcomeBack() = 0;
};

// The age gate's native screens over the game (the purchase notice, the
// age and parent e-mail questions and the result screens): the delegate's
// six requests, a refresh's time and drawing, and the input script's presses
// and typing. The shell hands them its limitation and render-disabled flags.
class LimitationScreens {
public:
    struct ShellFlags {
        std::function<bool()> isInLimitation;
        std::function<void(bool)> setInLimitation;
        std::function<void(bool)> setRenderDisabled;
    };
    virtual ~LimitationScreens() = default;
    virtual void SetShellFlags(ShellFlags flags) = 0;
    virtual void ShowLimitationScreens() = 0;
    virtual void ShowIAPLimitationScreen() = 0;
    virtual void ShowCoppaLimitationDateScreen() = 0;
    virtual void ShowCoppaLimitationEmailScreen() = 0;
    virtual void ShowCoppaLimitationCongratulationParentsScreen() = 0;
    virtual void ShowCoppaLimitationCongratulationScreenLater() = 0;
    // One display refresh of `seconds` passed.
    virtual void Advance(double seconds) = 0;
    virtual bool HasScreens() const = 0;
    virtual void Draw(platform::OverlayPainter& painter, platform::Size screen) = 0;
    // The input script's lines; false when no screen has that element or a field.
    virtual bool Press(const std::string& element) = 0;
    virtual bool Type(const std::string& text) = 0;
    // A touch at view point (x, y), `lifted` when it ends: true when a screen
    // is up, which covers the game (a lift on one of its parts presses it).
    virtual bool Touch(float x, float y, bool lifted) = 0;
    // A script that presses and types on the screens: no stand-in player.
    virtual void SetScripted(bool scripted) = 0;
};

// The native keyboard: where typed text goes.
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void OnText(const std::string& utf8) = 0;
};

// A web view's in-game link: the command after "goto:", as UTF-8.
class LinkTarget {
public:
    virtual ~LinkTarget() = default;
    virtual void OnLink(const std::string& utf8) = 0;
};

struct ShellServices {
    TextSource* texts = nullptr;
    PopupQueue* popups = nullptr;
    GameConfig* gameConfig = nullptr;
    AudioOutput* audio = nullptr;
    SoundManager* sound = nullptr;
    TrackingEvents* tracking = nullptr;
    GameProgress* progress = nullptr;
    SocialGraph* facebookGraph = nullptr;
    OpenGraphResponses* facebookResponses = nullptr;
    UrlHandler* facebook = nullptr;
    UrlHandler* sinaWeibo = nullptr;
    OnlineOperations* online = nullptr;
    WelcomeScreen* welcomeScreen = nullptr;
    AdServer* adServer = nullptr;
    CrossPromotionScreen* crossPromotion = nullptr;
    CrossPromotionTracking* crossPromotionTracking = nullptr;
    PushRegistrationStore* pushStore = nullptr;
    // Null: the recorded "Limitation" screen stands in.
    LimitationScreens* limitationScreens = nullptr;
    CommunityScreens* community = nullptr;
    // The community's controller and banners, which the host hands the
    // community bridge; null: the hosted stand-ins.
    CommunityViews* communityViews = nullptr;
    // The saved community account the community bridge hands the game.
    CommunityAccounts* communityAccounts = nullptr;
    ShellScreens* screens = nullptr;
    TextInput* textInput = nullptr;
    LinkTarget* links = nullptr;
    PetPhotoServices* petPhotos = nullptr;
    // The web services (web views, requests, timers, the opener): pumped
    // once a refresh by the host, their web views drawn by the frame driver
    // through the overlay painter.
    platform::WebServices* web = nullptr;
    platform::OverlayPainter* overlayPainter = nullptr;
    // The program's count of outstanding requests, which every online layer
    // is handed: on the virtual clock the host runs no next frame while one
    // of them holds it (webtools/RequestsInFlight.h). Null: none counted.
    ovwebtools::RequestsInFlight* requestsInFlight = nullptr;
};

}  // namespace app
