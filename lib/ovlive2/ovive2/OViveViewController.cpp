/*
 * Runs a community session as a chain of callbacks. Start builds the views and requests the
 * settings; DidFinish hands the reply to ReadSettings and then ShowPage, after which the web view
 * drives the code through ShouldStartLoad and DidFinishLoad. m_isInOvive tells late callbacks
 * whether a session still exists, and m_connectionWasOk tells the repeating watchdog whether the
 * page under way has arrived. View ids, load handles and timer ids use 0 for "none", so teardown
 * can run twice without harm. QuitOvive is the common end for the exit link, quick login, failure,
 * timeout and destruction.
 */
#include "lib/ovlive2/ovive2/OViveViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/RequestData.h"
#include "lib/ovlive2/ovive2/WebAppText.h"
#include "platform/web/WebServices.h"
#include "webtools/Codecs.h"
#include "webtools/Log.h"
#include "webtools/ServiceUrl.h"

namespace ovlive2 {

// The capitalised words are placeholders that FillPlaceholders finds by plain text search, so a
// name changed here must change there too.
const char* const kSettingsTemplate =
    "scripts/"
    "settings.php?udid=UDIDPHONE&lg=LANG&d=DEVICE_IPHONE&f=FIRMWARE_IPHONE&OGI=OGI_GAME&igp_code=FROM&"
    "game_ver=GAME_VERSION&type=IOS&ver=1.0.1";
// The text already holds a "?" query, which is why PageAddress and the "play:" fallback can append
// their parts with a plain "&".
const char* const kPageTemplate =
    "ovive3d/"
    "?udid=UDIDPHONE&lg=LANG&d=DEVICE_IPHONE&f=FIRMWARE_IPHONE&apptype=_html5&OGI=OGI_GAME&igp_code=FROM&"
    "game_ver=GAME_VERSION&height=HEIGHT_PHONE&width=WIDTH_PHONE&leftframe=yes&type=IOS&country=CTRY&"
    "trophies="
    "TROPHIES_LIST&ver=1.0.1";

namespace {

using namespace webapp;
using platform::Rect;

// Indexed by the community language index, in the same order as kNoConnection. A language added to
// one table needs an entry in the other and a higher bound in LanguageIndex.
constexpr const char* kCodes[] = {"EN", "FR", "DE", "IT", "SP", "JP", "KR", "CN", "BR", "RU"};
constexpr const char* kNoConnection[] = {
    "No internet connection available. Please make sure your device is connected to the internet.",
    "Aucune connexion Internet disponible. Veuillez vous assurer que votre appareil est connecté à Internet",
    "Keine Internetverbindung verfügbar. Versichere dich bitte, dass dein Gerät mit dem Internet verbunden "
    "ist.",
    "Connessione internet non disponibile. Assicurati che il tuo dispositivo sia connesso a internet.",
    "No hay ninguna conexión a internet disponible. Por favor, asegúrate de que tu dispositivo esté "
    "conectado a "
    "internet.",
    "インターネット接続を利用できません\nデバイスがインターネットに接続されているかご確認ください",
    "인터넷에 연결되어 있지 않습니다. 장치가 인터넷에 연결되어 있는지 확인하세요.",
    "无网络连接。请确认您的设备已经连入网络。",
    "Não há conexão disponível. Certifique-se de que seu aparelho está conectado à internet.",
    "Невозможно соединиться с сервером. Сеть не найдена. Пожалуйста, попробуйте позже.",
};
// 4 x 1,048,576 = 4,194,304 bytes, counted for each picture separately. The settings reply has its
// own, smaller limit.
constexpr std::size_t kPictureLimit = 4u << 20;
constexpr float kPi = 3.14159265358979f;

// Makes an index fit for the ten-entry tables above: 9 stays 9, while -1 and 10 both become 0, the
// English entry.
int LanguageIndex(int index) {
    return index >= 0 && index <= 9 ? index : 0;
}

// The pieces of `text` between every `separator`.

}  // namespace

std::vector<ReplyLine> ReadReplyLines(const std::string& reply) {
    std::vector<ReplyLine> lines;
    for (const std::string& raw : Split(reply.substr(0, kReplyLimit), "\n")) {
        const std::vector<std::string> pieces = Split(TrimCarriageReturns(raw), ": ");
        lines.push_back(ReplyLine{pieces[0], pieces.size() > 1 ? pieces[1] : std::string()});
    }
    return lines;
}

// The tests run in a fixed order and the first match decides the kind. The game id is the
// exception: it is gathered before the kind is known, so it can accompany a "play:" link or an
// ordinary page alike. An address that matches nothing keeps the default kPage.
CommandLink ReadCommandLink(const std::string& url, const std::vector<std::string>& outsidePrefixes) {
    CommandLink link;
    if (EqualsNoCase(url, "exit:")) {
        link.kind = LinkKind::kExit;
        return link;
    }
    // A piece has to begin with "gameid=" after the split at "&": "x?ctg=PLAY&gameid=42" gives
    // "42", but in "x?gameid=42&ctg=PLAY" the first piece begins with "x?" and gives no id.
    if (url.find("ctg=PLAY") != std::string::npos)
        for (const std::string& piece : Split(url, "&"))
            if (StartsWith(piece, "gameid=")) {
                link.hasGameId = true;
                // Index 1 exists because the piece was just seen to start with "gameid=", which
                // holds the separator. An id left blank gives an empty text with hasGameId still
                // true.
                link.gameId = Split(piece, "=")[1];
            }
    if (StartsWith(url, "play:")) {
        // Drops the five characters of "play:", so the opener's rule judges the inner address and
        // not the command itself.
        link.target = url.substr(5);
        link.kind =
            platform::UrlOpener::CanOpen(link.target) ? LinkKind::kPlayOutside : LinkKind::kPlayFallback;
        return link;
    }
    // An empty prefix is skipped because each address starts with the empty text; one blank entry
    // in the list would send ordinary pages outside.
    for (const std::string& prefix : outsidePrefixes)
        if (!prefix.empty() && StartsWith(url, prefix)) {
            link.kind = LinkKind::kOutside;
            return link;
        }
    if (StartsWith(url, "ifunc:showPopupMessage:")) {
        // 23 is the length of "ifunc:showPopupMessage:". What remains is the encoded text, then
        // optionally ":" and the flag, so "QUJD:YES" gives pieces "QUJD" and "YES".
        const std::vector<std::string> pieces = Split(TrimCarriageReturns(url.substr(23)), ":");
        link.kind = LinkKind::kPopup;
        link.popupIcon = pieces.size() > 1 && EqualsNoCase(pieces[1], "YES");
        // Text that cannot be decoded becomes an empty message; the link is still treated as a
        // popup and so is not loaded as a page.
        link.popupText = Decode(pieces[0]).value_or(std::string());
        return link;
    }
    if (StartsWith(url, "itms-apps://")) link.kind = LinkKind::kStore;
    return link;
}

// With neither "?" nor "#" present, find_first_of gives npos and substr returns the whole text.
// "page?user=a#top" becomes "page".
std::string WithoutQuery(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

const char* CommunityLanguageCode(int index) {
    return kCodes[LanguageIndex(index)];
}

OViveViewController::OViveViewController(OViveEnvironment environment) : m_env(std::move(environment)) {}

// QuitOvive covers the watchdog but not these three timers. Their callbacks capture this object,
// so they have to be invalidated before it is gone.
OViveViewController::~OViveViewController() {
    if (m_isInOvive) QuitOvive();
    if (m_env.web != nullptr) {
        m_env.web->Timers().Invalidate(m_refreshTimer);
        m_env.web->Timers().Invalidate(m_stopTimer);
        m_env.web->Timers().Invalidate(m_statusTimer);
    }
}

bool OViveViewController::IsTablet() const {
    return GetCommunitySettings().interfaceIdiom == kIdiomTablet;
}

int OViveViewController::MajorVersion() const {
    return GetCommunitySettings().systemMajorVersion;
}

// The order matters: m_start must be stored before FillPlaceholders reads it, and the views must
// exist before the spinner and the rotation use them. The watchdog starts ahead of the settings
// request, so a server that does not answer also ends the session.
void OViveViewController::Start(const OViveStart& start) {
    if (IsInOVive()) return;
    if (MajorVersion() <= 4) return HandOver(start);
    if (m_env.web == nullptr) return;
    platform::ViewTree& views = m_env.web->Views();
    m_start = start;
    m_connectionWasOk = false;
    m_isInOvive = true;
    m_currentOrientation = 1;
    // Kept apart from m_currentOrientation, which begins at 1: ReadSettings needs the caller's
    // orientation to choose a landscape side when portrait is not allowed.
    m_originalOrientation = start.orientation;
    StartWatchdog();

    const int width = IsTablet() ? 768 : m_env.screenWidth;
    const int height = IsTablet() ? 1024 : m_env.screenHeight;
    const Rect full{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    m_view = views.Create(full);
    views.SetHidden(m_view, true);  // shown with the page
    views.SetBackground(m_view, platform::Colour{1.0f, 0.0f, 0.0f, 1.0f});
    m_webNode = views.Create(full);
    views.AddSubview(m_view, m_webNode);
    m_webView = m_env.web->MakeWebView(nullptr);
    m_webView->SetPausesGame(true);
    m_webView->SetBackdropAlpha(1.0f);
    // Over the game while the settings load.
    ShowSpinner(IsTablet() ? Rect{368, 496, 32, 32}
                           : Rect{static_cast<float>((width - 32) / 2), static_cast<float>((height - 32) / 2),
                                  32, 32},
                0);
    RotateToCurrentOrientation();

    m_address = FillPlaceholders(m_env.webAppBase + kSettingsTemplate);
    m_reply.clear();
    platform::UrlLoadRequest request;
    request.url = m_address;
    m_settingsLoad = m_env.web->Loader().Start(request, *this);

    m_label = views.Create(IsTablet() ? Rect{76, 0, 377, 76} : Rect{50, 0, 265, 50});
    views.SetBackground(m_label, platform::Colour{0.0f, 0.0f, 0.0f, 0.0f});
}

// Trophies are reported one by one before the legacy session starts: "3,7" calls NotifyTrophy(3)
// and then NotifyTrophy(7). The empty list is kept out because atoi reads an empty piece as 0,
// which could report trophy 0.
void OViveViewController::HandOver(const OViveStart& start) {
    if (m_env.legacy == nullptr) return;
    if (!start.trophiesList.empty())
        for (const std::string& piece : Split(start.trophiesList, ","))
            m_env.legacy->NotifyTrophy(std::atoi(piece.c_str()));
    m_env.legacy->Start(start.languageIndex, start.deviceToken, start.orientation, start.createAccount,
                        start.gotoFriends);
}

// The answer comes from whichever side owns sessions on this system version, so Start's first
// check also covers a legacy session that is already showing.
bool OViveViewController::IsInOVive() {
    if (MajorVersion() >= 5) return m_isInOvive;
    return m_env.legacy != nullptr && m_env.legacy->IsInOVive();
}

// Replaces the names one after another in a copy of the address. A missing device address becomes
// empty text, and names the template does not hold change nothing, so both templates can share
// this method.
std::string OViveViewController::FillPlaceholders(std::string address) const {
    const std::string device = MacAddress().value_or("");
    const bool tablet = IsTablet();
    const std::string country = m_env.countryCode.empty() ? "US" : m_env.countryCode;
    ReplaceAll(address, "GAME_VERSION", m_start.gameVersion);
    ReplaceAll(address, "FROM", m_start.gameCode);
    ReplaceAll(address, "LANG", CommunityLanguageCode(m_start.languageIndex));
    ReplaceAll(address, "MAC_ADDRESS", device);
    ReplaceAll(address, "DEVICE_IPHONE", m_env.hardwareModel);
    ReplaceAll(address, "FIRMWARE_IPHONE", m_env.systemVersion);
    ReplaceAll(address, "UDIDPHONE", device);
    ReplaceAll(address, "OGI_GAME", m_start.gameOGI);
    // Height and width describe the screen lying on its side, so the portrait height supplies the
    // width. On a phone with screenHeight 960 and pointsScale 2 the width is 960 / 2 = 480; the
    // scale is held to at least 1 to avoid a division by zero.
    ReplaceAll(address, "HEIGHT_PHONE", tablet ? "768" : "320");
    const int pointsScale = std::max(1, m_env.pointsScale);
    ReplaceAll(address, "WIDTH_PHONE", tablet ? "1024" : std::to_string(m_env.screenHeight / pointsScale));
    ReplaceAll(address, "CTRY", country);
    ReplaceAll(address, "TROPHIES_LIST", m_start.trophiesList);
    return address;
}

// One login state is chosen, in order of priority: account creation, password reset, stored login,
// then the logout marker. A stored login is therefore not sent when the player came to create an
// account or reset a password. The scroll targets and the quick-login flag are added independently
// of that choice.
std::string OViveViewController::PageAddress() {
    std::string address = FillPlaceholders(m_env.webAppBase + kPageTemplate);
    std::string user;
    std::string password;
    // The result code is not needed: when no account is found the user name comes back empty, and
    // the login suffix below requires both texts to be filled.
    LoginManagerOVIVE::GetInstance().LoadCredentials(kCommunityCredentials, user, password);
    if (m_start.createAccount)
        address += "&createaccount=yes";
    else if (m_start.resetPassword)
        address += "&resetpassword=yes";
    else if (!user.empty() && !password.empty())
        // Percent-encoded, so an "&" or "#" in the password cannot cut the address.
        address += "&username=" + PercentEncoded(user) + "&password=" + PercentEncoded(password);
    else if (EqualsNoCase(OViveCredentials::ReadLogoutMarker(), "1"))
        address += "&ismplogout=yes";
    if (m_start.gotoFriends) address += "&scrollto=myfriends";
    if (m_start.gotoWall) address += "&scrollto=mywall";
    if (m_start.gotoMyTrophies) address += "&scrollto=mytrophies";
    address += m_start.quickLogin ? "&quicklogin=yes" : "&quicklogin=no";
    return address;
}

// The settings request and the pictures.

void OViveViewController::DidReceiveResponse(platform::LoadHandle load, int status,
                                             const platform::HeaderList&) {
    // A response marks the start of a body, so bytes gathered earlier for the same load are
    // dropped and cannot be mixed with it.
    if (load == m_settingsLoad) {
        m_reply.clear();
        return;
    }
    for (Picture& picture : m_pictures)
        if (picture.load == load) {
            picture.status = status;
            picture.bytes.clear();
        }
}

void OViveViewController::DidReceiveData(platform::LoadHandle load, const std::string& bytes) {
    if (load == m_settingsLoad) {
        // Appends just the part that still fits. With 65,000 bytes held and 1,000 arriving, 65,536
        // - 65,000 = 536 are taken; once the limit is reached the count is 0. The inner min keeps
        // the unsigned subtraction from wrapping.
        m_reply.append(bytes, 0, std::min(bytes.size(), kReplyLimit - std::min(kReplyLimit, m_reply.size())));
        return;
    }
    for (Picture& picture : m_pictures)
        if (picture.load == load && picture.bytes.size() + bytes.size() <= kPictureLimit)
            picture.bytes += bytes;
}

// The handle is cleared first because the load is over: SettingsRequestPending turns false and a
// later QuitOvive has no finished request to cancel.
void OViveViewController::DidFinish(platform::LoadHandle load) {
    if (load != m_settingsLoad) return PlacePicture(load);
    m_settingsLoad = 0;
    // A reply after the session ended (its request is cancelled at quit) changes nothing.
    if (!m_isInOvive) return;
    std::string reply;
    reply.swap(m_reply);
    ReadSettings(reply);
    ShowPage();
}

// A failed picture is simply forgotten and the session goes on without it. A failed settings
// request ends the session, since ShowPage is reached from DidFinish alone.
void OViveViewController::DidFail(platform::LoadHandle load, const platform::WebError& error) {
    if (load != m_settingsLoad) {
        for (std::size_t i = 0; i < m_pictures.size(); ++i)
            if (m_pictures[i].load == load) m_pictures.erase(m_pictures.begin() + static_cast<long>(i));
        return;
    }
    m_settingsLoad = 0;
    m_reply.clear();
    if (!m_isInOvive) return;
    ShowNoConnectionAlert();
    QuitOvive();
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] connectiondidFailWithError... %d", error.code);
}

// Lines take effect one at a time in the order received, and the orientation is checked and
// applied again after each. Keys are compared without regard to case, and unknown keys have no
// effect of their own.
void OViveViewController::ReadSettings(const std::string& reply) {
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] data = %zu bytes", reply.size());
    platform::ViewTree& views = m_env.web->Views();
    for (const ReplyLine& line : ReadReplyLines(reply)) {
        const std::string& key = line.key;
        const std::string& value = line.value;
        if (EqualsNoCase(key, "Portrait")) m_allowsPortrait = EqualsNoCase(value, "YES");
        if (EqualsNoCase(key, "Landscape")) m_allowsLandscape = EqualsNoCase(value, "YES");
        if (!m_allowsPortrait && (m_currentOrientation == 1 || m_currentOrientation == 2)) {
            // Leaves portrait for the landscape side the session was started in: an original
            // orientation of 3 gives 3, and 1, 2 or 4 gives 4.
            m_currentOrientation = m_originalOrientation == 3 ? 3 : 4;
            SetStatusBar(m_currentOrientation);
        }
        RotateToCurrentOrientation();
        if (EqualsNoCase(key, "Icon")) {
            m_iconUrl = value;
            // The view is made once; a repeated line replaces the address and fetches again, but
            // keeps the same view.
            if (m_icon == 0) m_icon = views.Create(IsTablet() ? Rect{3, 3, 70, 70} : Rect{3, 3, 44, 44});
            FetchPicture(value, true);
        }
        if (EqualsNoCase(key, "Header")) {
            m_headerUrl = value;
            if (m_banner == 0) m_banner = views.Create(HiddenBannerFrame());
            FetchPicture(value, false);
        }
    }
}

// The delegate is set before LoadUrl so that the link and finish callbacks of this first page
// reach the controller. The view hidden by Start is revealed here, once the settings have fixed
// the orientation.
void OViveViewController::ShowPage() {
    HideSpinner();
    platform::ViewTree& views = m_env.web->Views();
    views.SetHidden(m_view, false);
    m_webView->SetHidden(false);
    SyncWebViewFrame();
    m_address = PageAddress();
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] urlAddressOVLive = %s", WithoutQuery(m_address).c_str());
    m_webView->SetDelegate(this);
    m_webView->LoadUrl(m_address);
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] connectionDidFinishLoading...");
}

