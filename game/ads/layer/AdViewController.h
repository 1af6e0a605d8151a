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
// a full-screen free-cash screen is up. The program owns one. Main thread.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/layer/AdQuery.h"
#include "game/ads/layer/OrvelleInterstitial.h"
#include "platform/ads/SimAdNetworks.h"
#include "platform/web/UrlLoader.h"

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
};

class AdViewController : private platform::UrlLoaderDelegate,
                         private platform::AdNetworkListener,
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
    void CheckForBurstlyUpdate();

    void SetIsPAU(bool paying);
    bool IsPayingUserCheckDone() const { return m_pauDone; }
    bool IsPayingUserCheckRunning() const { return m_pauRunning; }
    void CappVideoForProvider(const std::string& provider);

    // What an answer of the placement script does for its placement
    // (interstitial, free cash or cinema: the running flag cleared, the list
    // walked); the loader's answers come here, and the fuzz target's.
    void ReadPlacementAnswer(platform::AdPlacement placement, const std::string& body);

    // 2 idle, 0 requested to shown, 1 on screen.
    int GetInterstitialsState() const;
    int InterstitialState() const { return m_interstitialState; }

private:
    enum class Kind { kFreeCash, kInterstitial, kCinema, kCapping, kPayingUser, kTracking };
    struct Request {
        Kind kind;
        std::string body;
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
    BalanceObserver m_balanceObserver = nullptr;
    void* m_balanceCaller = nullptr;
    AwardObserver m_awardObserver = nullptr;
    void* m_awardCaller = nullptr;
};

}  // namespace game::ads
