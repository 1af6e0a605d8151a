// The banner half of the ad controller: the banner list walk, the strips of
// each kind at the bottom centre of the controller's view's parent, the web
// banner's link policy and the full-screen video ad it can open.
#include <numbers>
#include <utility>

#include "game/ads/controller/AdViewController.h"
#include "game/gui/NativePopupMgr.h"
#include "platform/web/OverlayPainter.h"
#include "platform/web/UrlOpener.h"
#include "platform/web/WebAddress.h"

namespace game::ads {

namespace {

using platform::AdEvent;
using platform::AdEventKind;
using platform::AdPlacement;

// An empty prefix matches nothing. Without that test an empty store entry would match every
// address and send each link to the store branch. Searching backwards from position 0 compares the
// start of the text only.
bool BeginsWith(const std::string& text, const std::string& prefix) {
    return !prefix.empty() && text.rfind(prefix, 0) == 0;
}

// Strips all trailing slashes, so a path that begins with a slash can be appended without doubling
// it.
std::string NoTrailingSlash(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// An address for the log: no query, no fragment (identifiers ride in them).
std::string LoggableAddress(const std::string& url) {
    // With neither character present the search gives npos, and substr then returns the whole
    // address.
    return url.substr(0, url.find_first_of("?#"));
}

// The order fixes the kind numbers: a name's kind is its position plus one, so "ORVELLE" is 2 and
// "BURSTLY" is 5. The switch in ShowBannerUsingAdType and the size rules depend on these numbers.
const char* const kBannerTokenNames[] = {"APPLE", "ORVELLE", "TAPJOY", "FLURRY", "BURSTLY"};
// The two paths are used twice: appended to the image base to make the request, and compared in
// ImageArrived to tell which picture came.
const char* const kCloseImageOff = "/igp/video_close_button_off.png";
const char* const kCloseImageOn = "/igp/video_close_button_on.png";
constexpr double kVideoWatchdogSeconds = 20.0;

}  // namespace

// The match is exact, including case. 0 means an unknown token, which NextBanner skips.
int BannerKindOfToken(const std::string& token) {
    for (int kind = 1; kind <= 5; ++kind)
        if (token == kBannerTokenNames[kind - 1]) return kind;
    return 0;
}

// Kind 2 is narrower on tablets, 576 instead of 728; on phones the kinds share one size.
platform::Size BannerViewSize(int kind, bool tablet) {
    if (!tablet) return {320.0f, 50.0f};
    return {kind == 2 ? 576.0f : 728.0f, 90.0f};
}

// The order of the tests decides the answer. Store prefixes come first, so they win over the
// in-view list. What matches no listed prefix goes outside, and what is listed but not video,
// signal-back or goto is loaded in the view.
BannerLinkAction ClassifyBannerLink(const std::string& url, const BannerLinkBases& bases) {
    for (const std::string& store : bases.storeWeb)
        if (BeginsWith(url, store)) return BannerLinkAction::kStore;
    const std::string redirect = NoTrailingSlash(bases.redirect);
    const std::string signalBack = NoTrailingSlash(bases.makerSite) + "/signal-back";
    const std::string inView[] = {redirect + "/redir/ads/ads_server_click",
                                  redirect + "/redir/ads/appleads_view",
                                  redirect + "/redir/?from=", redirect + "/redir/ads/ads_server_video"};
    bool listed = BeginsWith(url, signalBack) || BeginsWith(url, "video:") || BeginsWith(url, "browser:") ||
                  BeginsWith(url, "goto:");
    for (const std::string& prefix : inView) listed = listed || BeginsWith(url, prefix);
    if (!listed) return BannerLinkAction::kOutside;
    if (BeginsWith(url, "video:")) return BannerLinkAction::kVideo;
    if (BeginsWith(url, signalBack)) return BannerLinkAction::kSignalBack;
    if (BeginsWith(url, "goto:")) return BannerLinkAction::kGoto;
    return BannerLinkAction::kLoad;
}

// The second argument is true only for plain http addresses. Schemes other than http and https are
// refused without asking IsAllowedOutsideLink.
bool IsVideoAddressAllowed(const std::string& address) {
    const std::string scheme = platform::SchemeOf(address);
    if (scheme == "https") return platform::IsAllowedOutsideLink(address, false);
    return scheme == "http" && platform::IsAllowedOutsideLink(address, true);
}

// Works out the video view's geometry without creating anything. An orientation outside 1 to 4
// returns false and leaves the layout untouched.
bool LayOutVideoAd(int orientation, platform::Size screen, VideoAdLayout& layout) {
    if (orientation < 1 || orientation > 4) return false;
    const float W = screen.width, H = screen.height;
    const bool landscape = orientation >= 3;
    // The screen size is the portrait one, so landscape swaps the sides: a 320 by 480 screen gives
    // w = 480 and h = 320.
    const float w = landscape ? H : W, h = landscape ? W : H;
    layout.bounds = {0.0f, 0.0f, w, h};
    layout.centre = {w / 2.0f, h / 2.0f};
    // The rotation, then the two translations, which move the view in its
    // turned coordinates: a point p goes to R(p + t).
    const float quarter = static_cast<float>(std::numbers::pi / 2.0);
    float angle = 0.0f;
    platform::Point t;
    switch (orientation) {
        case 1:
            // In portrait w equals W and h equals H, so the shifts for orientations 1 and 2 come
            // out as zero.
            t = {W / 2.0f - w / 2.0f, H - h};
            break;
        case 2:
            angle = 2.0f * quarter;
            t = {-W / 2.0f + w / 2.0f, 0.0f};
            break;
        case 3:
            angle = quarter;
            // On a 320 by 480 screen this is (80, 80). The quarter turn makes it (-80, 80), which
            // takes the centre from (240, 160) to (160, 240), the middle of the portrait screen.
            // Orientation 4 reaches the same point from (-80, -80) with the opposite turn.
            t = {H / 2.0f - h / 2.0f, (w - h) / 2.0f};
            break;
        default:
            angle = -quarter;
            t = {-H / 2.0f + h / 2.0f, W - (w + h) / 2.0f};
            break;
    }
    layout.transform = platform::Affine::Translation(t.x, t.y).Then(platform::Affine::Rotation(angle));
    // These three frames are in the video view's own, unturned coordinates. The close button sits
    // flush in the top right corner, and the corner view keeps 2 units from the right and bottom
    // edges.
    layout.close = {w - 53.0f, 0.0f, 53.0f, 50.0f};
    layout.corner = {w - 86.0f, h - 42.0f, 84.0f, 40.0f};
    layout.spinner = {w / 2.0f - 16.0f, h / 2.0f - 16.0f, 32.0f, 32.0f};
    return true;
}

// Created on first use and the same id returned afterwards. The result is 0 when there is no view
// tree, so callers test for 0. The size given here is provisional, as BannerDidLoadAd sets the
// bounds for the kind shown.
platform::ViewId AdViewController::View() {
    if (m_view != 0 || m_settings.views == nullptr) return m_view;
    platform::ViewTree& views = *m_settings.views;
    const float width = m_settings.tablet ? 768.0f : 320.0f, height = m_settings.tablet ? 90.0f : 50.0f;
    m_view = views.Create({0.0f, 0.0f, width, height});
    views.SetCentre(m_view, {width / 2.0f, height / 2.0f});
    views.SetBackground(m_view, {1.0f, 0.0f, 1.0f, 0.0f});
    return m_view;
}

bool AdViewController::ShowBanner(int languageIndex, const std::string& gameCode, int x, int y, int align,
                                  int orientation) {
    // The values are stored before the two checks below, so a call that returns false still
    // changes them. The video ad later reads the orientation, and the watchdog's alert reads the
    // language.
    m_gameCode = gameCode;
    m_bannerX = x;
    m_bannerY = y;
    m_bannerAlign = align;
    m_orientation = orientation;
    m_language = ClampAdLanguage(languageIndex);
    m_bannerLang = ControllerLanguageCode(m_language);
    if (!PayingUserGate("banner")) return false;
    // A banner request still running is left to finish instead of sending a second one.
    if (Running(Kind::kBanner)) return false;
    return Send(Kind::kBanner, "appleads.php", DeviceQuery() + "&game_ver=" + m_gameVersion + "&igp_rev=2");
}

void AdViewController::ReadBannerAnswer(const std::string& body) {
    std::vector<std::string> tokens;
    SplitPlacementAnswer(body, "", tokens);
    // Replaces whatever was left of an earlier list, so the walk starts again from the new
    // answer's first token.
    m_bannerList.emplace(tokens.begin(), tokens.end());
    NextBanner();
}

// Starts the first usable token and returns, leaving the rest for BannerDidFailToLoadAd to
// continue with. With FOO, ORVELLE, APPLE the first is logged and dropped, ORVELLE is started, and
// APPLE is tried only if ORVELLE fails.
void AdViewController::NextBanner() {
    while (m_bannerList && !m_bannerList->empty()) {
        const std::string token = m_bannerList->front();
        // Removed before it is tried, so a failing kind is not picked again and the walk must end.
        m_bannerList->pop_front();
        const int kind = BannerKindOfToken(token);
        if (kind == 0) {
            Log("AD script: Warning! Unknown AD type found! " + token);
            continue;
        }
        Log("showBannerUsingAdTypeEnumerator : " + token);
        ShowBannerUsingAdType(kind);
        return;
    }
    m_bannerList.reset();
}

void AdViewController::ShowBannerUsingAdType(int kind) {
    // Set before the fetch starts, because OnBannerEvent drops events whose kind differs from this
    // value.
    m_adType = kind;
    switch (kind) {
        case 1:
        case 3:
        case 5:
            m_networks.Fetch(kBannerTokenNames[kind - 1], AdPlacement::kBanner);
            return;
        case 2:
            if (m_webBanner != nullptr) {
                Log("orvelleAdView already displayed. Did you called hidebanner?");
                return;
            }
            // Counts as a failed load, so the next token in the list gets its turn.
            if (!m_settings.makeView || View() == 0) {
                BannerDidFailToLoadAd();
                return;
            }
            m_webBanner = m_settings.makeView(this);
            // Stays hidden until BannerDidLoadAd has given it a frame.
            m_webBanner->SetHidden(true);
            LoadOrvelleBanner();
            return;
        default:
            // Kind 4 shows nothing and ends the walk.
            return;
    }
}

// Besides the first load, this refreshes the banner after an outside link or a dismissed video.
// With no web banner it does nothing, so those callers need not check.
void AdViewController::LoadOrvelleBanner() {
    if (m_webBanner == nullptr) return;
    const AdDeviceValues& d = m_settings.device;
    const std::string text = "from=" + m_gameCode + "&lg=" + m_bannerLang + "&udid=" + d.macUpper +
                             "&idfa=" + d.advertisingId + "&idfv=" + d.vendorId + "&d=" + d.model +
                             "&f=" + d.firmware + "&country=" + (d.country.empty() ? "XX" : d.country) +
                             "&game_ver=" + m_gameVersion + "&video=1&igp_rev=2";
    std::string address;
    if (!MakeScriptAddress(m_settings.redirectBase, "ads/appleads_view.php", text, m_settings.key, address)) {
        Log("orvelle ad link: no address (no query key or cipher)");
        return;
    }
    Log("orvelle ad link = " + LoggableAddress(address));
    m_webBanner->LoadUrl(address);
}

void AdViewController::OnBannerEvent(const AdEvent& event) {
    // Drops late answers from a network the walk has left: a TAPJOY event, kind 3, is ignored
    // while kind 2 is current.
    if (BannerKindOfToken(event.token) != m_adType) return;
    if (event.kind == AdEventKind::kReady) {
        if (m_settings.views == nullptr || View() == 0) return;
        platform::ViewTree& views = *m_settings.views;
        if (m_networkBanner != 0) views.Destroy(m_networkBanner);
        const platform::Size size = BannerViewSize(m_adType, m_settings.tablet);
        m_networkBanner = views.Create({0.0f, 0.0f, size.width, size.height});
        views.SetBackground(m_networkBanner, {0.12f, 0.16f, 0.3f, 1.0f});
        views.SetText(m_networkBanner, event.token + " banner");
        BannerDidLoadAd();
    } else if (event.kind == AdEventKind::kFailed) {
        Log(event.token + ": Did fail to receive ad!");
        BannerDidFailToLoadAd();
    }
}

void AdViewController::BannerDidLoadAd() {
    // Only the first load places the banner. A web banner that reloads later comes through here
    // again and keeps its position.
    if (m_bannerVisible) return;
    if (m_settings.views != nullptr && View() != 0 && m_adType != 0 && m_adType != 4) {
        platform::ViewTree& views = *m_settings.views;
        // Kind 2 has no strip in the view tree; its web view is laid over the controller's view by
        // screen frame further down.
        const platform::ViewId strip = m_adType == 2 ? 0 : m_networkBanner;
        const platform::Size size = BannerViewSize(m_adType, m_settings.tablet);
        views.SetBounds(m_view, {0.0f, 0.0f, size.width, size.height});
        const platform::ViewId parent = views.Parent(m_view);
        // Without a parent the whole screen stands in for it, so the position is still defined.
        const platform::Rect super =
            parent != 0 ? views.Bounds(parent)
                        : platform::Rect{0.0f, 0.0f, m_settings.screen.width, m_settings.screen.height};
        // Puts the strip's bottom edge on the parent's: in a 320 by 480 parent a 50 high strip is
        // centred at (160, 455) and covers 430 to 480.
        views.SetCentre(m_view, {super.width / 2.0f, super.height - size.height / 2.0f});
        if (strip != 0) {
            views.SetFrame(strip, {0.0f, 0.0f, size.width, size.height});
            views.AddSubview(m_view, strip);
        }
        if (m_adType == 2 && m_webBanner != nullptr) {
            // Has to come after the bounds and centre are set, since the frame is read from the
            // view's place on the screen.
            m_webBanner->SetFrame(views.ScreenRect(m_view));
            // Drawn only while the shell holds the view: one that loads after the
            // game hid the banner (the view taken away) stays off the screen.
            m_webBanner->SetHidden(parent == 0);
        }
    }
    m_bannerVisible = true;
    if (m_view != 0) m_settings.views->SetTransform(m_view, platform::Affine{});
}

void AdViewController::BannerDidFailToLoadAd() {
    // A failure that arrives once a banner is showing does not take it down or move the walk on.
    if (m_bannerVisible) return;
    if (m_adType == 2 && m_webBanner != nullptr) {
        // The delegate is cleared before the view is released, so it cannot call back into this
        // controller while going away.
        m_webBanner->SetDelegate(nullptr);
        m_webBanner.reset();
    }
    NextBanner();
}

void AdViewController::HideBanner() {
    if (!m_bannerVisible) return;
    if (m_networkBanner != 0) {
        Log("Try to hide network banner!");
        m_settings.views->Destroy(m_networkBanner);
        m_networkBanner = 0;
    }
    if (m_webBanner != nullptr) {
        Log("Try to hide Orvelle banner!");
        m_webBanner->SetDelegate(nullptr);
        if (m_webBanner->IsLoading()) m_webBanner->Stop();
        m_webBanner.reset();
    }
    m_bannerVisible = false;
    // Known tokens map to 1 to 5, so with 0 here their late events no longer match in
    // OnBannerEvent.
    m_adType = 0;
}

// --- the pages' links -------------------------------------------------------

bool AdViewController::ShouldStartLoad(platform::WebView&, const std::string& url, platform::NavigationType) {
    BannerLinkBases bases{m_settings.redirectBase, m_settings.makerSite, m_settings.storeWebLinks};
    // The tests run left to right, so the callback is called only for an allowed address and only
    // if one is set. A refusal by the callback itself is logged as well.
    const auto openOutside = [this](const std::string& target) {
        if (!platform::IsAllowedOutsideLink(target, true) || !m_settings.openOutside ||
            !m_settings.openOutside(target))
            Log("orvelleAd: refused to open " + LoggableAddress(target));
    };
    switch (ClassifyBannerLink(url, bases)) {
        case BannerLinkAction::kStore:
        case BannerLinkAction::kOutside:
            openOutside(url);
            // The view may be the video page: it goes, and the banner loads again.
            RemoveVideoAd();
            LoadOrvelleBanner();
            return false;
        case BannerLinkAction::kVideo: {
            // Drops the six characters of "video:", leaving the address to play.
            const std::string target = url.substr(6);
            if (!IsVideoAddressAllowed(target))
                Log("orvelleAd: refused the video " + LoggableAddress(target));
            else
                ShowVideoAdFromUrl(target);
            return false;
        }
        case BannerLinkAction::kSignalBack:
            RemoveVideoAd();
            return false;
        case BannerLinkAction::kGoto: {
            // Drops the five characters of "goto:"; the rest is handed to the game unchanged.
            const std::string command = url.substr(5);
            if (m_settings.gotoLink) m_settings.gotoLink(command);
            RemoveVideoAd();
            HideBanner();
            // Allowed as written; the web view fetches no "goto:" address.
            return true;
        }
        case BannerLinkAction::kLoad:
            return true;
    }
    return false;
}

void AdViewController::DidFinishLoad(platform::WebView& view) {
    // Both web views report here, so the view's identity tells which one finished.
    if (&view == m_webBanner.get()) BannerDidLoadAd();
    if (&view == m_videoPage.get() && m_inVideoAd) {
        // A video page may finish more than one load; after the first the spinner id is 0 and this
        // step is skipped.
        if (m_spinner != 0) {
            m_settings.views->Destroy(m_spinner);
            m_spinner = 0;
        }
        // From here the watchdog's ticks do nothing, though its timer runs on until the video is
        // closed.
        m_videoLoaded = true;
        m_settings.views->SetHidden(m_videoClose, false);
    }
}

void AdViewController::DidFail(platform::WebView& view, const platform::WebError& error) {
    Log("orvelleAd: Did fail to receive ad!" + error.description);
    // An interrupted load is not treated as a failure, so the banner stays and the walk does not
    // advance.
    if (error.code == platform::WebError::kInterrupted) return;
    // A failed video page is only logged. The watchdog is what later closes it and tells the
    // player.
    if (&view == m_webBanner.get()) BannerDidFailToLoadAd();
}

// --- the video ad -----------------------------------------------------------

void AdViewController::ShowVideoAdFromUrl(const std::string& url) {
    // One video at a time: a second request while one is open is ignored.
    if (m_inVideoAd || m_settings.views == nullptr || !m_settings.makeView) return;
    VideoAdLayout layout;
    // Checked before any view is created, so a bad orientation leaves nothing to undo.
    if (!LayOutVideoAd(m_orientation, m_settings.screen, layout)) return;
    platform::ViewTree& views = *m_settings.views;
    m_videoView = views.Create(layout.bounds);
    views.SetCentre(m_videoView, layout.centre);
    views.SetTransform(m_videoView, layout.transform);
    m_videoClose = views.Create(layout.close);
    // A plain labelled button until its images arrive.
    views.SetText(m_videoClose, "Close");
    views.SetBackground(m_videoClose, {0.2f, 0.2f, 0.2f, 0.8f});
    // Shown by DidFinishLoad once the page is there.
    views.SetHidden(m_videoClose, true);
    m_videoCorner = views.Create(layout.corner);
    m_spinner = views.Create(layout.spinner);
    views.SetText(m_spinner, "...");
    // CloseVideo destroys only the video view and just zeroes the ids of these three, so it relies
    // on them being its subviews.
    views.AddSubview(m_videoView, m_videoClose);
    views.AddSubview(m_videoView, m_videoCorner);
    views.AddSubview(m_videoView, m_spinner);
    if (!m_settings.staticImages.empty()) {
        for (const char* path : {kCloseImageOff, kCloseImageOn}) {
            platform::UrlLoadRequest request;
            request.url = NoTrailingSlash(m_settings.staticImages) + path;
            request.timeoutSeconds = m_settings.timeoutSeconds;
            const platform::LoadHandle load = m_loader.Start(request, *this);
            // A handle of 0 is not recorded as a request. The button then keeps its text label.
            if (load != 0) m_requests[load] = Request{Kind::kImage, std::string(), path, 0};
        }
    }
    m_videoPage = m_settings.makeView(this);
    // The page's card on the screen as the game shows it (landscape for 3 and 4).
    const platform::Size portrait = m_settings.screen;
    const platform::Size shown =
        m_orientation >= 3 ? platform::Size{portrait.height, portrait.width} : portrait;
    m_videoPage->SetFrame(
        platform::OnScreen(views.ScreenRect(m_videoView), {m_videoView, m_orientation, portrait}, shown));
    m_videoPage->SetHidden(false);
    // The flags are set before LoadUrl because DidFinishLoad tests m_inVideoAd and sets
    // m_videoLoaded. A page finishing at once would otherwise be ignored or have its result
    // overwritten.
    m_videoLoaded = false;
    m_inVideoAd = true;
    m_videoPage->LoadUrl(url);
    // The timer repeats and its callback holds this controller's pointer, so it must be
    // invalidated through StopVideoWatchdog before the controller goes away.
    if (m_settings.timers != nullptr)
        m_videoTimer =
            m_settings.timers->Schedule(kVideoWatchdogSeconds, true, [this] { VideoWatchdogTick(); });
    if (m_settings.overGame) m_settings.overGame(m_videoView, m_orientation, true);
}

void AdViewController::ImageArrived(const std::string& path, const std::string& body) {
    // An empty body counts as no image, and the text label stays.
    if (body.empty()) return;
    if (path == kCloseImageOff) m_closeImage = path;
    if (path == kCloseImageOn) m_closeImageOn = path;
    // The images may arrive after the video has closed. The id is 0 then, so the path is
    // remembered but no view is touched.
    if (m_videoClose != 0 && path == kCloseImageOff) {
        m_settings.views->SetImageName(m_videoClose, m_settings.staticImages + path);
        m_settings.views->SetText(m_videoClose, std::string());
    }
}

void AdViewController::VideoWatchdogTick() {
    // Acts only on a video that is open and has not finished loading. RemoveVideoAd below stops
    // the timer, so the alert is raised once per video.
    if (!m_inVideoAd || m_videoLoaded) return;
    const AdAlertText text = NoConnectionAlert(m_language);
    if (m_settings.alert)
        m_settings.alert(text.message, text.button);
    else
        AddNativePopup(text.message, nullptr, text.button, false, nullptr, nullptr);
    RemoveVideoAd();
}

void AdViewController::StopVideoWatchdog() {
    if (m_videoTimer != 0 && m_settings.timers != nullptr) m_settings.timers->Invalidate(m_videoTimer);
    // Clearing the handle makes a second call harmless.
    m_videoTimer = 0;
}

// The guard makes this a no-op with no video open, which ShouldStartLoad relies on when it calls
// RemoveVideoAd for a link in the banner itself. With script set, the page is first told to leave
// the video.
void AdViewController::CloseVideo(bool script) {
    if (!m_inVideoAd) return;
    if (script && m_videoPage != nullptr) m_videoPage->EvaluateScript("exitVideo();");
    if (m_videoPage != nullptr) {
        // Cleared before Stop, so stopping the load is not reported back here as a failure.
        m_videoPage->SetDelegate(nullptr);
        m_videoPage->Stop();
        m_videoPage.reset();
    }
    if (m_videoView != 0) {
        // The game is told while the view still exists; this is the counterpart of the call with
        // true that ended ShowVideoAdFromUrl.
        if (m_settings.overGame) m_settings.overGame(m_videoView, m_orientation, false);
        m_settings.views->Destroy(m_videoView);
    }
    m_videoView = m_videoClose = m_videoCorner = m_spinner = 0;
    m_inVideoAd = false;
    m_videoLoaded = false;
    StopVideoWatchdog();
}

void AdViewController::DismissVideoAdAction() {
    // Needed apart from the guard in CloseVideo, as without it the banner would reload even when
    // no video was open.
    if (!m_inVideoAd) return;
    CloseVideo(true);
    LoadOrvelleBanner();
}

// Closes without running the page's exit script and without reloading the banner; callers that
// want a fresh banner load it themselves.
void AdViewController::RemoveVideoAd() {
    CloseVideo(false);
}

}  // namespace game::ads
