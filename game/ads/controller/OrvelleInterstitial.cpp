/*
 * Shows a web page over the dimmed game and turns the page's links into actions. ShowOnView builds
 * the hidden views and starts the load; DidFinishLoad reveals them, and ShouldStartLoad sorts each
 * address into loading, opening outside, quitting or refusing. A non-null m_view means a page is
 * open and refuses a second show. Quitting and a failed load both go through Close, and the
 * delegate is told of either only afterwards, when a new page can be shown.
 */
#include "game/ads/controller/OrvelleInterstitial.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <utility>

#include "platform/web/UrlOpener.h"
#include "platform/web/WebAddress.h"

namespace game::ads {

namespace {

const char* const kPagePaths[] = {"ads/interstitial_view.php", "freecash/ro_view.php", "freecash/rv_view.php",
                                  "freecash/cinema_view.php"};

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// An address for the log: no query, no fragment (identifiers ride in them).
std::string Loggable(const std::string& url) {
    // Without either mark the search gives npos and the whole address is kept; "page.php?d=1#top"
    // becomes "page.php".
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

const char* InterstitialLanguageCode(int index) {
    // The page's list has no Turkish entry: 10 and beyond (and below 0) are English.
    return AdLanguageCode(index);
}

const char* InterstitialPagePath(int type) {
    // Types 1 to 3 pick the page at their own index; 0 and values out of range, such as -1 or 4,
    // get the first one.
    return kPagePaths[type >= 1 && type <= 3 ? type : 0];
}

// ShowOnView passes the shorter side as the width, so a 480 by 320 screen is reported as width=320
// and height=480, although the page is laid out in landscape.
std::string InterstitialQueryText(int languageIndex, const std::string& gameCode,
                                  const std::string& gameVersion, const AdDeviceValues& device,
                                  int screenWidth, int screenHeight) {
    return "from=" + (gameCode.empty() ? std::string("XXXX") : gameCode) + "&country=" + device.country +
           "&lg=" + InterstitialLanguageCode(languageIndex) + "&udid=" + device.macUpper +
           "&d=" + device.model + "&f=" + device.firmware +
           "&game_ver=" + (gameVersion.empty() ? std::string("x.x.x") : gameVersion) +
           "&ver=1.0.0&width=" + std::to_string(screenWidth) + "&height=" + std::to_string(screenHeight) +
           "&idfa=" + device.advertisingId + "&idfv=" + device.vendorId;
}

PageLinkAction ClassifyPageLink(const std::string& url) {
    // The prefixes are matched in exact case, so "Exit:" is not a command and ends as kRefuse
    // below.
    if (StartsWith(url, "itms-apps://") || StartsWith(url, "itms-appss://") || StartsWith(url, "market://"))
        return PageLinkAction::kStore;
    if (StartsWith(url, "link:")) return PageLinkAction::kLinkOut;
    if (StartsWith(url, "play:")) return PageLinkAction::kPlay;
    if (StartsWith(url, "exit:")) return PageLinkAction::kExit;
    if (StartsWith(url, "unavailable:")) return PageLinkAction::kUnavailable;
    if (StartsWith(url, "goto:")) return PageLinkAction::kGoto;
    const std::string scheme = platform::SchemeOf(url);
    if (scheme == "https" || scheme == "about") return PageLinkAction::kLoad;
    // Plain http only to this machine, as the web view fetches it.
    if (scheme == "http" && platform::IsAllowedOutsideLink(url, true)) return PageLinkAction::kLoad;
    // Schemes not named above end here, "file" and "javascript" among them.
    return PageLinkAction::kRefuse;
}

OrvelleInterstitial::OrvelleInterstitial(platform::ViewTree& views, OrvelleSettings settings)
    : m_views(views), m_settings(std::move(settings)) {
    // From here on width is the shorter side, whichever way round the caller gave them; the layout
    // code relies on this when it swaps the two for landscape.
    const float shorter = std::min(m_settings.screen.width, m_settings.screen.height);
    const float longer = std::max(m_settings.screen.width, m_settings.screen.height);
    m_settings.screen = {shorter, longer};
}

OrvelleInterstitial::~OrvelleInterstitial() {
    if (m_container != 0) m_views.Destroy(m_container);
}

void OrvelleInterstitial::Log(const std::string& line) const {
    if (m_settings.log) {
        m_settings.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

bool OrvelleInterstitial::ShowOnView(int languageIndex, const std::string& gameCode,
                                     const std::string& gameVersion, int type) {
    if (m_view != nullptr || !m_settings.makeView) return false;
    const platform::Size screen = m_settings.screen;
    const std::string plain =
        InterstitialQueryText(languageIndex, gameCode, gameVersion, m_settings.device,
                              static_cast<int>(screen.width), static_cast<int>(screen.height));
    std::string url;
    // Nothing has been stored or built at this point, so a failure leaves the object ready for
    // another call.
    if (!MakeScriptAddress(m_settings.redirectBase, InterstitialPagePath(type), plain, m_settings.key, url)) {
        Log("Interstitial: no page address (no query key or cipher)");
        return false;
    }
    m_type = type;
    m_url = url;
    m_onScreen = false;
    // The container dims the game at half black; the page fills it in landscape.
    m_container = m_views.Create({0.0f, 0.0f, screen.height, screen.width});
    m_views.SetBackground(m_container, {0.0f, 0.0f, 0.0f, 0.5f});
    // Hidden until DidFinishLoad, so the game is not dimmed while there is no page to see.
    m_views.SetHidden(m_container, true);
    m_page = m_views.Create({0.0f, 0.0f, screen.height, screen.width});
    m_views.AddSubview(m_container, m_page);
    m_view = m_settings.makeView(this);
    m_view->SetBackdropAlpha(0.5f);
    m_view->SetHidden(true);
    // Has to follow makeView, because without m_view it returns before any layout. The load starts
    // last, when the views that its callbacks use are in place.
    OrientationChanged(m_orientation);
    m_view->LoadUrl(url);
    return true;
}

// The container is longer by shorter and is turned by a quarter to cover the upright screen;
// orientation 4 turns it the other way from all other values. On a 320 by 480 screen the page
// measures 480 by 320, and the web view sits at 60, 40 with a size of 360 by 240.
void OrvelleInterstitial::OrientationChanged(int orientation) {
    // Kept even when no page is open, since the next ShowOnView lays its views out by it.
    m_orientation = orientation;
    if (m_view == nullptr) return;
    const platform::Size screen = m_settings.screen;
    const float quarter = static_cast<float>(std::numbers::pi / 2.0);
    m_views.SetFrame(m_page, {0.0f, 0.0f, screen.height, screen.width});
    m_views.SetTransform(m_container, platform::Affine::Rotation(orientation == 4 ? -quarter : quarter));
    m_views.SetCentre(m_container, {screen.width / 2.0f, screen.height / 2.0f});
    m_views.SetBounds(m_container, {0.0f, 0.0f, screen.height, screen.width});
    // The headless screen is the landscape one, which the page covers; its
    // card (the page's content) is drawn inset, the dimmed game around it.
    m_view->SetFrame(
        {screen.height / 8.0f, screen.width / 8.0f, screen.height * 0.75f, screen.width * 0.75f});
}

// Can be called with nothing open. m_type is left as it is.
void OrvelleInterstitial::Close() {
    m_url.clear();
    if (m_view != nullptr) {
        // The delegate is taken off before the stop, so an error reported for the stopped load
        // cannot re-enter DidFail and run Close a second time.
        m_view->SetDelegate(nullptr);
        m_view->Stop();
    }
    m_view.reset();
    if (m_container != 0) m_views.Destroy(m_container);
    m_container = m_page = 0;
    m_onScreen = false;
}

void OrvelleInterstitial::QuitInterstitial() {
    Log("Quit interstitial...");
    const int type = m_type;
    // Closing comes first, so the delegate finds m_view null and a ShowOnView from its callback is
    // not refused.
    Close();
    if (m_delegate != nullptr) m_delegate->OrvelleInterstitialEnded(type);
}

bool OrvelleInterstitial::ShouldStartLoad(platform::WebView& view, const std::string& url,
                                          platform::NavigationType type) {
    Log("should start:" + Loggable(url));
    if (type == platform::NavigationType::kLinkClicked) {
        // A tapped link is loaded again as a plain request, which the checks below see.
        view.LoadUrl(url);
        return false;
    }
    // Copied because QuitInterstitial calls the delegate, and a page shown from there would
    // overwrite m_type before the failure below is reported.
    const int pageType = m_type;
    const auto openOutside = [this](const std::string& target) {
        // Evaluated left to right, so a target that is not allowed never reaches the opener. A
        // refusal is only logged; the store and link-out cases quit the page all the same.
        if (!platform::IsAllowedOutsideLink(target, true) || !m_settings.openOutside ||
            !m_settings.openOutside(target))
            Log("Interstitial: refused to open " + Loggable(target));
    };
    switch (ClassifyPageLink(url)) {
        case PageLinkAction::kLoad:
            return true;
        case PageLinkAction::kStore:
            openOutside(url);
            QuitInterstitial();
            return false;
        case PageLinkAction::kLinkOut:
            // The 5 is the length of "link:"; "play:" and "goto:" are just as long.
            openOutside(url.substr(5));
            QuitInterstitial();
            return false;
        case PageLinkAction::kPlay:
            // Unlike a link out, this leaves the page open.
            openOutside(url.substr(5));
            return false;
        case PageLinkAction::kExit:
            QuitInterstitial();
            return false;
        case PageLinkAction::kUnavailable:
            // The delegate gets two calls here, first the end and then the failure, both with the
            // same type.
            QuitInterstitial();
            if (m_delegate != nullptr) m_delegate->OrvelleInterstitialDidFailToLoad(pageType);
            return false;
        case PageLinkAction::kGoto: {
            const std::string command = url.substr(5);
            QuitInterstitial();
            // Runs after the quit, so the page is gone and its end reported before the game acts
            // on the command.
            if (m_settings.gotoLink) m_settings.gotoLink(command);
            return false;
        }
        case PageLinkAction::kRefuse:
            Log("Interstitial: refused " + Loggable(url));
            return false;
    }
    return false;
}

void OrvelleInterstitial::DidFinishLoad(platform::WebView& view) {
    // Further pages loaded in the same view finish here too; only the first one reveals the views
    // and is reported.
    if (m_onScreen) return;
    m_onScreen = true;
    m_views.SetHidden(m_container, false);
    view.SetHidden(false);
    if (m_delegate != nullptr) m_delegate->OrvelleInterstitialDidFinishLoading(m_type);
}

void OrvelleInterstitial::DidFail(platform::WebView&, const platform::WebError& error) {
    // These codes tell of a load that was stopped, not of a page that failed, so the page stays
    // open.
    if (error.code == platform::WebError::kCancelled || error.code == platform::WebError::kInterrupted)
        return;
    // Left open, a page that never loads would sit off screen and refuse every later show.
    const int type = m_type;
    Close();
    Log("Error:" + error.description);
    if (m_delegate != nullptr) m_delegate->OrvelleInterstitialDidFailToLoad(type);
}

}  // namespace game::ads
