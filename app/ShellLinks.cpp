#include "app/ShellLinks.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/MainThread.h"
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

struct CurlCalls {
    const std::atomic<bool>* stop;
    const std::function<void(const std::string&)>* onData;
};

size_t WriteChunk(char* data, size_t size, size_t count, void* user) {
    const auto* calls = static_cast<const CurlCalls*>(user);
    (*calls->onData)(std::string(data, size * count));
    return size * count;
}

// Called while the transfer runs (also while it waits); non-zero ends it.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const CurlCalls*>(user)->stop->load() ? 1 : 0;
}

}  // namespace

bool CurlLinkClient::Get(const std::string& url, double timeoutSeconds, const std::atomic<bool>& stop,
                         const std::function<void(const std::string& chunk)>& onData) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    CurlCalls calls{&stop, &onData};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &calls);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &calls);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return result == CURLE_OK;
}

// What the answers need on the main thread; it outlives the links object
// while an answer waits in the main loop's queue.
struct PromotionLinks::Shared {
    std::atomic<int> pending{0};
    // Main thread only.
    std::function<void()> yes;
    std::function<void()> no;
    unsigned check = 0;  // the latest check; older answers are ignored
};

struct PromotionLinks::Request {
    std::thread thread;
    std::atomic<bool> finished{false};
};

PromotionLinks::PromotionLinks(LinkClient& client) : mClient(client), mShared(std::make_shared<Shared>()) {
    // Once, before any request thread could start libcurl.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

PromotionLinks::~PromotionLinks() {
    mStop = true;
    JoinFinished(true);
}

bool PromotionLinks::HasPending() const {
    return mShared->pending.load() > 0;
}

void PromotionLinks::JoinFinished(bool all) {
    for (auto it = mRequests.begin(); it != mRequests.end();) {
        if (all || (*it)->finished.load()) {
            (*it)->thread.join();
            it = mRequests.erase(it);
        } else {
            ++it;
        }
    }
}

void PromotionLinks::Start(const std::string& url, double timeoutSeconds,
                           std::function<void(bool ok, std::string& body)> handle) {
    JoinFinished(false);
    ++mShared->pending;
    auto request = std::make_unique<Request>();
    Request* made = request.get();
    std::weak_ptr<Shared> shared = mShared;
    made->thread =
        std::thread([this, made, url, timeoutSeconds, shared, handle = std::move(handle)]() mutable {
            std::string body;
            const bool ok =
                mClient.Get(url, timeoutSeconds, mStop, [&body](const std::string& chunk) { body += chunk; });
            // The answer is handled on the main thread; dropped when the links are gone.
            const bool queued =
                MainQueue().Post([shared, ok, body = std::move(body), handle = std::move(handle)]() mutable {
                    std::shared_ptr<Shared> alive = shared.lock();
                    if (!alive) return;
                    --alive->pending;
                    handle(ok, body);
                });
            if (!queued) {
                if (std::shared_ptr<Shared> alive = shared.lock()) --alive->pending;
            }
            made->finished = true;
        });
    mRequests.push_back(std::move(request));
}

void PromotionLinks::OpenRedirect(const std::string& redirectLink, std::function<void(bool ok)> done) {
    Start(redirectLink, 13.0, [done = std::move(done)](bool ok, std::string& body) {
        if (!ok) {
            std::fprintf(stderr, "Connection failed!\n");
        } else {
            std::fprintf(stderr, "Succeeded! Received %zu bytes of data\n", body.size());
            while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
            if (IsAllowedServerLink(body))
                OpenURL(body);
            else
                std::fprintf(stderr, "Redirect answer is not an allowed link; not opened\n");
        }
        if (done) done(ok);
    });
}

void PromotionLinks::StartCrossPromoCheck(const std::string& checkLink, std::function<void()> yes,
                                          std::function<void()> no) {
    mShared->yes = std::move(yes);
    mShared->no = std::move(no);
    const unsigned check = ++mShared->check;
    std::weak_ptr<Shared> weak = mShared;
    Start(checkLink, 60.0, [weak, check](bool ok, std::string& body) {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || check != shared->check || !ok || body.empty()) return;
        // The whole answer decides once, however it was split on the way.
        const std::function<void()>& callback = body[0] == 'O' ? shared->yes : shared->no;
        if (callback) callback();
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

bool HasPendingLinkRequests() {
    return Links().HasPending();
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
    Links().OpenRedirect(link, [](bool ok) {
        if (ok) return;
        // The shell may have gone while the request ran.
        AppController* now = AppController::SharedInstance();
        if (now == nullptr) return;
        ShellServices& shown = now->Services();
        if (shown.popups != nullptr) {
            const std::string cancel = GetLocalizedNSString("STR_OK");
            shown.popups->AddPopup(GetLocalizedNSString("STR_ERROR_NO_CONN"), &cancel, std::string(), false,
                                   nullptr, nullptr);
        }
    });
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
