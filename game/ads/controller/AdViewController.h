#pragma once
// The one object through which the game shows interstitials and earns free
// cash. For every placement it asks the redirect server's placement script
// for network tokens ("INTERSTITIALS:A|B", "FREE:...", "CINEMA:...") and
// tries the networks in that order until one shows something: the maker's
// own pages in the HTML interstitial, the outside networks simulated
// (platform/ads). Every query is encoded (AdQuery.h) and sent through the
// main loop's URL loader (13 s, no cache); answers are matched to their
// kind by load handle. Rewards and balances go to the observers the glue
// installs; IsInShowFreeCash tells the frame driver to pause the game while
// a full-screen free-cash screen is up. The banner half (AdBanner.cpp)
// walks the banner script's network list into a strip at the bottom centre
// of the view it is added to, and runs the full-screen video ad the maker's
// web banner can open. The program owns one. Main thread.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/controller/AdQuery.h"
#include "game/ads/controller/OrvelleInterstitial.h"
#include "platform/ads/SimAdNetworks.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"
#include "platform/web/WebView.h"

namespace game::ads {

// The tokens after `prefix`, split at "|" (an empty remainder is one empty
// token); false when the answer does not begin with the prefix.
bool SplitPlacementAnswer(const std::string& answer, const std::string& prefix,
                          std::vector<std::string>& tokens);
// 0 for a currency beginning "Rubies", 1 "Coins", 2 "XP", -1 any other.
int AwardKind(const std::string& currency);
// The paying-user answer: false when it is not a JSON object (nothing read).
bool ReadPayingUserAnswer(const std::string& body, bool& excludeBanners, bool& excludeInterstitials);
// The ad language index as the controller keeps it: 11 or more (or below 0) is 0.
int ClampAdLanguage(int index);
// "EN" ... "TR" of a kept index.
const char* ControllerLanguageCode(int index);

// The banner kind a token of the banner list starts: "APPLE" 1, "ORVELLE" 2,
// "TAPJOY" 3, "FLURRY" 4 (shows nothing), "BURSTLY" 5; 0 any other.
int BannerKindOfToken(const std::string& token);
// The strip of a kind (points).
platform::Size BannerViewSize(int kind, bool tablet);

// What the web banner's and the video page's link policy does with one address.
enum class BannerLinkAction { kStore, kOutside, kVideo, kSignalBack, kGoto, kLoad };
struct BannerLinkBases {
    std::string redirect;               // the redirect server
    std::string makerSite;              // the maker's web site
    std::vector<std::string> storeWeb;  // the store's web-link prefixes
};
BannerLinkAction ClassifyBannerLink(const std::string& url, const BannerLinkBases& bases);
// A "video:" target the video ad may load: https, or plain http to this machine.
bool IsVideoAddressAllowed(const std::string& address);

// The video ad turned to an orientation of the portrait screen `screen`:
// the view's bounds, its centre and transform, its buttons' frames in its
// bounds and the spinner's. False outside orientations 1 to 4.
struct VideoAdLayout {
    platform::Rect bounds;
    platform::Point centre;
    platform::Affine transform;
    platform::Rect close, corner, spinner;
};
bool LayOutVideoAd(int orientation, platform::Size screen, VideoAdLayout& layout);

struct AdAlertText {
    const char* message;
    const char* button;  // "OK", "Acep." for SP
};
AdAlertText NoFreeCashAlert(int languageIndex);
AdAlertText NoConnectionAlert(int languageIndex);

// The outside services' identifiers the free-cash and banner queries name
// (placeholders: the simulated networks need no keys).
struct AdNetworkIds {
    std::string tapjoyAppId = "00000000-0000-4000-8000-000000000001";
    std::string tapjoySecret = "PLACEHOLDERSECRET000";
    std::string tapjoyPlacement = "00000000-0000-4000-8000-000000000002";
    std::string flurryKey = "PLACEHOLDERFLURRY000";
    std::string adColonyAppId = "app0000000000000";
    std::string adColonyZoneId = "z0000000000000";
    std::string burstlyPublisher = "PLACEHOLDER-PUBLISHER0";
    std::string burstlyOfferWallZone = "0000000000000000001";
    std::string burstlyOfferBannerZone = "0000000000000000002";
    std::string burstlyInterstitialZone = "1";
    std::string chartboostAppId = "000000000000000000000000 ";
};

struct AdControllerSettings {
    std::string redirectBase;
    std::string key;
    AdDeviceValues device;
    AdNetworkIds ids;
    double timeoutSeconds = 13.0;
    std::function<long long()> now;               // seconds since the epoch, for the start-up query
    std::function<void(const std::string&)> log;  // empty: standard error
    // Shows a platform alert through the game's queue; empty: AddNativePopup.
    std::function<void(const std::string& message, const std::string& button)> alert;