void OViveViewController::FetchPicture(const std::string& address, bool icon) {
    // Only over https (or plain http to this machine), never from the main thread's own wait.
    if (!ovwebtools::IsAllowedServiceUrl(address)) {
        ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] picture refused: %s", WithoutQuery(address).c_str());
        return;
    }
    platform::UrlLoadRequest request;
    request.url = address;
    Picture picture;
    picture.icon = icon;
    picture.load = m_env.web->Loader().Start(request, *this);
    m_pictures.push_back(std::move(picture));
}

// Matches a finished load to its entry by handle, then removes the entry whether or not the
// picture can be shown. An unknown handle falls through without effect.
void OViveViewController::PlacePicture(platform::LoadHandle load) {
    for (std::size_t i = 0; i < m_pictures.size(); ++i) {
        if (m_pictures[i].load != load) continue;
        // Moved out before the erase, which would otherwise destroy the entry still being read.
        // The return at the end of the block also keeps the loop from going on over the shortened
        // list.
        const Picture picture = std::move(m_pictures[i]);
        m_pictures.erase(m_pictures.begin() + static_cast<long>(i));
        const platform::ViewId view = picture.icon ? m_icon : m_banner;
        // A body alone is not enough, since an error page has one too: the status must be 200, and
        // the environment's picture test, when there is one, must accept the bytes.
        const bool shown = picture.status == 200 && !picture.bytes.empty() &&
                           (!m_env.isPicture || m_env.isPicture(picture.bytes));
        if (shown && view != 0 && m_env.web->Views().Exists(view))
            m_env.web->Views().SetImageName(view, picture.icon ? m_iconUrl : m_headerUrl);
        return;
    }
}

