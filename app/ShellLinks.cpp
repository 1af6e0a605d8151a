#include "app/ShellLinks.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "master_libs/Kesto/core/StringUtil.h"

namespace app {

std::string FillLink(const std::string& pattern,
                     const std::vector<std::pair<std::string, std::string>>& values) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::pair<std::string, std::string>* best = nullptr;
        for (const auto& v : values) {
            if (pattern.compare(i, v.first.size(), v.first) == 0 &&
                (best == nullptr || v.first.size() > best->first.size()))
                best = &v;
        }
        if (best != nullptr) {
            out += kesto::core::UrlEncode(best->second);
            i += best->first.size();
        } else {
            out.push_back(pattern[i++]);
        }
    }
    return out;
}

std::string BuildReviewLink(const std::string& host, const LinkIdentity& id) {
    return host + FillLink(
                      "/redir/?from=FROMGAME&op=IPHO&pp=1&t=review&game=IGPCODE&ver=VERSION&lg=LANG&country="
                      "COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE&ctg=GAME_REVIEW&idfa=D_IDFA&idfv=D_IDFV",
                      {{"FROMGAME", id.gameCode},
                       {"VERSION", id.version},
                       {"LANG", id.language},
                       {"COUNTRY", id.country},
                       {"IGPCODE", id.gameCode},
                       {"D_IDFA", id.idfa},
                       {"D_IDFV", id.idfv},
                       {"DEVICE", id.device},
                       {"FIRMWARE", id.firmware},
                       {"UDIDPHONE", id.udid}});
}

std::string BuildPromotionLink(const std::string& host, const LinkIdentity& id,
                               const std::string& promoGameCode, const std::string& promoCategory) {
    return host + FillLink(
                      "/redir/?from=FROMGAME&op=IPHO&game=PROMOTEDGAME&ctg=PUSHCTG&pp=1&ver=VERSION&lg=LANG&"
                      "country=COUNTRY&d=DEVICE&f=FIRMWARE&udid=UDIDPHONE&idfa=D_IDFA&idfv=D_IDFV",
                      {{"FROMGAME", id.gameCode},
                       {"VERSION", id.version},
                       {"LANG", id.language},
                       {"COUNTRY", id.country},
                       {"PROMOTEDGAME", promoGameCode},
                       {"PUSHCTG", promoCategory},
                       {"D_IDFA", id.idfa},
                       {"D_IDFV", id.idfv},
                       {"DEVICE", id.device},
                       {"FIRMWARE", id.firmware},
                       {"UDIDPHONE", id.udid}});
}

std::string BuildPrivacyLink(const std::string& host, const std::string& gameCode) {
    return host + FillLink("/redir/?from=FROM&op=IPHO&ctg=PRIVACY", {{"FROM", gameCode}});
}

std::string BuildCrossPromoCheckLink(const std::string& host, const std::string& gameCode,
                                     const std::string& macAddress, int systemMajor, const std::string& idfa,
                                     const std::string& idfv) {
    if (systemMajor < 7)
        return host + FillLink("/redir/check_udid.php?game=IGP_CODE&udid=MAC_ADDRESS",
                               {{"IGP_CODE", gameCode}, {"MAC_ADDRESS", macAddress}});
    return host +
           FillLink("/redir/check_udid.php?game=IGP_CODE&udid=MAC_ADDRESS&idfa=IDFA&idfv=IDFV",
                    {{"IGP_CODE", gameCode}, {"MAC_ADDRESS", macAddress}, {"IDFA", idfa}, {"IDFV", idfv}});
}

bool IsAllowedServerLink(const std::string& link) {
    static const char* const kSchemes[] = {"https://", "itms-apps://", "itms-appss://", "market://"};
    for (const char* scheme : kSchemes) {
        const std::string s = scheme;
        if (link.size() > s.size() && link.compare(0, s.size(), s) == 0) {
            // No spaces or control characters: the link is handed on as it is.
            for (unsigned char c : link)
                if (c <= 0x20 || c == 0x7F) return false;
            return true;
        }
    }
    return false;
}

namespace {

size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
    const auto* onData = static_cast<const std::function<void(const std::string&)>*>(user);
    (*onData)(std::string(data, size * count));
    return size * count;
}

}  // namespace

bool CurlLinkClient::Get(const std::string& url, double timeoutSeconds,
                         const std::function<void(const std::string& chunk)>& onData) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &onData);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

