#pragma once
// The community screens of systems 4 and lower: a native frame (header with
// the title and its buttons, a footer of four tabs) built of views of the
// view tree around a stack of headless web views showing the community
// pages of the web-app server. One controller per device kind: the tablet's
// (`oviveViewControllerIPad`, its frame portrait or landscape) and the
// phone's (`oviveViewController`, portrait). A start builds the frame, opens
// the first page with its request data and starts the state object's
// worker; the close button or a start that never loaded a page tears it all
// down again and joins the worker. The frame's pictures are read from the
// variant's resource folder at each start and held until the tear-down;
// without them the frame shows flat colours.
//
// The request data is filled in one pass over its template (a value is
// never scanned again) with the user name and password percent-encoded, then
// enciphered; it is never logged. The state object's worker reaches the
// screen only through ReloadPage and StartAlert, which hand their work to the
// main loop and return at once. Main thread otherwise.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/ovive2/OViveViewController.h"
#include "lib/ovlive2/screens/CommunityPictures.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace platform {
class WebServices;
}

namespace ovlive2 {

enum class ScreenKind { kTablet, kPhone };

struct CommunityScreenEnvironment {
    platform::WebServices* web = nullptr;
    std::string pageBase;                    // the web-app server's https base, without a "/" at its end
    std::string hardwareModel;               // the "hw.machine" value
    std::string systemVersion;               // its text
    std::string countryCode;                 // empty when the locale has none
    std::vector<std::string> storePrefixes;  // the store's web addresses, handed to the opener
    // The bundle's resources (the variant's folder lies under it) and the
    // documents folder the pictures are read from; empty: no pictures.
    std::string resourceFolder;
    std::string documentsFolder;
    std::function<int()> statusBarOrientation;
    std::function<void(int orientation)> setStatusBarOrientation;
    std::function<void(const std::string& message, const std::string& button)> showAlert;
    ovlive::LiveState* state = nullptr;  // null: no worker, no trophies kept
    // Where the tear-down's steps are told, in order (tests); may be empty.
    std::function<void(const char* step)> traceTearDown;
    // The game's hook for an invitation a page reports sent: 1 and the
    // invited player's name; may be empty.
    std::function<void(int sent, const std::string& userName)> invitationSent;
};

// The request-data template and its placeholders' values.
struct RequestValues {
    std::string language;  // the two-letter code
    std::string country;
    std::string device;
    std::string firmware;
    std::string udid;
    int gameId = 0;
    std::string deviceToken;
    std::string userName;
    std::string password;
    bool autologin = false;
};
extern const char* const kRequestTemplate;
// The parameter text: each placeholder of the template replaced once by its
// value; the user name and the password percent-encoded.
std::string FillRequestText(const RequestValues& values);
// `text` with every byte outside letters, digits and "-._~" as "%XX".
std::string PercentEncoded(const std::string& text);
// What a requested address asks of the screen: the markers it holds and
// which signal link it is (the community domain followed by a signal path).
struct ScreenLink {
    enum Signal {
        kNone,
        kChoosePhoto,
        kUserCamera,
        kLogout,
        kUpload,
        kDownload,
        kInviteEmail,
        kEmailSearch,
        kFacebookSearch
    };
    Signal signal = kNone;
    bool noTransition = false;    // "transition=no_transition" (any case)
    bool transitionLeft = false;  // "transition=transition_left"
    bool hasDelete = false;       // "iDelete=" and the pages it drops
    int pagesToRemove = 0;
    bool noBackground = false;  // "bNoBackground"
};
ScreenLink ReadScreenLink(const std::string& url, const std::string& communityDomain);
// A page's count: decimal digits with an optional "-" that fit 32 bits; anything else reads 0.
int PageCount(const std::string& text);
// The badge picture of a count ("badge1.png" ... "badge3_blue.png" by its
// digits); its size is the picture file's.
struct BadgePicture {
    const char* name;
};
BadgePicture BadgePictureOf(int count, bool red);

class CommunityScreen : public LegacyCommunityScreens,
                        public platform::WebViewDelegate,
                        public ovlive::LiveScreen {
public:
    static constexpr double kConnectionCheckSeconds = 25.0;
    static constexpr int kTabs = 4;
    enum Tab { kHome = 0, kInbox = 1, kFriends = 2, kGames = 3 };

    CommunityScreen(ScreenKind kind, CommunityScreenEnvironment environment);
    ~CommunityScreen();
    CommunityScreen(const CommunityScreen&) = delete;
    CommunityScreen& operator=(const CommunityScreen&) = delete;

    // LegacyCommunityScreens
    void NotifyTrophy(int trophy) override;
    void Start(int languageIndex, const std::string& deviceToken, int orientation, bool createAccount,
               bool gotoFriends) override;
    bool IsInOVive() override { return m_isInOVive; }
    void SetMPLogout() override;

    // LiveScreen (any thread)
    void StartAlert(const std::string& text) override;
    void ReloadPage() override;
    void PhotoUploadEnded() override;

    // While the avatar upload runs the edit button and its label are off the
    // header and the spinner shows only for a page request under way (from
    // half a second on); its end stops the spinner and puts them back.
    void StartUploadingPhoto();
    void EndUploadingPhoto();

    // Navigation.
    void GotoUrlAddress(bool reset);
    void GoBack();
    void FooterAction(int tab);  // a value outside 0-3 opens nothing and counts as home
    void OpenLink(platform::ViewId sender);
    void QuitOVIVE();
    void ReleaseAllObjectsFromSuperview();

    // The tablet's rotation query (the device turned to `orientation`):
    // the status bar follows, the first query after a start only places
    // the frame, every later one lays it out again. The phone keeps its
    // layout. Answers whether the screen turns with the device.
    bool ShouldAutorotate(int orientation);
    // The tablet's frame laid out for portrait or landscape.
    void UpdateOrientation(bool portrait);

    // The element of that name when it is on the screen and takes touches
    // ("home", "inbox", "friends", "games", "close", "back", "edit", "add",
    // "info", "message", "interact", "recommend"): pressed; false when there
    // is no such element to press.
    bool Press(const std::string& name);
    // A touch at a screen point: one inside the frame is the screen's; its
    // end on an element presses that element.
    bool Touch(platform::Point point, bool ended);
    // The Interact screen over the page, for the player of that name; a
    // page that then reports a sent invitation tells the game and closes the
    // community screen. The tear-down closes it too.
    void OpenInteract(const std::string& userName);
    void CloseInteract() { m_interactOpen = false; }
    bool InteractOpen() const { return m_interactOpen; }
    // The save file the upload and download links move; cleared at the tear-down.
    void SetSaveFileName(const std::string& name) { m_saveFileName = name; }
    const std::string& SaveFileName() const { return m_saveFileName; }

    // What a signal link that opens a sub-screen (send-mail, the avatar
    // picker; the photo, camera, invitation-mail and search links) does:
    // answers whether one opened. Without one it opens nothing. Either way
    // the page's request is answered no and never reaches the server.
    // The new-message, interact and recommend header buttons ask it with
    // kNone and their names.
    using SubScreenOpener = std::function<bool(ScreenLink::Signal signal, const std::string& url)>;
    static constexpr const char* kNewMessageButton = "new-message";
    static constexpr const char* kInteractButton = "interact";
    static constexpr const char* kRecommendButton = "recommend";
    void SetSubScreenOpener(SubScreenOpener opener) { m_subScreens = std::move(opener); }
    // What the tablet's relayout passes the orientation on to (the sub-screens); may be empty.
    void SetSubScreenRelayout(std::function<void(bool portrait)> relayout) {
        m_subScreenRelayout = std::move(relayout);
    }
    int Language() const { return m_language; }
    // `url` shown as the new root page, or over the page stack (a sub-screen's follow-up page).
    void OpenRootPage(const std::string& url);
    void OpenPage(const std::string& url);
    // The next page change shows without an animation.
    void SkipNextTransition() { m_nTransition = 0; }

    // WebViewDelegate
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView& view, const platform::WebError& error) override;