// Pages and links.

bool OViveViewController::ShouldStartLoad(platform::WebView& view, const std::string& url,
                                          platform::NavigationType) {
    // Also turns away calls after QuitOvive, when m_webView is null and equals no view.
    if (&view != m_webView.get()) return false;
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] should start load with url:%s", WithoutQuery(url).c_str());
    const CommandLink link = ReadCommandLink(url, m_env.outsideLinkPrefixes);
    if (link.kind == LinkKind::kExit) {
        QuitOvive();
        return false;
    }
    // Stored before the kind is acted on, so a "play:" link carrying its own game id falls back to
    // that game's page. Otherwise the id from an earlier link is used.
    if (link.hasGameId) m_lastGameIdVisited = link.gameId;
    switch (link.kind) {
        case LinkKind::kPlayOutside:
            m_connectionWasOk = true;
            m_env.web->Opener().Open(link.target);
            HideSpinner();
            return false;
        case LinkKind::kPlayFallback:
            // Back to the web app's page of the last game visited.
            m_connectionWasOk = true;
            // Built from the bare template and not by PageAddress, so the login and scroll
            // suffixes are not added. m_address also stays without the "&goto=" part, which is
            // given to LoadUrl alone.
            m_address = FillPlaceholders(m_env.webAppBase + kPageTemplate);
            ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] urlAddressOVLive = %s",
                            WithoutQuery(m_address).c_str());
            m_webView->LoadUrl(m_address + "&goto=" + PercentEncoded(m_lastGameIdVisited));
            break;
        case LinkKind::kOutside:
            m_connectionWasOk = true;
            m_env.web->Opener().Open(url);
            HideSpinner();
            return false;
        case LinkKind::kPopup:
            ShowPopupWithString(link.popupText, link.popupIcon);
            return false;
        case LinkKind::kStore:
            // The store scheme is the opener's, never the web view's.
            m_env.web->Opener().Open(url);
            return false;
        default:
            break;
    }
    const bool fellBack = link.kind == LinkKind::kPlayFallback;
    // Centred in landscape coordinates, unlike the spinner in Start: on a 320 x 480 phone, x is
    // (480 - 32) / 2 = 224 and y is (320 - 32) / 2 = 144.
    ShowSpinner(IsTablet() ? Rect{496, 368, 32, 32}
                           : Rect{static_cast<float>((m_env.screenHeight - 32) / 2),
                                  static_cast<float>((m_env.screenWidth - 32) / 2), 32, 32},
                m_view);
    // Undoes any true set above and restarts the full 25 seconds, so each page load is timed by
    // itself and not from the start of the session.
    m_connectionWasOk = false;
    StartWatchdog();
    // The fallback page is already loading: the "play:" address itself is not.
    return !fellBack;
}

