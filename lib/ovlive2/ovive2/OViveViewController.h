#pragma once
// The community web-app controller: asks the web-app server for its
// settings ("Key: value" lines: the orientations allowed, the banner
// pictures), then shows the web app's page full-screen over the paused game
// in a web view, turns the app's command links into native actions, keeps
// the screen in an orientation the settings allow (turned by hand on the
// view tree; the shell's status-bar orientation follows) and ends the
// session on the app's exit link, a finished quick-login page, a failure or
// a page that does not finish within the 25 s watchdog (the game's clock).
// On systems of major version 4 and lower it hands the session to the legacy
// screens instead.
//
// The saved login travels percent-encoded in the page address, over the
// verified HTTPS of the web view; logs show addresses without their query.
// Outside links go through the opener's rule. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {
class WebServices;
}

namespace ovlive2 {

// The screens of systems 4 and lower, which the controller hands a session to.
class LegacyCommunityScreens {
public:
    virtual ~LegacyCommunityScreens() = default;
    virtual void NotifyTrophy(int trophy) = 0;
    virtual void Start(int languageIndex, const std::string& deviceToken, int orientation, bool createAccount,
                       bool gotoFriends) = 0;
    virtual bool IsInOVive() = 0;
    virtual void SetMPLogout() = 0;
};

struct OViveEnvironment {
    platform::WebServices* web = nullptr;  // loader, timers, views, animator, opener, web views
    std::string webAppBase;                // the online settings' community web app, ending in "/"
    std::vector<std::string> outsideLinkPrefixes;
    std::string hardwareModel;  // the "hw.machine" value
    std::string systemVersion;  // its text; the major version comes from the community settings
    std::string countryCode;    // empty: "US"
    int screenWidth = 320;      // portrait points
    int screenHeight = 480;
    // Pixels per point of the screen: the page address gives the web app its
    // size in the screen's points (480 wide on a 960-pixel screen of 2).
    int pointsScale = 1;
    std::function<void(int orientation)> setStatusBarOrientation;
    std::function<void(const std::string& message, const std::string& button)> showAlert;
    // Whether downloaded bytes are a picture the game can show (the image loader's caps); empty: any bytes.
    std::function<bool(const std::string& bytes)> isPicture;
    LegacyCommunityScreens* legacy = nullptr;  // null: none (a session there never shows)
};

struct OViveStart {
    int languageIndex = 0;
    std::string gameCode;
    std::string gameVersion;
    std::string gameOGI;
    std::string trophiesList;  // indices separated by ","
    std::string deviceToken;
    bool createAccount = false;
    bool gotoFriends = false;
    bool gotoWall = false;
    bool gotoMyTrophies = false;
    bool resetPassword = false;
    bool quickLogin = false;
    int orientation = 3;
};

// The settings and page addresses' templates (after the web-app base).
extern const char* const kSettingsTemplate;
extern const char* const kPageTemplate;

// One "Key: value" line of a settings or banner reply.
struct ReplyLine {
    std::string key;    // as written
    std::string value;  // the text up to a further ": "; empty without ": "
};
// The lines of the first kReplyLimit bytes of `reply` (split at line feeds,
// carriage returns trimmed from both ends).
std::vector<ReplyLine> ReadReplyLines(const std::string& reply);
constexpr std::size_t kReplyLimit = 64u << 10;

// What the web app's command link asks for.
enum class LinkKind { kExit, kPlayOutside, kPlayFallback, kOutside, kPopup, kStore, kPage };
struct CommandLink {
    LinkKind kind = LinkKind::kPage;
    std::string target;  // kPlayOutside: what the opener gets
    bool hasGameId = false;
    std::string gameId;  // of the last "gameid=" piece when the address holds "ctg=PLAY"
    std::string popupText;
    bool popupIcon = false;
};
// `url` read as the link handler reads it: a "play:" target opens outside
// only when the opener's rule allows it; the outside-link prefixes, the
// store scheme, the popup link with its Base64 text (no ":" and flag: the
// flag reads as NO), the exit link.
CommandLink ReadCommandLink(const std::string& url, const std::vector<std::string>& outsidePrefixes);

// The address without its query and fragment, for logs.
std::string WithoutQuery(const std::string& url);
// The language code of a community index; an index outside 0-9 reads as 0.
const char* CommunityLanguageCode(int index);

class OViveViewController : public platform::WebViewDelegate, private platform::UrlLoaderDelegate {
public:
    static constexpr double kWatchdogSeconds = 25.0;

