/*
 * Runs the interstitial, free-cash and cinema placements: a query goes out enciphered, its answer
 * is a list of provider tokens, and these are tried in turn until one takes the screen. Open loads
 * sit in m_requests by handle, and DidFinish and DidFail route them by kind. Events from the
 * networks and the maker's pages then end the list or move it on. The placements share busy flags
 * and lists that hold back new requests, so a path that ends must clear what it set. InitPartners
 * comes first, as it resets this state and sets the version the queries carry.
 */
#include "game/ads/controller/AdViewController.h"

#include <json/value.h>

#include <cstdio>
#include <utility>

#include "game/gui/NativePopupMgr.h"
#include "platform/social/SimNetTransport.h"

namespace game::ads {

namespace {

using platform::AdEvent;
using platform::AdEventKind;
using platform::AdPlacement;

// The placement script of every placement query.
const char* const kPlacementScript = "appleads.php";

// With position 0, rfind tries only the start of the text instead of searching all of it.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A member's "string form": texts as they are, numbers and booleans written out.
std::string StringForm(const Json::Value& value) {
    // Lets "1", 1 and true all compare equal to "1". Null, fractions, arrays and objects fall
    // through to the empty text, so a missing member reads as not set.
    if (value.isString()) return value.asString();
    if (value.isBool()) return value.asBool() ? "1" : "0";
    // Numbers past 64 bits' range read as nothing: jsoncpp throws on them.
    if (value.isInt64()) return std::to_string(value.asInt64());
    // Reached only by values above the signed 64-bit maximum, since smaller whole numbers pass the
    // test before it.
    if (value.isUInt64()) return std::to_string(value.asUInt64());
    return std::string();
}

}  // namespace

// Empty tokens are kept: "FREE:A||B" gives "A", "" and "B", and "FREE:" alone gives one empty
// token. Success therefore means at least one token, and an answer without the prefix leaves the
// list empty.
bool SplitPlacementAnswer(const std::string& answer, const std::string& prefix,
                          std::vector<std::string>& tokens) {
    tokens.clear();
    if (answer.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t start = prefix.size();
    while (true) {
        const std::size_t bar = answer.find('|', start);
        tokens.push_back(answer.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return true;
        start = bar + 1;
    }
}

// Matches the beginning only, with case: "Coins_50" is 1, "coins" is -1.
// AdServerMgr::OnCurrencyAwarded relies on these numbers.
int AwardKind(const std::string& currency) {
    if (StartsWith(currency, "Rubies")) return 0;
    if (StartsWith(currency, "Coins")) return 1;
    if (StartsWith(currency, "XP")) return 2;
    return -1;
}

// On false both outputs keep the caller's values. On true a flag is set only by a member that
// reads as "1".
bool ReadPayingUserAnswer(const std::string& body, bool& excludeBanners, bool& excludeInterstitials) {
    Json::Value value;
    if (!platform::ParseAnswerJson(body, value) || !value.isObject()) return false;
    excludeBanners = StringForm(value["banners"]) == "1";
    excludeInterstitials = StringForm(value["interstitials"]) == "1";
    return true;
}

AdViewController::AdViewController(platform::UrlLoader& loader, platform::SimAdNetworks& networks,
                                   OrvelleInterstitial& interstitial, AdControllerSettings settings)
    : m_loader(loader), m_networks(networks), m_interstitial(interstitial), m_settings(std::move(settings)) {
    // Both parties now hold this object's address, which the destructor has to take back.
    m_networks.SetListener(this);
    m_interstitial.SetDelegate(this);
}

AdViewController::~AdViewController() {
    // The loader was given this object as the listener of these loads, so they are cancelled
    // before it goes; otherwise a late answer would reach a deleted controller.
    for (const auto& [load, request] : m_requests) m_loader.Cancel(load);
    StopVideoWatchdog();
    if (m_webBanner != nullptr) m_webBanner->SetDelegate(nullptr);
    if (m_videoPage != nullptr) m_videoPage->SetDelegate(nullptr);
    if (m_settings.views != nullptr) {
        if (m_videoView != 0) m_settings.views->Destroy(m_videoView);
        if (m_view != 0) m_settings.views->Destroy(m_view);
    }
    m_networks.SetListener(nullptr);
    m_interstitial.SetDelegate(nullptr);
}

void AdViewController::Log(const std::string& line) const {
    if (m_settings.log) {
        m_settings.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

void AdViewController::SetBurstlyUpdatedCashCallback(BalanceObserver observer, void* caller) {
    m_balanceObserver = observer;
    m_balanceCaller = caller;
}

void AdViewController::SetAdColonyAwardedVCashCallback(AwardObserver observer, void* caller) {
    m_awardObserver = observer;
    m_awardCaller = caller;
}

void AdViewController::SetInterstitialChangeStateCallback(std::function<void(int)> observer) {
    m_stateObserver = std::move(observer);
}

void AdViewController::InitPartners(int languageIndex, const std::string& gameVersion,
                                    const std::string& gameCode) {
    m_inShowFreeCash = m_callToFreeCash = m_inCinema = m_callToCinema = false;
    m_pau = m_pauRunning = m_pauDone = m_excludeBanners = m_excludeInterstitials = false;
    m_gameVersion = gameVersion;
    m_gameCode = gameCode;
    // Assigned directly, not through SetInterstitialState, so the reset is not announced as an
    // ended interstitial.
    m_interstitialState = 0;
    // Drops an observer installed earlier, so SetInterstitialChangeStateCallback has to be called
    // after InitPartners.
    m_stateObserver = nullptr;
    m_language = ClampAdLanguage(languageIndex);
    const AdDeviceValues& d = m_settings.device;
    // Formatted once and used for both date fields, so the two cannot differ by a second.
    const std::string date = FormatTrackingDate(m_settings.now ? m_settings.now() : std::time(nullptr));
    std::string text = "game=" + gameCode + "&country=" + d.country +
                       "&lg=" + ControllerLanguageCode(m_language) + "&ver=1.7.0&d=" + d.model +
                       "&f=" + d.firmware + "&udid=" + d.macUpper + "&date_r=" + date +
                       "&g_ver=" + gameVersion + "&dt=0&ddate=" + date + "&igp_rev=2";
    // Removes the spaces from everything gathered so far, so a version "1.2 b" goes out as "1.2b".
    // The two identifiers are appended afterwards, untouched.
    std::erase(text, ' ');
    Send(Kind::kTracking, "iadsdkinitializing.php",
         text + "&idfa=" + d.advertisingId + "&idfv=" + d.vendorId);
}

// The common head of the placement and paying-user queries. It reads m_gameCode and m_language, so
// the Show methods store these before calling it.
std::string AdViewController::DeviceQuery() const {
    const AdDeviceValues& d = m_settings.device;
    return "game_code=" + m_gameCode + "&udid=" + d.macUpper + "&idfa=" + d.advertisingId +
           "&idfv=" + d.vendorId + "&d=" + d.model + "&f=" + d.firmware +
           "&lg=" + ControllerLanguageCode(m_language);
}

// DidFinish and DidFail erase the entry before they act on it, so a kind no longer counts as
// running while its own answer is handled.
bool AdViewController::Running(Kind kind) const {
    for (const auto& [load, request] : m_requests)
        if (request.kind == kind) return true;
    return false;
}

// True means only that the load has started; its result comes later through DidFinish or DidFail.
// After false no entry exists and no callback follows, so the caller must undo or withhold its own
// busy flag.
bool AdViewController::Send(Kind kind, const std::string& script, const std::string& plain) {
    std::string address;
    if (!MakeScriptAddress(m_settings.redirectBase, script, plain, m_settings.key, address)) {
        Log("AD script: no address for " + script + " (no query key or cipher)");
        return false;
    }
    // The clear query names the device: only the script is logged.
    Log("AD script: URL: " + script);
    platform::UrlLoadRequest request;
    request.url = address;
    request.timeoutSeconds = m_settings.timeoutSeconds;
    request.reloadIgnoringCache = true;
    const platform::LoadHandle load = m_loader.Start(request, *this);
    if (load == 0) return false;
    // The entry exists only once Start has returned, and the callbacks ignore handles they cannot
    // find, so the loader has to answer after Start and not inside it.
    m_requests[load] = Request{kind, std::string(), std::string(), 0};
    return true;
}

// 0 is idle, 1 a query on its way, 2 choosing from the list, 3 waiting for a provider and 4 an
// interstitial on screen. The observer hears of 1 as 0, of 4 as 1 and of 0 as 2; states 2 and 3
// are steps within one request and stay silent.
void AdViewController::SetInterstitialState(int state) {
    m_interstitialState = state;
    if (!m_stateObserver) return;
    if (state == 1) m_stateObserver(0);
    if (state == 4) m_stateObserver(1);
    if (state == 0) m_stateObserver(2);
}

// Uses the observer's numbers: 2 when idle, 1 on screen, and 0 for the states between, so 3
// answers the same as 1.
int AdViewController::GetInterstitialsState() const {
    if (m_interstitialState == 0) return 2;
    return m_interstitialState == 4 ? 1 : 0;
}

// --- the paying-user gate ---------------------------------------------------

bool AdViewController::PayingUserGate(const char* what) {
    // Users not marked as paying pass at once. A paying user passes only after an answer has been
    // read: until then a request is refused, and if no check is running the refusal starts one, so
    // a failed check is repeated on demand.
    if (!m_pau) return true;
    if (m_pauRunning) {
        Log(std::string(what) + " skipped:PAU check in progress");
        return false;
    }
    if (!m_pauDone) {
        CheckPAU();
        Log(std::string(what) +
            " skipped:PAU verification failed. PAU re-checking will be performed at this time.");
        return false;
    }
    // Only the exact text "interstitial" selects the interstitial exclusion; other texts are
    // judged by the banner one.
    if (std::string(what) == "interstitial" ? m_excludeInterstitials : m_excludeBanners) {
        Log(std::string(what) + " skipped:PAU");
        return false;
    }
    return true;
}

void AdViewController::SetIsPAU(bool paying) {
    if (paying) {
        // Repeating true does not ask the server again. Setting false first forgets the answer, so
        // the next true starts a fresh check.
        if (m_pau) return;
        m_pau = true;
        CheckPAU();
        return;
    }
    // m_pauRunning is left alone: a load still open clears it itself when it finishes or fails.
    m_pau = m_excludeBanners = m_excludeInterstitials = m_pauDone = false;
}

void AdViewController::CheckPAU() {
    if (m_pauRunning) return;
    // Takes Send's result, so a query that could not start does not block the next check.
    m_pauRunning = Send(Kind::kPayingUser, "ads_server.php",
                        DeviceQuery() + "&game_ver=" + m_gameVersion + "&check_pau=1&igp_rev=2");
}

// The answer is read into locals first. An unreadable one changes neither exclusions nor
// m_pauDone, so PayingUserGate will check again if no earlier answer was read.
void AdViewController::AnswerPayingUser(const std::string& body) {
    bool banners = false, interstitials = false;
    if (!ReadPayingUserAnswer(body, banners, interstitials)) {
        Log("PAU check: the answer is no JSON object");
        return;
    }
    m_excludeBanners = banners;
    m_excludeInterstitials = interstitials;
    m_pauDone = true;
}

// Nothing waits for this query: DidFinish drops its answer, and a failure is only logged.
void AdViewController::CappVideoForProvider(const std::string& provider) {
    const AdDeviceValues& d = m_settings.device;
    Send(Kind::kCapping, "ads_capping.php",
         "game=" + m_gameCode + "&udid=" + d.macUpper + "&idfa=" + d.advertisingId + "&idfv=" + d.vendorId +
             "&provider=" + provider);
}

// --- interstitials ----------------------------------------------------------

bool AdViewController::ShowInterstitial(int languageIndex, const std::string& gameCode,
                                        const std::string* tags) {
    if (!PayingUserGate("interstitial")) return false;
    if (Running(Kind::kInterstitial) || m_freeCashList || m_inShowFreeCash || m_callToFreeCash) return false;
    // Stored only after the refusals above, because a list still being worked through passes the
    // same two values to the maker's pages.
    m_gameCode = gameCode;
    m_language = ClampAdLanguage(languageIndex);
    std::string plain = DeviceQuery() + "&interstitials=1&game_ver=" + m_gameVersion + "&igp_rev=2";
    if (tags != nullptr) plain += "&tags=" + *tags;
    if (!Send(Kind::kInterstitial, kPlacementScript, plain)) return false;
    // Set only once the query has left, so the observer does not hear of a request that could not
    // start.
    SetInterstitialState(1);
    return true;
}

// Repeats the language and game code last stored by InitPartners or a Show call.
bool AdViewController::ShowInterstitialWithTags(const std::string& tags) {
    return ShowInterstitial(m_language, m_gameCode, &tags);
}

void AdViewController::AnswerInterstitial(const std::string& body) {
    std::vector<std::string> tokens;
    if (!SplitPlacementAnswer(body, "INTERSTITIALS:", tokens)) {
        SetInterstitialState(0);
        return;
    }
    // While this list is engaged a request is in progress, and late events test it to see whether
    // they still matter. "INTERSTITIALS:YUME|CHARTBOOST" skips the first token and fetches the
    // second.
    m_interstitialList.emplace(tokens.begin(), tokens.end());
    SetInterstitialState(2);
    NextInterstitial();
}

// A token is taken off before it is tried, so a failure event can simply call this again to reach
// the next one. Returning from inside the loop means a provider is pending and its event will
// continue or end the request.
void AdViewController::NextInterstitial() {
    while (m_interstitialList && !m_interstitialList->empty()) {
        const std::string token = m_interstitialList->front();
        m_interstitialList->pop_front();
        if (token == "ORVELLE") {
            SetInterstitialState(3);
            if (m_interstitial.ShowOnView(m_language, m_gameCode, m_gameVersion, 0)) return;
            // A page already open (or no address): left at 3, no interstitial would ever be asked again.
            SetInterstitialState(2);
            continue;
        }
        if (token == "YUME") {
            Log("YUME interstitials not activated in AdsServer, skipping!");
            continue;
        }
        if (token == "CHARTBOOST" || token == "BURSTLY" || token == "TAPJOY" || token == "FLURRY") {
            if (token == "FLURRY") {
                // One network serves two placements. m_flurryCall marks a call still open, and
                // m_flurryInterstitialSpace tells a later dismissal whether an interstitial state
                // has to be ended.
                m_flurryCall = true;
                m_flurryInterstitialSpace = true;
            }
            // Goes in before Fetch, so an event raised during the call replaces it instead of
            // being overwritten.
            SetInterstitialState(3);
            m_networks.Fetch(token, AdPlacement::kInterstitial);
            return;
        }
        // An unknown token is skipped.
    }
    // A failure reported when no list is left also ends here, which brings the state back to 0.
    SetInterstitialState(0);
    m_interstitialList.reset();
}

void AdViewController::OnInterstitialEvent(const AdEvent& event) {
    const std::string& token = event.token;
    switch (event.kind) {
        case AdEventKind::kReady:
            if (token == "TAPJOY") {
                Log("Tapjoy FullScreenAd loaded");
                if (!m_interstitialList) return;
                if (m_networks.Show(token)) {
                    // Tapjoy is marked as on screen here, once Show succeeded; the other networks
                    // are marked when their kAboutToShow event arrives.
                    m_inShowFreeCash = true;
                    m_interstitialList.reset();
                    SetInterstitialState(4);
                }
                return;
            }
            if (token == "CHARTBOOST") Log("Chartboost interstitial cached");
            m_networks.Show(token);
            return;
        case AdEventKind::kFailed:
            if (token == "CHARTBOOST") {
                Log("failure to load interstitial at location Default");
                // Counts only while a provider is awaited. A failure reported in another state
                // must not move the list on.
                if (m_interstitialState != 3) return;
            } else if (token == "BURSTLY") {
                m_inShowFreeCash = false;
                Log("Failed to load interstitial: BURSTLY");
            } else if (token == "TAPJOY") {
                Log("Tapjoy FullScreenAd error loading");
                if (!m_interstitialList) return;
            } else if (token == "FLURRY") {
                FlurryFailed();
                return;
            }
            // State 2 marks the choice as open again; NextInterstitial then sets 3 for the next
            // provider or 0 at the end.
            SetInterstitialState(2);
            NextInterstitial();
            return;
        case AdEventKind::kAboutToShow:
            if (token == "CHARTBOOST") {
                SetInterstitialState(4);
            } else if (token == "BURSTLY") {
                m_inShowFreeCash = true;
                m_interstitialList.reset();
                SetInterstitialState(4);
            } else if (token == "FLURRY") {
                m_inShowFreeCash = true;
                // This network may have been called from either placement, so both lists are
                // dropped, and state 4 is set only if an interstitial was wanted.
                m_freeCashList.reset();
                if (m_interstitialList) {
                    m_interstitialList.reset();
                    SetInterstitialState(4);
                }
            }
            return;
        case AdEventKind::kDismissed:
        case AdEventKind::kOfferWallClosed:
            if (token == "CHARTBOOST") {
                m_interstitialList.reset();
                SetInterstitialState(0);
            } else if (token == "BURSTLY") {
                m_inShowFreeCash = false;
                // The new balance comes back as a kBalance event, which OnAdEvent passes to the
                // balance observer.
                m_networks.RefreshBalance("BURSTLY");
                SetInterstitialState(0);
            } else if (token == "TAPJOY") {
                m_inShowFreeCash = false;
                // Only an interstitial that was on screen is ended; a request in another state
                // keeps its place.
                if (m_interstitialState == 4) SetInterstitialState(0);
                // Stays set until the next ShowFreeCash lowers it.
                m_checkTapjoyRewards = true;
            } else if (token == "FLURRY") {
                m_inShowFreeCash = m_flurryCall = false;
                if (m_flurryInterstitialSpace) SetInterstitialState(0);
                m_checkFlurryRewards = true;
            }
            return;
        default:
            return;
    }
}

void AdViewController::FlurryFailed() {
    // Lets one failure count per call: a repeated report finds the flag cleared. It is cleared
    // before the list moves on, because a further FLURRY token sets it again.
    if (!m_flurryCall) return;
    m_inShowFreeCash = m_flurryCall = false;
    if (m_freeCashList) {
        NextFreeCash();
    } else if (m_interstitialList) {
        SetInterstitialState(2);
        NextInterstitial();
    }
}

// --- free cash --------------------------------------------------------------

bool AdViewController::ShowFreeCash(int languageIndex, const std::string& gameCode, int orientation) {
    // Together these cover a request's whole life: the query on its way, the list being tried and
    // the ad on screen.
    if (Running(Kind::kFreeCash) || m_freeCashList || m_inShowFreeCash || m_callToFreeCash) return false;
    m_orientation = orientation;
    m_gameCode = gameCode;
    m_language = ClampAdLanguage(languageIndex);
    // Lowered so that the next wall to close raises them anew; the manager's Poll opens a window
    // only on a change to true.
    m_checkTapjoyRewards = m_checkFlurryRewards = false;
    const AdNetworkIds& ids = m_settings.ids;
    const std::string qa =
        "FLURRYAPIKEY_" + ids.flurryKey + "_TAPJOYAPPID_" + ids.tapjoyAppId + "_TAPJOYSECRET_" +
        ids.tapjoySecret + "_ADCOLONY_APPID_" + ids.adColonyAppId + "_ADCOLONY_ZONEID_" + ids.adColonyZoneId +
        "_BURSTLY_PUBID_" + ids.burstlyPublisher + "_BURSTLY_OFFERWALL_ZONEID_" + ids.burstlyOfferWallZone +
        "_BURSTLY_OFFERBANNER_ZONEID_" + ids.burstlyOfferBannerZone + "_BURSTLY_INTERSTITIAL_ZONEID_" +
        ids.burstlyInterstitialZone + "_CHARTBOOST_APPID_" + ids.chartboostAppId;
    m_callToFreeCash =
        Send(Kind::kFreeCash, kPlacementScript,
             DeviceQuery() + "&freecash=1&qainf=" + qa + "&game_ver=" + m_gameVersion + "&igp_rev=2");
    // No query went out: free cash stays askable.
    return m_callToFreeCash;
}

// Shown after an answer without the prefix, a failed load or a list that ran out. A request that
// ShowFreeCash refuses stays silent and is told by its false result.
void AdViewController::NoFreeCash() {
    const AdAlertText text = NoFreeCashAlert(m_language);
    if (m_settings.alert)
        m_settings.alert(text.message, text.button);
    else
        AddNativePopup(text.message, nullptr, text.button, false, nullptr, nullptr);
}

void AdViewController::AnswerFreeCash(const std::string& body) {
    // Cleared before the answer is read, so that a bad answer also leaves free cash askable.
    m_callToFreeCash = false;
    std::vector<std::string> tokens;
    if (!SplitPlacementAnswer(body, "FREE:", tokens)) {
        NoFreeCash();
        return;
    }
    // 5 is the length of "FREE:", which the split has just confirmed, so the cut lies within the
    // text.
    Log("scriptData free cash = " + body.substr(5));
    m_freeCashList.emplace(tokens.begin(), tokens.end());
    NextFreeCash();
}

// Called directly by the manager as well as for a list token. The screen is claimed before the
// wall has loaded, and the list is dropped, so a failure ends free cash without trying another
// provider.
void AdViewController::ShowTapjoyOffers() {
    m_inShowFreeCash = true;
    m_freeCashList.reset();
    m_networks.Fetch("TAPVIDEO", AdPlacement::kFreeCash);
}

void AdViewController::NextFreeCash() {
    while (m_freeCashList && !m_freeCashList->empty()) {
        // A copy, because pop_front destroys the element and the text is still needed below.
        const std::string token = m_freeCashList->front();
        m_freeCashList->pop_front();
        if (token == "FLURRY") {
            m_flurryCall = true;
            m_flurryInterstitialSpace = false;
            m_networks.Fetch(token, AdPlacement::kFreeCash);
            return;
        }
        if (token == "TAPVIDEO") {
            ShowTapjoyOffers();
            return;
        }
        if (token == "ADCOLONY" || token == "BURSTLY") {
            m_networks.Fetch(token, AdPlacement::kFreeCash);
            return;
        }
        if (token == "OV_VIDEOSWALL" || token == "OV_DIRECTVIDEOS") {
            // The last argument is the page type, 1 or 2, which the page's callbacks hand back;
            // they treat types other than 0 and 3 as free cash.
            if (m_interstitial.ShowOnView(m_language, m_gameCode, m_gameVersion,
                                          token == "OV_VIDEOSWALL" ? 1 : 2))
                return;
            continue;
        }
        Log("freecash script: Warning!  " + token + " not known");
    }
    // An engaged list here means the tokens ran out. Without a list, as after a late failure, no
    // alert is shown.
    if (m_freeCashList) {
        m_freeCashList.reset();
        NoFreeCash();
    }
}

void AdViewController::OnFreeCashEvent(const AdEvent& event) {
    const std::string& token = event.token;
    switch (event.kind) {
        case AdEventKind::kReady:
            // The offer wall opens as an offer wall; the others take the screen.
            m_networks.Show(token, token == "TAPVIDEO");
            return;
        case AdEventKind::kFailed:
            if (token == "FLURRY") {
                FlurryFailed();
            } else if (token == "TAPVIDEO") {
                m_inShowFreeCash = false;  // the offer wall's error
            } else {
                if (token == "ADCOLONY")
                    Log("AdColony  video not served for zone " + m_settings.ids.adColonyZoneId);
                // Released before the next token is tried, so a list that runs out leaves free
                // cash askable.
                m_inShowFreeCash = false;
                NextFreeCash();
            }
            return;
        case AdEventKind::kAboutToShow:
            // TAPVIDEO is left out because ShowTapjoyOffers has already claimed the screen and
            // dropped the list.
            if (token != "TAPVIDEO") {
                m_inShowFreeCash = true;
                m_freeCashList.reset();
                if (token == "FLURRY" && m_interstitialList) {
                    m_interstitialList.reset();
                    SetInterstitialState(4);
                }
            }
            return;
        case AdEventKind::kAwarded:
            Award(event.currency, event.amount);
            return;
        case AdEventKind::kDismissed:
        case AdEventKind::kOfferWallClosed:
            // Cleared for whichever provider closed, which reopens the way for free cash,
            // interstitials and cinema.
            m_inShowFreeCash = false;
            if (token == "ADCOLONY")
                Log("AdColony  video ad finished for zone " + m_settings.ids.adColonyZoneId);
            if (token == "BURSTLY") m_networks.RefreshBalance("BURSTLY");
            if (token == "TAPVIDEO") {
                if (m_interstitialState == 4) SetInterstitialState(0);
                m_checkTapjoyRewards = true;
            }
            if (token == "FLURRY") {
                m_flurryCall = false;
                m_checkFlurryRewards = true;
            }
            return;
        default:
            return;
    }
}

void AdViewController::Award(const std::string& currency, long long amount) {
    if (amount < 1) {
        Log("AC not rewarded:" + currency);
        return;
    }
    // Tested before the amount is narrowed to int below. A larger award is refused whole, not cut
    // down to the limit.
    if (amount > kLargestAward) {
        Log("AC award refused: " + std::to_string(amount) + " " + currency +
            " is more than one award can be");
        return;
    }
    if (m_awardObserver != nullptr)
        m_awardObserver(m_awardCaller, AwardKind(currency), static_cast<int>(amount));
}

long AdViewController::GetBurstlyBalance() const {
    return static_cast<long>(m_networks.Balance("BURSTLY"));
}

void AdViewController::DecreaseBurstlyBalance(int amount) {
    m_networks.DecreaseBalance("BURSTLY", amount);
}

void AdViewController::ClaimBurstlyBalance(int amount, const std::string& claim,
                                           std::function<void(platform::SimAdNetworks::ClaimOutcome)> done) {
    m_networks.ClaimBalance("BURSTLY", amount, claim, std::move(done));
}

// Only asks. The answer arrives as a kBalance event, and an observer must be installed by then to
// hear it.
void AdViewController::CheckForBurstlyUpdate() {
    m_networks.RefreshBalance("BURSTLY");
}

// --- cinema -----------------------------------------------------------------

bool AdViewController::ShowCinema(int languageIndex, const std::string& gameCode) {
    // m_callToCinema covers the query and m_inCinema the page; free cash in progress holds cinema
    // back too.
    if (Running(Kind::kCinema) || m_freeCashList || m_inShowFreeCash || m_callToFreeCash || m_callToCinema ||
        m_inCinema)
        return false;
    m_gameCode = gameCode;
    m_language = ClampAdLanguage(languageIndex);
    m_callToCinema = Send(Kind::kCinema, kPlacementScript,
                          DeviceQuery() + "&cinema=1&game_ver=" + m_gameVersion + "&igp_rev=2");
    return m_callToCinema;
}

void AdViewController::AnswerCinema(const std::string& body) {
    m_callToCinema = false;
    std::vector<std::string> tokens;
    // Unlike free cash, a bad answer ends silently, and cinema can be asked for again at once.
    if (!SplitPlacementAnswer(body, "CINEMA:", tokens)) return;
    m_cinemaList.emplace(tokens.begin(), tokens.end());
    NextCinema();
}

void AdViewController::NextCinema() {
    while (m_cinemaList && !m_cinemaList->empty()) {
        const std::string token = m_cinemaList->front();
        m_cinemaList->pop_front();
        // Tokens other than ORVELLE are dropped without a log line. m_inCinema is set when the
        // page is accepted, not when it has loaded; if loading fails, this method runs again and
        // either finds another page or clears it.
        if (token == "ORVELLE" && m_interstitial.ShowOnView(m_language, m_gameCode, m_gameVersion, 3)) {
            m_inCinema = true;
            return;
        }
    }
    // Run out without showing: cinema can be asked again.
    m_cinemaList.reset();
    m_inCinema = false;
}

// --- the maker's pages ------------------------------------------------------

void AdViewController::OrvelleInterstitialDidFinishLoading(int type) {
    // Type 0 is an interstitial, 3 is cinema, and the others are free cash. The list is dropped
    // only now, because until the page has loaded a failure still needs the remaining tokens.
    if (type == 0) {
        SetInterstitialState(4);
        m_interstitialList.reset();
    } else if (type == 3) {
        m_cinemaList.reset();
    } else {
        m_inShowFreeCash = true;
        m_freeCashList.reset();
    }
}

void AdViewController::OrvelleInterstitialDidFailToLoad(int type) {
    // Each type goes on with its own list, and the method called settles the state if that list
    // has run out.
    if (type == 0) {
        SetInterstitialState(2);
        NextInterstitial();
    } else if (type == 3) {
        NextCinema();
    } else {
        m_inShowFreeCash = false;
        NextFreeCash();
    }
}

void AdViewController::OrvelleInterstitialEnded(int type) {
    if (type == 0) {
        SetInterstitialState(0);
        m_inShowFreeCash = m_inCinema = false;
    } else if (type == 3) {
        m_inCinema = false;
    } else {
        m_inShowFreeCash = false;
    }
}

// --- the networks' events and the loads -------------------------------------

void AdViewController::OnAdEvent(const AdEvent& event) {
    // Handled before the placements are looked at, since a balance belongs to none of them. A zero
    // balance is logged but not passed on, as there is nothing to claim.
    if (event.kind == AdEventKind::kBalance) {
        Log("Balance from Bursty  - " + std::to_string(event.balance));
        if (event.token == "BURSTLY" && event.balance != 0 && m_balanceObserver != nullptr)
            m_balanceObserver(m_balanceCaller, static_cast<long>(event.balance));
        return;
    }
    if (event.placement == AdPlacement::kBanner)
        OnBannerEvent(event);
    else if (event.placement == AdPlacement::kInterstitial)
        OnInterstitialEvent(event);
    else if (event.placement == AdPlacement::kFreeCash)
        OnFreeCashEvent(event);
}

void AdViewController::ReadPlacementAnswer(platform::AdPlacement placement, const std::string& body) {
    switch (placement) {
        case AdPlacement::kInterstitial:
            AnswerInterstitial(body);
            return;
        case AdPlacement::kFreeCash:
            AnswerFreeCash(body);
            return;
        case AdPlacement::kCinema:
            AnswerCinema(body);
            return;
        // Banner answers do not come this way: DidFinish hands them to ReadBannerAnswer.
        case AdPlacement::kBanner:
            return;
    }
}

void AdViewController::DidReceiveResponse(platform::LoadHandle load, int status,
                                          const platform::HeaderList&) {
    const auto found = m_requests.find(load);
    if (found == m_requests.end()) return;
    // A further response for the same load starts the body afresh, so bytes of an earlier response
    // do not mix with it.
    found->second.body.clear();
    found->second.status = status;
}

void AdViewController::DidReceiveData(platform::LoadHandle load, const std::string& bytes) {
    const auto found = m_requests.find(load);
    if (found != m_requests.end()) found->second.body += bytes;
}

void AdViewController::DidFinish(platform::LoadHandle load) {
    const auto found = m_requests.find(load);
    if (found == m_requests.end()) return;
    // Moved out and erased before the answer is handled, because a handler may send another query
    // and change the map, and its kind must no longer count as running.
    const Request request = std::move(found->second);
    m_requests.erase(found);
    switch (request.kind) {
        case Kind::kFreeCash:
            ReadPlacementAnswer(AdPlacement::kFreeCash, request.body);
            return;
        case Kind::kInterstitial:
            ReadPlacementAnswer(AdPlacement::kInterstitial, request.body);
            return;
        case Kind::kCinema:
            ReadPlacementAnswer(AdPlacement::kCinema, request.body);
            return;
        case Kind::kPayingUser:
            m_pauRunning = false;
            AnswerPayingUser(request.body);
            return;
        case Kind::kBanner:
            ReadBannerAnswer(request.body);
            return;
        case Kind::kImage:
            // Of the kinds handled here, only images are tested for their status; the placement
            // answers are judged by their prefix and the paying-user answer by its JSON.
            if (request.status == 200) ImageArrived(request.path, request.body);
            return;
        case Kind::kCapping:
        case Kind::kTracking:
            return;
    }
}

void AdViewController::DidFail(platform::LoadHandle load, const platform::WebError& error) {
    const auto found = m_requests.find(load);
    if (found == m_requests.end()) return;
    // Copied before the erase, which destroys the entry.
    const Kind kind = found->second.kind;
    m_requests.erase(found);
    Log("error : " + error.description);
    switch (kind) {
        case Kind::kFreeCash:
            m_callToFreeCash = false;
            NoFreeCash();
            return;
        case Kind::kInterstitial:
            // Left at 1, no interstitial could be asked for again.
            SetInterstitialState(0);
            return;
        case Kind::kCinema:
            m_callToCinema = false;
            return;
        case Kind::kPayingUser:
            // m_pauDone is not set, so a paying user without an earlier answer stays refused, and
            // the next gated request starts a new check.
            m_pauRunning = false;
            return;
        case Kind::kBanner:
        case Kind::kImage:
        case Kind::kCapping:
        case Kind::kTracking:
            return;
    }
}

}  // namespace game::ads