// Reads the login state from script variables of the finished page. Saving comes before the logout
// check, so a page that reports both ends logged out.
void OViveViewController::DidFinishLoad(platform::WebView& view) {
    if (&view != m_webView.get() || !m_isInOvive) return;
    HideSpinner();
    m_connectionWasOk = true;
    OViveCredentials& credentials = OViveCredentials::GetInstance();
    const std::string remember = view.EvaluateScript("isRememberMe");
    credentials.SaveUserName(view.EvaluateScript("sUserName"), view.EvaluateScript("sPassword"),
                             EqualsNoCase(remember, "1"));
    if (EqualsNoCase(view.EvaluateScript("isLoggedOut"), "1")) credentials.PageLogout();
    credentials.LogSavedCredentials();
    // Nothing is cached by the loader, so there is no cache to empty.
    if (EqualsNoCase(view.EvaluateScript("sQuickLogin"), "yes")) QuitOvive();
}

// The watchdog and the end of a session.

void OViveViewController::StartWatchdog() {
    StopWatchdog();
    m_watchdog = m_env.web->Timers().Schedule(kWatchdogSeconds, true, [this] { Watchdog(); });
}

void OViveViewController::StopWatchdog() {
    if (m_watchdog != 0) m_env.web->Timers().Invalidate(m_watchdog);
    m_watchdog = 0;
}

