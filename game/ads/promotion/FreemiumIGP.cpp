/*
 * Shows a web page as a card over the dimmed game, with a header picture, a back button and a
 * spinner, and opens redirect links outside that page. ShowOnView builds the address and the
 * views, has OrientationChanged place them, then loads the page. From then on the view's callbacks
 * drive it: ShouldStartLoad decides on each navigation and starts a watchdog, which DidFinishLoad
 * stops. The back button, an exit link, a failed load and the watchdog all end in QuitIGPFreemium,
 * which takes everything down so that the page can be shown again.
 */
#include "game/ads/promotion/FreemiumIGP.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <utility>

#include "game/ads/controller/OrvelleInterstitial.h"
#include "game/gui/NativePopupMgr.h"
#include "platform/web/UrlOpener.h"

namespace game::ads {

namespace {

const char* const kPagePath = "freemium/ifreemium.php";
// The order is the language index: 0 is "en", 4 is "sp", 10 is "tr". kNoConnection follows the
// same order, and LanguageOf's limit of 10 must match the length of both tables.
const char* const kLower[] = {"en", "fr", "de", "it", "sp", "jp", "kr", "cn", "br", "ru", "tr"};

// The page's own texts: some differ in wording from the ad controller's; the
// Brazilian and Russian ones keep their decomposed accents.
const char* const kNoConnection[] = {
    "No internet connection available. Please make sure your device is connected to the internet.",
    "Aucune connexion Internet disponible. Veuillez vous assurer que votre appareil est connecté à Internet",
    "Keine Internetverbindung verfügbar. Versichere dich bitte, dass dein Gerät mit dem Internet verbunden "
    "ist.",
    "Nessuna connessione disponibile. Assicurati che il dispositivo sia connesso a internet.",
    "No hay ninguna conexión a internet disponible. Por favor, asegúrate de que tu dispositivo esté "
    "conectado a internet.",
    "インターネット接続を利用できません\nデバイスがインターネットに接続されているかご確認ください",
    "인터넷에 연결할 수 없습니다. 장치가 인터넷에 연결되어 있는지 확인하세요.",
    "无可用网络连接。请确保您的设备已连入网络。",
    "Conexa\xcc\x83o indisponi\xcc\x81vel. Certifique-se de que seu aparelho esteja conectado a\xcc\x80 "
    "internet.",
    "Нет соединения с Интернетом. Пожалуи\xcc\x86ста, удостоверьтесь, что ваше устрои\xcc\x86ство "
    "подключено к Интернету.",
    "İnternet bağlantısı yok. Lütfen cihazının internete bağlı olduğundan emin ol.",
};

// The lookup's templates by type; FROM and GAMETOBUY are "TEST", as the server expects.
const char* const kRedirectTemplates[] = {
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE"
    "&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE"
    "&ctg=PUSH&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=GAMETOBUY&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE"
    "&ctg=PUSH_R&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE"
    "&t=facebook&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE"
    "&t=twitter&idfa=D_IDFA&idfv=D_IDFV",
    "from=FROM&op=IPHO&game=FROM&country=COUNTRY&lg=LANG&udid=UDIDPHONE&ver=VERSION&d=DEVICE&f=FIRMWARE"
    "&t=review&ctg=GAME_REVIEW&idfa=D_IDFA&idfv=D_IDFV",
};

// Every place of `from` in `text` takes `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Keeps every table lookup in range: -1 and 11 both become 0, English.
int LanguageOf(int index) {
    return index >= 0 && index <= 10 ? index : 0;
}

// Cuts the query and fragment off, so the device identifiers in them do not reach the log:
// "page.php?lg=EN" becomes "page.php". An address with neither is kept whole, since substr takes
// npos as "to the end".
std::string Loggable(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

}  // namespace

// For example index 0 on a tablet in portrait gives "FREEMIUMIGP_RES/window_ipad_portrait_en.png".
std::string FreemiumHeaderPicture(int languageIndex, bool tablet, bool landscape) {
    const std::string code = kLower[LanguageOf(languageIndex)];
    const char* stem = tablet ? (landscape ? "window_ipad_" : "window_ipad_portrait_")
                              : (landscape ? "window_" : "window_portrait_");
    return std::string("FREEMIUMIGP_RES/") + stem + code + ".png";
}

std::string FreemiumBackPicture(bool tablet) {
    // The names as the pictures ship, the tablet's and the phone's crossed.
    return tablet ? "FREEMIUMIGP_RES/close_but.png" : "FREEMIUMIGP_RES/close_ipad.png";
}

// Fills the template of `type`, 0 to 5; any other type gives an empty string, which
// OpenRedirectLinkWithType takes as unknown. Type 3 with language 0 and no country begins
// "from=TEST&op=IPHO&game=TEST&country=XX".
std::string FreemiumRedirectQuery(int type, int languageIndex, const std::string& gameVersion,
                                  const AdDeviceValues& device) {
    if (type < 0 || type > 5) return {};
    std::string text = kRedirectTemplates[type];
    // The search is case-sensitive, so the upper-case placeholders are replaced while lower-case
    // keys such as "from" and "country" stay.
    text = ReplaceAll(text, "VERSION", gameVersion);
    text = ReplaceAll(text, "FROM", "TEST");
    text = ReplaceAll(text, "GAMETOBUY", "TEST");
    text = ReplaceAll(text, "LANG", AdLanguageCode(languageIndex));
    text = ReplaceAll(text, "COUNTRY", device.country.empty() ? std::string("XX") : device.country);
    text = ReplaceAll(text, "DEVICE", device.model);
    text = ReplaceAll(text, "FIRMWARE", device.firmware);
    text = ReplaceAll(text, "UDIDPHONE", device.macUpper);
    text = ReplaceAll(text, "D_IDFA", device.advertisingId);
    return ReplaceAll(text, "D_IDFV", device.vendorId);
}

const char* FreemiumNoConnectionText(int languageIndex) {
    return kNoConnection[LanguageOf(languageIndex)];
}

const char* FreemiumAlertButton(int languageIndex) {
    // Index 4 is Spanish, as in kLower.
    return LanguageOf(languageIndex) == 4 ? "Acep." : "OK";
}

FreemiumIGP::FreemiumIGP(platform::MainLoopTimers& timers, platform::ViewTree& views,
                         FreemiumSettings settings)
    : m_timers(timers), m_views(views), m_settings(std::move(settings)) {
    // The screen is kept in portrait form whichever way it was given: 1024 by 768 is stored as 768
    // by 1024. OrientationChanged relies on width being the shorter side.
    const float shorter = std::min(m_settings.screen.width, m_settings.screen.height);
    const float longer = std::max(m_settings.screen.width, m_settings.screen.height);
    m_settings.screen = {shorter, longer};
}

FreemiumIGP::~FreemiumIGP() {
    // The timer's callback captures this object, so it must not outlive it.
    StopWatchdog();
    // Cut off first, so that nothing the view does while it is destroyed calls back into this
    // object.
    if (m_view != nullptr) m_view->SetDelegate(nullptr);
    m_view.reset();
    if (m_container != 0) m_views.Destroy(m_container);
}

void FreemiumIGP::Log(const std::string& line) const {
    if (m_settings.log) {
        m_settings.log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

// Returns false and changes nothing when a page is already up, when there is no view factory or
// when the address cannot be made. True means the load was started, not that the page arrived; a
// later failure comes through DidFail or the watchdog.
bool FreemiumIGP::ShowOnView(int languageIndex, const std::string& gameVersion, const std::string& gameCode) {
    if (IsInFreemiumIGP() || !m_settings.makeView) return false;
    const AdDeviceValues& device = m_settings.device;
    const std::string plain = "from=" + gameCode +
                              "&country=" + (device.country.empty() ? std::string("XX") : device.country) +
                              "&lg=" + AdLanguageCode(languageIndex) + "&udid=" + device.macUpper +
                              "&ver=" + gameVersion + "&d=" + device.model + "&f=" + device.firmware +
                              "&idfa=" + device.advertisingId + "&idfv=" + device.vendorId;
    std::string url;
    // Done before any view is created, so a failure leaves nothing to take down.
    if (!MakeScriptAddress(m_settings.redirectBase, kPagePath, plain, m_settings.key, url)) {
        Log("FreemiumIGP: no page address (no query key or cipher)");
        return false;
    }
    m_version = gameVersion;
    m_language = languageIndex;
    m_url = url;
    const platform::Size screen = m_settings.screen;
    // Covers the portrait screen in half-transparent black. The views inside start with empty
    // frames and get their places from OrientationChanged.
    m_container = m_views.Create({0.0f, 0.0f, screen.width, screen.height});
    m_views.SetBackground(m_container, {0.0f, 0.0f, 0.0f, 0.5f});
    // Bottom to top: header, page, back button, spinner.
    m_header = m_views.Create({0.0f, 0.0f, 0.0f, 0.0f});
    m_views.AddSubview(m_container, m_header);
    // The page's id is not kept: OrientationChanged finds it as the container's second subview, so
    // it must stay the second one added.
    const platform::ViewId page = m_views.Create({0.0f, 0.0f, 0.0f, 0.0f});
    m_views.AddSubview(m_container, page);
    m_back = m_views.Create({0.0f, 0.0f, 0.0f, 0.0f});
    m_views.SetImageName(m_back, FreemiumBackPicture(m_settings.tablet));
    m_views.AddSubview(m_container, m_back);
    m_spinner = m_views.Create({0.0f, 0.0f, 0.0f, 0.0f});
    m_views.AddSubview(m_container, m_spinner);
    m_view = m_settings.makeView(this);
    m_view->SetPausesGame(true);
    // Clear around the page: the container dims the game.
    m_view->SetBackdropAlpha(0.0f);
    m_view->SetHidden(false);
    m_spinning = true;
    // Orientation 3 is one of the two landscape ones. The layout needs m_view, so it comes after
    // the view is made, and before the load so that the page starts at its final size.
    OrientationChanged(3);
    m_view->LoadUrl(url);
    return true;
}

// Places everything for orientation 1 or 2 (portrait) or 3 or 4 (landscape). It works in two
// steps: the parts are laid out upright in the container's own coordinates, then the container as
// a whole is turned on the portrait screen.
void FreemiumIGP::OrientationChanged(int orientation) {
    if (m_view == nullptr) return;
    const platform::Size screen = m_settings.screen;
    const float w = screen.width, h = screen.height;
    // In m_supported bit 1 allows portrait and bit 2 landscape. A landscape orientation without
    // bit 2 falls back to the portrait layout if bit 1 is set; when neither fits, the present
    // layout stays.
    const bool landscape = (orientation == 3 || orientation == 4) && (m_supported & 2) != 0;
    const bool portrait = !landscape && (m_supported & 1) != 0;
    if (!landscape && !portrait) return;
    const platform::Size picture = landscape ? m_settings.headerLandscape : m_settings.headerPortrait;
    // The picture sizes are halved on a phone: 920 by 600 takes up 460 by 300.
    const float scale = m_settings.tablet ? 1.0f : 0.5f;
    const float bw = picture.width * scale, bh = picture.height * scale;
    // The middle in the container's coordinates, whose sides are swapped in landscape: a 320 by
    // 480 screen gives (240, 160).
    const platform::Point centre =
        landscape ? platform::Point{h / 2.0f, w / 2.0f} : platform::Point{w / 2.0f, h / 2.0f};
    m_headerPicture = FreemiumHeaderPicture(m_language, m_settings.tablet, landscape);
    m_views.SetImageName(m_header, m_headerPicture);
    m_views.SetBounds(m_header, {0.0f, 0.0f, bw, bh});
    m_views.SetCentre(m_header, centre);
    // The button and the page hang on the picture's edges, not the screen's. A 460 by 300 picture
    // centred on (240, 160) has left 10, right 470 and top 10, so the phone's button lands at
    // (429, 15) and its landscape page at (20, 58).
    const float left = centre.x - bw / 2.0f, right = centre.x + bw / 2.0f, top = centre.y - bh / 2.0f;
    const bool tablet = m_settings.tablet;
    const float spin = tablet ? 64.0f : 32.0f;
    m_views.SetBounds(m_spinner, {0.0f, 0.0f, spin, spin});
    m_views.SetCentre(m_spinner, centre);
    if (tablet)
        m_views.SetFrame(m_back, {right - 77.0f, top + 13.0f, 64.0f, 57.0f});
    else
        m_views.SetFrame(m_back, {right - 41.0f, top + 5.0f, 36.0f, 34.0f});
    platform::Rect page;
    if (landscape)
        page = tablet ? platform::Rect{left + 21.0f, top + 88.0f, 750.0f, 410.0f}
                      : platform::Rect{left + 10.0f, top + 48.0f, 437.0f, 242.0f};
    else
        page = tablet ? platform::Rect{left + 15.0f, top + 86.0f, 486.0f, 680.0f}
                      : platform::Rect{left + 10.0f, top + 50.0f, 280.0f, 392.0f};
    // Index 1 follows from the order in which ShowOnView adds the subviews: header, page, back
    // button, spinner.
    const platform::ViewId pageView = m_views.Subviews(m_container)[1];
    m_views.SetFrame(pageView, page);
    const float quarter = static_cast<float>(std::numbers::pi / 2.0);
    // Orientation 1 is not turned, 2 is turned by half a turn, 3 and 4 by a quarter turn in
    // opposite directions.
    if ((orientation == 1 || orientation == 2) && (m_supported & 1) != 0) {
        m_views.SetTransform(m_container,
                             platform::Affine::Rotation(orientation == 2 ? 2.0f * quarter : 0.0f));
        m_views.SetCentre(m_container, {w / 2.0f, h / 2.0f});
        m_views.SetBounds(m_container, {0.0f, 0.0f, w, h});
    } else if ((orientation == 3 || orientation == 4) && (m_supported & 2) != 0) {
        m_views.SetTransform(m_container, platform::Affine::Rotation(orientation == 3 ? quarter : -quarter));
        // The centre is in screen coordinates and stays the same in all four orientations; only
        // the bounds swap. On a 320 by 480 screen a 480 by 320 container, turned by a quarter,
        // covers the screen exactly.
        m_views.SetCentre(m_container, {w / 2.0f, h / 2.0f});
        m_views.SetBounds(m_container, {0.0f, 0.0f, h, w});
    }
    // The page's card: the container's coordinates are the headless screen's for the layout shown.
    m_view->SetFrame(page);
}

// Returns true for every touch while the page is up, on the button or not, and false otherwise.
// Only the end of a touch on the button closes the page, wherever that touch began.
bool FreemiumIGP::Touch(platform::Point point, bool ended) {
    if (!IsInFreemiumIGP()) return false;
    // The container's coordinates are the screen's for the layout shown.
    const platform::Rect back = m_views.Frame(m_back);
    // The left and top edges belong to the button, the right and bottom ones do not.
    const bool onBack = point.x >= back.x && point.x < back.x + back.width && point.y >= back.y &&
                        point.y < back.y + back.height;
    if (ended && onBack) QuitIGPFreemium();
    return true;
}

// Works without the page being up. True means the link was handed to openRedirect; whether it
// opened is told to the callback, which shows the alert on failure.
bool FreemiumIGP::OpenRedirectLinkWithType(int type, int languageIndex, const std::string& gameVersion) {
    const std::string plain = FreemiumRedirectQuery(type, languageIndex, gameVersion, m_settings.device);
    if (plain.empty()) {
        Log("UNKNOWN redirect type!!!");
        return false;
    }
    std::string address;
    if (!m_settings.openRedirect ||
        !MakeScriptAddress(m_settings.redirectBase, "", plain, m_settings.key, address))
        return false;
    // "&pp=1" is added after the address is made, so it stands in plain text behind the enciphered
    // query.
    m_settings.openRedirect(address + "&pp=1", [this, languageIndex](bool ok) {
        if (ok) return;
        // Alert takes its language from m_language, so the language of this call is lent to it for
        // the alert and the page's own is put back.
        const int language = m_language;
        m_language = languageIndex;
        Alert();
        m_language = language;
    });
    return true;
}

// Can be called with no timer running; zero stands for none.
void FreemiumIGP::StopWatchdog() {
    if (m_watchdog != 0) m_timers.Invalidate(m_watchdog);
    m_watchdog = 0;
}

void FreemiumIGP::Alert() {
    const std::string message = FreemiumNoConnectionText(m_language);
    const std::string button = FreemiumAlertButton(m_language);
    if (m_settings.alert)
        m_settings.alert(message, button);
    else
        AddNativePopup(message, nullptr, button, false, nullptr, nullptr);
}

// Does nothing when no page is up, so the several ways of closing can meet here. m_language is
// kept, as it is set anew by the next ShowOnView.
void FreemiumIGP::QuitIGPFreemium() {
    if (!IsInFreemiumIGP()) return;
    m_url.clear();
    m_version.clear();
    // Must come before Stop, so that stopping a running load is not reported back here as a
    // failure.
    m_view->SetDelegate(nullptr);
    m_view->Stop();
    m_view.reset();
    m_views.Destroy(m_container);
    m_container = m_header = m_back = m_spinner = 0;
    m_spinning = false;
    StopWatchdog();
}

// Returns true only when the view itself should go on with the navigation. Each call restarts the
// watchdog, so its time counts from the latest navigation and not from the opening of the page.
bool FreemiumIGP::ShouldStartLoad(platform::WebView& view, const std::string& url,
                                  platform::NavigationType type) {
    Log("should start loading with:" + Loggable(url));
    m_spinning = true;
    StopWatchdog();
    m_watchdog = m_timers.Schedule(kWatchdogSeconds, false, [this] {
        // The timer has fired and does not repeat, so its handle is forgotten before
        // QuitIGPFreemium calls StopWatchdog.
        m_watchdog = 0;
        Alert();
        QuitIGPFreemium();
    });
    // A clicked link is not classified here: the view is told to load it and this navigation is
    // refused. The spinner and the watchdog stay on for that load.
    if (type == platform::NavigationType::kLinkClicked) {
        view.LoadUrl(url);
        return false;
    }
    // Hands a link to the outside opener. The page stays open and is no longer waiting for a load,
    // so the spinner and watchdog stop first, or the watchdog would close it with a no-connection
    // alert. A refused link or a missing opener is only logged.
    const auto outside = [this](const std::string& target) {
        m_spinning = false;
        StopWatchdog();
        if (!platform::IsAllowedOutsideLink(target, true) || !m_settings.openOutside ||
            !m_settings.openOutside(target))
            Log("FreemiumIGP: refused to open " + Loggable(target));
    };
    switch (ClassifyPageLink(url)) {
        case PageLinkAction::kLoad:
            return true;
        case PageLinkAction::kStore:
            outside(url);
            return false;
        case PageLinkAction::kPlay:
            // The first five characters are dropped and the rest is the address to open, which
            // still has to pass the check in `outside`.
            outside(url.substr(5));
            return false;
        case PageLinkAction::kExit:
            // The page's view is given up in this call, so `view` must not be used after it.
            QuitIGPFreemium();
            return false;
        default:
            // Only https (or http to this machine) loads in the page.
            m_spinning = false;
            StopWatchdog();
            Log("FreemiumIGP: refused " + Loggable(url));
            return false;
    }
}

void FreemiumIGP::DidFinishLoad(platform::WebView&) {
    m_spinning = false;
    StopWatchdog();
}

void FreemiumIGP::DidFail(platform::WebView&, const platform::WebError& error) {
    // A cancelled or interrupted load does not mean the connection failed, so the page stays open
    // without an alert. The watchdog is left as it is.
    if (error.code == platform::WebError::kCancelled || error.code == platform::WebError::kInterrupted)
        return;
    // Left open, a failed page would stay up until the watchdog.
    Log("Error:" + error.description);
    Alert();
    // Also stops the watchdog, so the user does not get a second alert for the same failure.
    QuitIGPFreemium();
}

}  // namespace game::ads