bool PromotionLinks::OpenRedirect(const std::string& redirectLink) {
    std::string body;
    if (!mClient.Get(redirectLink, 13.0, [&](const std::string& chunk) { body += chunk; })) {
        std::fprintf(stderr, "Connection failed!\n");
        return false;
    }
    std::fprintf(stderr, "Succeeded! Received %zu bytes of data\n", body.size());
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    if (IsAllowedServerLink(body))
        OpenURL(body);
    else
        std::fprintf(stderr, "Redirect answer is not an allowed link; not opened\n");
    return true;
}

void PromotionLinks::StartCrossPromoCheck(const std::string& checkLink, std::function<void()> yes,
                                          std::function<void()> no) {
    mYes = std::move(yes);
    mNo = std::move(no);
    mClient.Get(checkLink, 60.0, [this](const std::string& chunk) {
        if (chunk.empty()) return;
        if (chunk[0] == 'O') {
            if (mYes) mYes();
        } else if (mNo) {
            mNo();
        }
    });
}

namespace {

LinkClient* g_client = nullptr;
std::string g_host;

LinkClient& Client() {
    static CurlLinkClient curl;
    return g_client != nullptr ? *g_client : curl;
}

std::string Host() {
    return g_host.empty() ? kDefaultRedirectHost : g_host;
}

PromotionLinks& Links() {
    // Remade when the client changes, so a test's client never outlives its use.
    static LinkClient* made = nullptr;
    static std::unique_ptr<PromotionLinks> links;
    if (!links || made != &Client()) {
        made = &Client();
        links = std::make_unique<PromotionLinks>(Client());
    }
    return *links;
}

const char* LanguageTag(int index) {
    static const char* const kTags[] = {"EN", "FR", "SP", "IT", "DE", "BR", "JP", "KR", "CN", "RU"};
    return index >= 0 && index < 10 ? kTags[index] : "EN";
}

}  // namespace

void SetLinkClient(LinkClient* client) {
    g_client = client;
}

void SetRedirectHost(const std::string& host) {
    g_host = host;
}

void EnterAppStore(bool review) {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    ShellState& shell = controller->GetShellState();
    ShellServices& services = controller->Services();
    LinkIdentity id;
    id.gameCode = GetIGPCode(shell);
    id.language = LanguageTag(services.texts != nullptr ? services.texts->GetLanguageIndex() : 0);
    id.version = services.gameConfig != nullptr ? services.gameConfig->GetGameVersion() : std::string();
    GetCountryCode(id.country);
    if (id.country.empty()) id.country = "XX";
    GetAdvertisingIdentifier(id.idfa);
    GetVendorIdentifier(id.idfv);
    id.device = shell.deviceModel;
    id.firmware = GetSystemVersion();
    GetMacAddress(id.udid);
    const std::string link = review
                                 ? BuildReviewLink(Host(), id)
                                 : BuildPromotionLink(Host(), id, shell.promoGameCode, shell.promoCategory);
    if (Links().OpenRedirect(link)) return;
    if (services.popups != nullptr && services.texts != nullptr) {
        const std::string ok = services.texts->GetString("STR_OK");
        services.popups->AddPopup(services.texts->GetString("STR_ERROR_NO_CONN"), &ok, std::string(), false,
                                  nullptr, nullptr);
    }
}

void OpenRateLink() {
    EnterAppStore(true);
}

void OpenOwnGamePromoLink() {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    controller->GetShellState().promoGameCode = GetIGPCode(controller->GetShellState());
    controller->GetShellState().promoCategory = "PUSH";
    EnterAppStore(false);
}

void OpenGamePromoLink(const char* gameCode) {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    controller->GetShellState().promoGameCode = gameCode != nullptr ? gameCode : "";
    controller->GetShellState().promoCategory = "PUSH";
    EnterAppStore(false);
}

void OpenPromoLinkFromPush() {
    EnterAppStore(false);
}

void OpenPrivacyPolicyURL() {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    OpenURL(BuildPrivacyLink(Host(), GetIGPCode(controller->GetShellState())));
}

void StartCrossPromoCheck(const char* gameCode, std::function<void()> yes, std::function<void()> no) {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    std::string mac;
    GetMacAddress(mac);
    std::string idfa;
    std::string idfv;
    GetAdvertisingIdentifier(idfa);
    GetVendorIdentifier(idfv);
    // The identifiers go with the check only from system version 7 on.
    const int major = std::atoi(GetSystemVersion().c_str());
    Links().StartCrossPromoCheck(
        BuildCrossPromoCheckLink(Host(), gameCode != nullptr ? gameCode : "", mac, major, idfa, idfv),
        std::move(yes), std::move(no));
}

}  // namespace app