// The session is torn down before the alert appears; QuitOvive also stops this timer, so the alert
// is not repeated.
void OViveViewController::Watchdog() {
    if (m_connectionWasOk) return;
    QuitOvive();
    ShowNoConnectionAlert();
}

// Index 4 is Spanish in the tables above and is the one language with its own button text.
void OViveViewController::ShowNoConnectionAlert() {
    const int index = LanguageIndex(m_start.languageIndex);
    if (m_env.showAlert) m_env.showAlert(kNoConnection[index], index == 4 ? "Acep." : "OK");
}

// The flag drops first, so callbacks arriving from here on see an ended session. Every id is
// zeroed as it is released, which makes a second call harmless, and m_start is kept because
// Watchdog still needs its language for the alert.
void OViveViewController::QuitOvive() {
    m_isInOvive = false;
    if (m_env.web == nullptr) return;
    DestroyView(m_icon);
    DestroyView(m_label);
    DestroyView(m_banner);
    m_webView.reset();
    DestroyView(m_spinner);
    StopWatchdog();
    DestroyView(m_webNode);
    DestroyView(m_view);
    // A settings reply or picture that comes later has nowhere to go.
    if (m_settingsLoad != 0) m_env.web->Loader().Cancel(m_settingsLoad);
    m_settingsLoad = 0;
    for (const Picture& picture : m_pictures) m_env.web->Loader().Cancel(picture.load);
    m_pictures.clear();
}