    // The banner half: the views the controller's view and the video ad are
    // made in, the portrait screen (points) and whether it is a tablet, the
    // web views (in the program's stack), the outside opener (the opener's
    // rule; false when refused), the in-game link command, the timers of the
    // video's watchdog, the maker's site and static images and the store's
    // web links. Without views or web views no banner is made.
    platform::ViewTree* views = nullptr;
    platform::Size screen{320.0f, 480.0f};
    bool tablet = false;
    std::function<std::unique_ptr<platform::WebView>(platform::WebViewDelegate*)> makeView;
    std::function<bool(const std::string& url)> openOutside;
    std::function<void(const std::string& command)> gotoLink;
    platform::MainLoopTimers* timers = nullptr;
    std::string makerSite;
    std::string staticImages;
    std::vector<std::string> storeWebLinks;
    // Shows the video ad's view (its buttons) over the game, in portrait
    // points turned to the orientation, or takes it away; unset: not drawn.
    std::function<void(platform::ViewId view, int orientation, bool shown)> overGame;
};

class AdViewController : private platform::UrlLoaderDelegate,
                         private platform::AdNetworkListener,
                         private platform::WebViewDelegate,
                         private OrvelleInterstitialDelegate {
public:
    using BalanceObserver = void (*)(void* caller, long balance);
    using AwardObserver = void (*)(void* caller, int kind, int amount);
    static constexpr int kLargestAward = 10000;

    AdViewController(platform::UrlLoader& loader, platform::SimAdNetworks& networks,
                     OrvelleInterstitial& interstitial, AdControllerSettings settings);
    ~AdViewController() override;
    AdViewController(const AdViewController&) = delete;
    AdViewController& operator=(const AdViewController&) = delete;

    void SetBurstlyUpdatedCashCallback(BalanceObserver observer, void* caller);
    void SetAdColonyAwardedVCashCallback(AwardObserver observer, void* caller);
    void SetInterstitialChangeStateCallback(std::function<void(int)> observer);
    // Start-up: clears the flags, keeps the version and code, sends the start-up tracking query.
    void InitPartners(int languageIndex, const std::string& gameVersion, const std::string& gameCode);

    // Each true when its query was sent.
    bool ShowFreeCash(int languageIndex, const std::string& gameCode, int orientation);
    bool ShowInterstitial(int languageIndex, const std::string& gameCode, const std::string* tags = nullptr);
    bool ShowInterstitialWithTags(const std::string& tags);
    bool ShowCinema(int languageIndex, const std::string& gameCode);
    // Opens the first free-cash network's offer wall.
    void ShowTapjoyOffers();

    bool IsInShowFreeCash() const { return m_inShowFreeCash; }
    bool IsCallToFreeCashActive() const { return m_callToFreeCash; }
    bool FlurryCallActive() const { return m_flurryCall; }
    bool IsCallToCinemaActive() const { return m_callToCinema; }
    bool IsInCinema() const { return m_inCinema; }
    bool ShouldCheckForTJReward() const { return m_checkTapjoyRewards; }
    bool ShouldCheckForFlurryReward() const { return m_checkFlurryRewards; }
    bool HasFreeCashList() const { return m_freeCashList.has_value(); }
    bool HasInterstitialList() const { return m_interstitialList.has_value(); }

    long GetBurstlyBalance() const;
    void DecreaseBurstlyBalance(int amount);
    // Lowers the balance by a claim the network applies once.
    void ClaimBurstlyBalance(int amount, const std::string& claim,
                             std::function<void(platform::SimAdNetworks::ClaimOutcome)> done);
    void CheckForBurstlyUpdate();

    void SetIsPAU(bool paying);
    bool IsPayingUserCheckDone() const { return m_pauDone; }
    bool IsPayingUserCheckRunning() const { return m_pauRunning; }
    void CappVideoForProvider(const std::string& provider);

    // What an answer of the placement script does for its placement
    // (interstitial, free cash or cinema: the running flag cleared, the list
    // walked); the loader's answers come here, and the fuzz target's.
    void ReadPlacementAnswer(platform::AdPlacement placement, const std::string& body);

    // --- banners ---
    // Keeps the code, position, alignment and orientation, applies the
    // paying-user gate and asks the placement script for the banner list;
    // true when the query was sent.
    bool ShowBanner(int languageIndex, const std::string& gameCode, int x, int y, int align, int orientation);
    // Starts one kind (the walk's step).
    void ShowBannerUsingAdType(int kind);
    void HideBanner();
    bool BannerIsVisible() const { return m_bannerVisible; }
    int AdType() const { return m_adType; }
    // The controller's view (the strip's parent), made on first use; the
    // shell adds it to its root view.
    platform::ViewId View();
    // The strip of the network kinds (0 for the web banner or none).
    platform::ViewId NetworkBannerView() const { return m_networkBanner; }
    platform::WebView* WebBanner() { return m_webBanner.get(); }
    // The banner answer, as the loader's answer reads it (and the fuzz target's).
    void ReadBannerAnswer(const std::string& body);
    // --- the video ad ---
    void ShowVideoAdFromUrl(const std::string& url);
    void DismissVideoAdAction();
    void RemoveVideoAd();
    bool IsInVideoAd() const { return m_inVideoAd; }
    platform::WebView* VideoView() { return m_videoPage.get(); }
    platform::ViewId VideoViewId() const { return m_videoView; }
    platform::ViewId VideoCloseButton() const { return m_videoClose; }
    platform::ViewId VideoCornerButton() const { return m_videoCorner; }
    int VideoOrientation() const { return m_orientation; }

    // 2 idle, 0 requested to shown, 1 on screen.
    int GetInterstitialsState() const;
    int InterstitialState() const { return m_interstitialState; }

private:
    enum class Kind { kFreeCash, kInterstitial, kCinema, kCapping, kPayingUser, kTracking, kBanner, kImage };
    struct Request {
        Kind kind;
        std::string body;
        std::string path;  // an image: where it came from
        int status = 0;
    };

    // UrlLoaderDelegate
    void DidReceiveResponse(platform::LoadHandle load, int status,
                            const platform::HeaderList& headers) override;
    void DidReceiveData(platform::LoadHandle load, const std::string& bytes) override;
    void DidFinish(platform::LoadHandle load) override;
    void DidFail(platform::LoadHandle load, const platform::WebError& error) override;
    // AdNetworkListener
    void OnAdEvent(const platform::AdEvent& event) override;
    void OnInterstitialEvent(const platform::AdEvent& event);
    void OnFreeCashEvent(const platform::AdEvent& event);
    // WebViewDelegate: the web banner and the video page
    bool ShouldStartLoad(platform::WebView& view, const std::string& url,
                         platform::NavigationType type) override;
    void DidFinishLoad(platform::WebView& view) override;
    void DidFail(platform::WebView& view, const platform::WebError& error) override;
    void OnBannerEvent(const platform::AdEvent& event);
    void NextBanner();
    void BannerDidLoadAd();
    void BannerDidFailToLoadAd();
    void LoadOrvelleBanner();
    void VideoWatchdogTick();
    void StopVideoWatchdog();
    void CloseVideo(bool script);
    void ImageArrived(const std::string& path, const std::string& body);
    // OrvelleInterstitialDelegate
    void OrvelleInterstitialDidFinishLoading(int type) override;
    void OrvelleInterstitialDidFailToLoad(int type) override;
    void OrvelleInterstitialEnded(int type) override;

    bool Send(Kind kind, const std::string& script, const std::string& plain);
    bool Running(Kind kind) const;
    std::string DeviceQuery() const;
    bool PayingUserGate(const char* what);
    void CheckPAU();
    void SetInterstitialState(int state);
    void AnswerFreeCash(const std::string& body);
    void AnswerInterstitial(const std::string& body);
    void AnswerCinema(const std::string& body);
    void AnswerPayingUser(const std::string& body);
    void NextInterstitial();
    void NextFreeCash();
    void NextCinema();
    void FlurryFailed();
    void NoFreeCash();
    void Award(const std::string& currency, long long amount);
    void Log(const std::string& line) const;

    platform::UrlLoader& m_loader;
    platform::SimAdNetworks& m_networks;
    OrvelleInterstitial& m_interstitial;
    AdControllerSettings m_settings;
    std::map<platform::LoadHandle, Request> m_requests;

    std::string m_gameCode;
    std::string m_gameVersion;
    int m_language = 0;
    int m_orientation = 3;
    bool m_inShowFreeCash = false;
    bool m_callToFreeCash = false;
    bool m_flurryCall = false;
    bool m_flurryInterstitialSpace = false;
    bool m_inCinema = false;
    bool m_callToCinema = false;
    bool m_pau = false, m_pauRunning = false, m_pauDone = false;
    bool m_excludeBanners = false, m_excludeInterstitials = false;
    int m_interstitialState = 0;
    bool m_checkTapjoyRewards = false;
    bool m_checkFlurryRewards = false;
    std::optional<std::deque<std::string>> m_interstitialList, m_freeCashList, m_cinemaList;
    std::function<void(int)> m_stateObserver;
    // The banner half.
    int m_adType = 0;
    bool m_bannerVisible = false;
    int m_bannerX = 0, m_bannerY = 0, m_bannerAlign = 0;
    std::string m_bannerLang = "EN";
    std::optional<std::deque<std::string>> m_bannerList;
    platform::ViewId m_view = 0;
    platform::ViewId m_networkBanner = 0;
    std::unique_ptr<platform::WebView> m_webBanner;
    bool m_inVideoAd = false;
    bool m_videoLoaded = false;
    std::unique_ptr<platform::WebView> m_videoPage;
    platform::ViewId m_videoView = 0, m_videoClose = 0, m_videoCorner = 0, m_spinner = 0;
    platform::TimerId m_videoTimer = 0;
    std::string m_closeImage, m_closeImageOn;
    BalanceObserver m_balanceObserver = nullptr;
    void* m_balanceCaller = nullptr;
    AwardObserver m_awardObserver = nullptr;
    void* m_awardCaller = nullptr;
};

}  // namespace game::ads