    // What tests and the program read.
    ScreenKind Kind() const { return m_kind; }
    bool IsTablet() const { return m_kind == ScreenKind::kTablet; }
    bool IsPortrait() const { return m_isPortrait; }
    int CurrentPage() const { return m_currentPage; }
    const std::string& Address() const { return m_address; }
    bool ConnectionWasOk() const { return m_connectionWasOk; }
    std::size_t Pages() const { return m_pages.size(); }
    platform::WebView* TopPage() const { return m_pages.empty() ? nullptr : m_pages.back().view.get(); }
    const std::vector<std::string>& PageTitles() const { return m_titles; }
    platform::ViewId Root() const { return m_root; }
    platform::ViewId TitleLabel() const { return m_title; }
    platform::ViewId Element(const std::string& name) const;
    platform::ViewId TabCaption(int tab) const { return tab >= 0 && tab < kTabs ? m_tabs[tab].caption : 0; }
    platform::ViewId TabMark(int tab) const { return tab >= 0 && tab < kTabs ? m_tabs[tab].mark : 0; }
    platform::ViewId SelectedMark() const { return m_selected; }
    platform::ViewId BlankView() const { return m_blank; }
    platform::ViewId Spinner() const { return m_spinner; }
    // The phone's spare web view, made at its first start and kept (never shown); null on the tablet.
    platform::WebView* SpareWebView() const { return m_spareWebView.get(); }
    // Where the pictures are read from.
    ResourcePlaces Places() const;
    // The badge of the inbox, friends or games tab (0 for home), its count.
    // Pages the next load drops under it, the transition of the next change.
    int PagesToRemove() const { return m_pagesToRemove; }
    int Transition() const { return m_nTransition; }
    bool NoBackground() const { return m_noBackground; }
    platform::ViewId Badge(int tab) const { return tab > 0 && tab < kTabs ? m_tabs[tab].badge : 0; }
    int BadgeCount(int tab) const { return tab > 0 && tab < kTabs ? m_tabs[tab].count : 0; }
    // Whether the tab's caption is white (the current tab) rather than tab blue.
    bool CaptionWhite(int tab) const { return tab >= 0 && tab < kTabs && m_tabs[tab].white; }
    // The status-bar orientation recorded at the start.
    int OrientationBefore() const { return m_orientationBefore; }

private:
    struct Page {
        std::unique_ptr<platform::WebView> view;
        platform::ViewId node = 0;  // where the page lies in the content view
    };
    struct TabViews {
        platform::ViewId mark = 0, button = 0, icon = 0, caption = 0;
        platform::ViewId badge = 0, badgePicture = 0;  // inbox, friends, games
        int count = 0;
        bool white = false;
    };
    enum class HeaderButton { kEdit, kAddFriends, kNewMessage, kInteract, kClose, kInfo, kRecommend, kCount };