// Despite the name, no page is reloaded here: a repeating timer sets the status bar again and
// again until the delayed step of StopRefresh ends it. Invalidating the old timer first keeps
// repeated calls from stacking.
void OViveViewController::ReloadOvive() {
    if (!m_isInOvive || MajorVersion() < 5) return;
    m_env.web->Timers().Invalidate(m_refreshTimer);
    m_refreshTimer = m_env.web->Timers().Schedule(platform::MainLoopTimers::kShortestInterval, true,
                                                  [this] { SetStatusBarWithDelay(); });
}

// Reloads the page at once and again after 2 seconds, and then stops the refresh timer. A second
// call within that time replaces the pending step and so begins the wait anew.
void OViveViewController::StopRefresh() {
    if (!m_isInOvive) return;
    m_env.web->Timers().Invalidate(m_stopTimer);
    m_stopTimer = m_env.web->Timers().Schedule(2.0, false, [this] {
        m_stopTimer = 0;
        if (!m_isInOvive) return;
        if (m_webView) m_webView->Reload();
        m_env.web->Timers().Invalidate(m_refreshTimer);
        m_refreshTimer = 0;
    });
    if (m_webView) m_webView->Reload();
}

void OViveViewController::SetMPLogout() {
    if (MajorVersion() >= 5)
        OViveCredentials::GetInstance().SetMPLogout();
    else if (m_env.legacy != nullptr)
        m_env.legacy->SetMPLogout();
}