    explicit OViveViewController(OViveEnvironment environment);
    ~OViveViewController() override;
    OViveViewController(const OViveViewController&) = delete;
    OViveViewController& operator=(const OViveViewController&) = delete;

    // Ignored while a session shows.
    void Start(const OViveStart& start);
    bool IsInOVive();
    void QuitOvive();
    void ReloadOvive();
    void StopRefresh();
    void SetMPLogout();

    // Orientation: the device turned (any code; only 1-4 are orientations).
    void DidRotate(int deviceOrientation);
    void RotateToCurrentOrientation();
    void SetStatusBarWithDelay();

    // The banner that the app's popup link shows.
    void ShowPopupWithString(const std::string& text, bool icon);

    // `address` with its placeholders filled.
    std::string FillPlaceholders(std::string address) const;
    // The page's address: template, placeholders and suffixes.
    std::string PageAddress();

    // WebViewDelegate
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    using platform::WebViewDelegate::DidFail;

    // What tests and the program read.
    int CurrentOrientation() const { return m_currentOrientation; }
    bool AllowsPortrait() const { return m_allowsPortrait; }
    bool AllowsLandscape() const { return m_allowsLandscape; }
    const std::string& LastGameIdVisited() const { return m_lastGameIdVisited; }
    const std::string& CurrentAddress() const { return m_address; }
    bool ConnectionWasOk() const { return m_connectionWasOk; }
    platform::WebView* WebView() const { return m_webView.get(); }
    platform::ViewId View() const { return m_view; }
    platform::ViewId WebViewNode() const { return m_webNode; }
    platform::ViewId Spinner() const { return m_spinner; }
    platform::ViewId Banner() const { return m_banner; }
    platform::ViewId BannerLabel() const { return m_label; }
    platform::ViewId BannerIcon() const { return m_icon; }
    bool SettingsRequestPending() const { return m_settingsLoad != 0; }
    int LabelLines() const { return m_labelLines; }

private:
    // UrlLoaderDelegate: the settings request and the pictures.
    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;

    bool IsTablet() const;
    int MajorVersion() const;
    void HandOver(const OViveStart& start);
    void ReadSettings(const std::string& reply);
    void ShowPage();
    void FetchPicture(const std::string& address, bool icon);
    void PlacePicture(platform::LoadHandle load);
    void ShowNoConnectionAlert();
    void StartWatchdog();
    void StopWatchdog();
    void Watchdog();
    void ShowSpinner(platform::Rect frame, platform::ViewId parent);
    void HideSpinner();
    void DestroyView(platform::ViewId& view);
    void SetStatusBar(int orientation);
    void SyncWebViewFrame();
    platform::Rect HiddenBannerFrame() const;
    platform::Rect ShownBannerFrame() const;

    OViveEnvironment m_env;
    bool m_allowsPortrait = false;
    bool m_allowsLandscape = false;
    bool m_isInOvive = false;
    OViveStart m_start;
    int m_currentOrientation = 0;
    int m_originalOrientation = 0;
    bool m_connectionWasOk = false;
    std::string m_lastGameIdVisited;
    std::string m_iconUrl;
    std::string m_headerUrl;
    std::string m_address;  // the address text of the request or page under way

    std::unique_ptr<platform::WebView> m_webView;
    platform::ViewId m_view = 0;
    platform::ViewId m_webNode = 0;
    platform::ViewId m_spinner = 0;
    platform::ViewId m_banner = 0;
    platform::ViewId m_label = 0;
    platform::ViewId m_icon = 0;
    std::uint64_t m_watchdog = 0;
    std::uint64_t m_refreshTimer = 0;
    std::uint64_t m_stopTimer = 0;
    std::uint64_t m_statusTimer = 0;
    int m_labelLines = 1;

    platform::LoadHandle m_settingsLoad = 0;
    std::string m_reply;
    struct Picture {
        platform::LoadHandle load = 0;
        bool icon = false;
        int status = 0;
        std::string bytes;
    };
    std::vector<Picture> m_pictures;
};

}  // namespace ovlive2