    void BuildFrame();
    void PlaceRoot();
    platform::ViewId MakeView(platform::ViewId parent, const platform::Rect& frame, const std::string& image,
                              platform::Colour fallback = platform::Colour{0, 0, 0, 0});
    // The resource file's picture, read once a start and held; null when there is none.
    std::shared_ptr<const platform::ViewPicture> LoadPicture(const std::string& name);
    // Shows the picture `name` on the view, or `fallback` filling it without one.
    void Dress(platform::ViewId view, const std::string& name, platform::Colour fallback);
    // The button's pressed picture ("NAME_on.png") while a touch holds it; 0 puts the last one back.
    void ShowPressed(platform::ViewId view);
    platform::ViewId MakeLabel(platform::ViewId parent, const platform::Rect& frame, const std::string& text);
    void InsertRequestData();
    void SelectTab(int tab);
    platform::Rect PageFrame() const;
    void ShowHeaderButtons(const std::string& sButton);
    void HideHeaderButtons(bool keepClose);
    void ShowButton(HeaderButton which);
    void HideButton(HeaderButton which);
    platform::ViewId ButtonView(HeaderButton which) const;
    void ShowBackButton(bool shown);
    void ShowBlank();
    void HideBlank();
    void MainLoopTick();
    void ConnectionCheck();
    void NotConnectedCheck();
    void SyncPageFrames();
    void SetHeaderTitle(const std::string& text);
    void DrawBadge(int tab, int count);
    void ReadPageValues(platform::WebView& view);

    ScreenKind m_kind;
    CommunityScreenEnvironment m_env;
    int m_language = 0;
    bool m_isInOVive = false;
    bool m_isPortrait = true;
    bool m_firstTime = false;
    int m_deviceOrientation = 0;
    int m_orientation = 1;
    int m_orientationBefore = 0;
    int m_currentPage = kHome;
    int m_nTransition = 1;
    int m_pagesToRemove = 0;
    bool m_noBackground = false;
    bool m_connectionWasOk = false;
    bool m_isStillConnected = true;
    bool m_showCloseButton = false;
    bool m_browserActivity = false;
    std::string m_deviceToken;
    std::string m_userName;
    std::string m_password;
    bool m_autologin = false;
    bool m_mustUploadTrophies = false;
    bool m_interactOpen = false;
    std::string m_interactUserName;
    bool m_quitAsked = false;  // closed at the next tick, never inside a page's callback
    std::string m_address;     // the next page's address
    std::string m_domain;      // the community domain of the signal links
    std::string m_saveFileName;
    std::unique_ptr<platform::WebView> m_spareWebView;
    platform::ViewId m_pressed = 0;  // the header button showing its pressed picture
    std::map<std::string, std::shared_ptr<const platform::ViewPicture>> m_pictures;
    SubScreenOpener m_subScreens;
    std::function<void(bool portrait)> m_subScreenRelayout;

    platform::ViewId m_root = 0, m_holder = 0, m_content = 0, m_headerBar = 0, m_header = 0, m_footer = 0;
    platform::ViewId m_title = 0, m_back = 0, m_backLabel = 0, m_blank = 0, m_spinner = 0, m_selected = 0;
    platform::ViewId m_buttons[static_cast<int>(HeaderButton::kCount)] = {};
    platform::ViewId m_editLabel = 0;
    TabViews m_tabs[kTabs];
    std::vector<Page> m_pages;
    std::vector<std::string> m_titles;
    platform::TimerId m_connectionTimer = 0;
    platform::TimerId m_tick = 0;
    platform::TimerId m_notConnectedTimer = 0;  // restarted by every page request
    platform::TimerId m_activityNotificationTimer = 0;

    // Handed over from the worker thread.
    std::atomic<bool> m_reloadAsked{false};
    std::atomic<bool> m_photoUploadEnded{false};
    std::mutex m_alertLock;
    std::vector<std::string> m_alerts;
};

// The tablet's and the phone's controller.
class oviveViewControllerIPad final : public CommunityScreen {
public:
    explicit oviveViewControllerIPad(CommunityScreenEnvironment environment)
        : CommunityScreen(ScreenKind::kTablet, std::move(environment)) {}
};
class oviveViewController final : public CommunityScreen {
public:
    explicit oviveViewController(CommunityScreenEnvironment environment)
        : CommunityScreen(ScreenKind::kPhone, std::move(environment)) {}
};

}  // namespace ovlive2