// Views.

void OViveViewController::ShowSpinner(Rect frame, platform::ViewId parent) {
    platform::ViewTree& views = m_env.web->Views();
    if (m_spinner == 0) {
        m_spinner = views.Create(frame);
        views.SetImageName(m_spinner, "spinner");
    }
    views.SetFrame(m_spinner, frame);
    if (parent != 0)
        views.AddSubview(parent, m_spinner);
    else
        views.RemoveFromParent(m_spinner);
    views.SetHidden(m_spinner, false);
}

void OViveViewController::HideSpinner() {
    if (m_spinner == 0) return;
    m_env.web->Views().RemoveFromParent(m_spinner);
    m_env.web->Views().SetHidden(m_spinner, true);
}

// Takes the id by reference so the member itself becomes 0, the value the other methods test.
// Animations are stopped before the view goes, so none is left moving a destroyed view.
void OViveViewController::DestroyView(platform::ViewId& view) {
    if (view == 0) return;
    m_env.web->Animations().Stop(view);
    m_env.web->Views().Destroy(view);
    view = 0;
}

void OViveViewController::SetStatusBar(int orientation) {
    if (m_env.setStatusBarOrientation) m_env.setStatusBarOrientation(orientation);
}

// Adds no delay itself; the waiting is done by the timers that call it.
void OViveViewController::SetStatusBarWithDelay() {
    SetStatusBar(m_currentOrientation);
}

// Lays the view out unturned at the size of the wanted orientation, then turns it: for orientation
// 3 on a 320 x 480 phone the bounds are 480 x 320 and the angle is a quarter turn. Without a view
// it returns early. The status bar follows only if the settings allow the orientation.
void OViveViewController::RotateToCurrentOrientation() {
    if (m_currentOrientation < 1 || m_currentOrientation > 4 || m_view == 0) return;
    platform::ViewTree& views = m_env.web->Views();
    const bool landscape = m_currentOrientation >= 3;
    const float shortSide = IsTablet() ? 768.0f : static_cast<float>(m_env.screenWidth);
    const float longSide = IsTablet() ? 1024.0f : static_cast<float>(m_env.screenHeight);
    const Rect bounds = landscape ? Rect{0, 0, longSide, shortSide} : Rect{0, 0, shortSide, longSide};
    views.SetTransform(m_view, platform::Affine());
    views.SetBounds(m_view, bounds);
    views.SetFrame(m_webNode, bounds);
    // The headless web view has no keyboard to close before the turn.
    static constexpr float kAngles[] = {0.0f, kPi, kPi / 2.0f, -kPi / 2.0f};
    views.SetTransform(m_view, platform::Affine::Rotation(kAngles[m_currentOrientation - 1]));
    SyncWebViewFrame();
    if ((landscape && m_allowsLandscape) || (!landscape && m_allowsPortrait))
        SetStatusBar(m_currentOrientation);
}

