#pragma once
// What the device shell calls in the subsystems around it. Each interface is
// the part of a neighbour the shell uses; the neighbours implement them when
// they exist. A null entry of ShellServices is a neighbour that does not exist
// (yet): the shell then skips the call, as it skips a missing singleton.

#include <functional>
#include <string>

namespace app {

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

// The audio engine's output.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void SuspendOutput() = 0;
    virtual void ResumeOutput() = 0;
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
};

// The full-screen web overlays and promotion services around the game.
class WelcomeScreen {
public:
    virtual ~WelcomeScreen() = default;
    virtual bool IsInWelcomeScreen() = 0;
};

class AdServer {
public:
    virtual ~AdServer() = default;
    // 1 while the free-cash offer wall is up.
    virtual int IsShowingFreeCash() = 0;
};

class CrossPromotionScreen {
public:
    virtual ~CrossPromotionScreen() = default;
    virtual void SetSupportedOrientations(int orientations) = 0;
    virtual bool IsInFreemiumIGP() = 0;
};

class CrossPromotionTracking {
public:
    virtual ~CrossPromotionTracking() = default;
    // resume: 0 first launch, 1 return from the background.
    virtual void SendLaunch(int languageIndex, const std::string& gameVersion, const std::string& gameCode,
                            int resume) = 0;
};

// The stored flag of push registration.
class PushRegistrationStore {
public:
    virtual ~PushRegistrationStore() = default;
    virtual void SetRegisteredForPushNotification(bool registered) = 0;
};

// The banner shown while an ad banner is up.
class BannerController {
public:
    virtual ~BannerController() = default;
    virtual void SetBannerOrientation(int orientation) = 0;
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

// The native keyboard: where typed text goes.
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void OnText(const std::string& utf8) = 0;
};

struct ShellServices {
    TextSource* texts = nullptr;
    PopupQueue* popups = nullptr;
    GameConfig* gameConfig = nullptr;
    AudioOutput* audio = nullptr;
    UrlHandler* facebook = nullptr;
    UrlHandler* sinaWeibo = nullptr;
    OnlineOperations* online = nullptr;
    WelcomeScreen* welcomeScreen = nullptr;
    AdServer* adServer = nullptr;
    CrossPromotionScreen* crossPromotion = nullptr;
    CrossPromotionTracking* crossPromotionTracking = nullptr;
    PushRegistrationStore* pushStore = nullptr;
    CommunityScreens* community = nullptr;
    ShellScreens* screens = nullptr;
    TextInput* textInput = nullptr;
};

}  // namespace app