// The status bar is put back to the current orientation even for codes that are then ignored, such
// as a device lying flat. A change to landscape is dropped when not allowed; a portrait turn that
// is not allowed keeps the old orientation but still applies it again.
void OViveViewController::DidRotate(int deviceOrientation) {
    if (!m_isInOvive) return;
    SetStatusBar(m_currentOrientation);
    if (deviceOrientation < 1 || deviceOrientation > 4 || deviceOrientation == m_currentOrientation) return;
    const bool landscape = deviceOrientation >= 3;
    if (landscape && !m_allowsLandscape) return;
    if (landscape || m_allowsPortrait) m_currentOrientation = deviceOrientation;
    RotateToCurrentOrientation();
    m_env.web->Timers().Invalidate(m_statusTimer);
    // Sets the status bar once more half a second after the turn. A newer turn replaces the
    // pending timer, and the callback reads the orientation at the time it fires.
    m_statusTimer = m_env.web->Timers().Schedule(0.5, false, [this] {
        m_statusTimer = 0;
        SetStatusBarWithDelay();
    });
}

void OViveViewController::SyncWebViewFrame() {
    if (!m_webView || m_webNode == 0) return;
    Rect frame = m_env.web->Views().ScreenRect(m_webNode);
    // The views keep the portrait screen's coordinates; a landscape screen
    // shows a landscape layout across it.
    const platform::Size screen = m_env.web->Screen();
    // Swaps the axes, so {0, 0, 320, 480} becomes {0, 0, 480, 320}. Both conditions are needed: a
    // portrait screen or a portrait session keeps the frame as it is.
    if (screen.width > screen.height && m_currentOrientation >= 3)
        frame = Rect{frame.y, frame.x, frame.height, frame.width};
    m_webView->SetFrame(frame);
}

// The popup banner.

Rect OViveViewController::HiddenBannerFrame() const {
    if (IsTablet()) return Rect{284, -76, 456, 76};
    return Rect{static_cast<float>((m_env.screenHeight - m_env.screenWidth) / 2), -50, 320, 50};
}

Rect OViveViewController::ShownBannerFrame() const {
    Rect frame = HiddenBannerFrame();
    frame.y = 5;
    return frame;
}

// Assembles the banner from its parts, places it over the game, moves it in from above the edge
// and, when that has finished, moves it out again. The parts are detached afterwards but not
// destroyed, so the next popup can use them again.
void OViveViewController::ShowPopupWithString(const std::string& text, bool) {
    ovwebtools::Log(ovwebtools::kLogInfo, "[OVIVE] str = %s", text.c_str());
    // Without a "Header" line there is no banner: the popup shows nothing.
    if (m_banner == 0 || m_view == 0) return;
    platform::ViewTree& views = m_env.web->Views();
    if (m_icon != 0) views.AddSubview(m_banner, m_icon);
    views.SetText(m_label, text);
    views.AddSubview(m_banner, m_label);
    views.AddSubview(m_view, m_banner);
    views.SetBackground(m_banner, platform::Colour{0.10f, 0.22f, 0.42f, 0.95f});
    if (m_icon != 0) views.SetBackground(m_icon, platform::Colour{0.95f, 0.78f, 0.28f, 1.0f});
    m_env.web->ShowOverGame(platform::OverGameView{
        m_banner, m_currentOrientation,
        IsTablet()
            ? platform::Size{768, 1024}
            : platform::Size{static_cast<float>(m_env.screenWidth), static_cast<float>(m_env.screenHeight)}});
    // The namespace is written out because the class has its own LabelLines, which would hide the
    // free function here.
    m_labelLines = webapp::LabelLines(text, LanguageIndex(m_start.languageIndex), 1);
    platform::ViewChanges shown;
    shown.frame = ShownBannerFrame();
    m_env.web->Animations().Animate(m_banner, shown, 0.5, 0.0, [this](bool finished) {
        // An interrupted move ends the chain, and a banner id of 0 means the session was closed in
        // the meantime.
        if (!finished || m_banner == 0) return;
        platform::ViewChanges hidden;
        hidden.frame = HiddenBannerFrame();
        m_env.web->Animations().Animate(m_banner, hidden, 0.5, 3.0, [this](bool done) {
            if (!done) return;
            platform::ViewTree& tree = m_env.web->Views();
            // The icon may be missing when the settings had no "Icon" line, hence the test for 0.
            for (const platform::ViewId view : {m_icon, m_label, m_banner})
                if (view != 0) tree.RemoveFromParent(view);
            m_env.web->HideOverGame(m_banner);
        });
    });
}

}  // namespace ovlive2
