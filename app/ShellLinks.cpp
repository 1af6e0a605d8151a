/*
 * Builds the redirect service's links, requests them in the background and acts on the answers on
 * the main thread. The plain functions at the end collect the identity values, fill a link pattern
 * and hand the link to one shared PromotionLinks object. Its Start method runs the request on the
 * HTTP layer and posts the outcome to the main loop, where the handler opens the returned link or
 * picks a callback. State the answers need lives in a Shared block that they reach through weak
 * pointers, so an answer may arrive after its links object is gone. A pending count and a ticket
 * follow each request until its answer is dealt with.
 */
#include "app/ShellLinks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "app/AppController.h"
#include "app/DeviceQueries.h"
#include "app/MainThread.h"
#include "app/ShellServices.h"
#include "app/ShellState.h"
#include "master_libs/Kesto/core/StringUtil.h"
#include "platform/web/UrlOpener.h"
#include "webtools/OvWebTools.h"
#include "webtools/RequestsInFlight.h"

namespace app {

// At each position the longest matching key wins; with both FROM and FROMGAME as keys, the text
// "FROMGAME" takes the second and leaves no stray "GAME". Among equal keys the first in `values`
// wins. Matching is case-sensitive, so "lg=LANG" keeps its "lg". Keys must not be empty, because a
// match moves the position on by the key's length.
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
            // The value goes to `out`, which is never searched, so a version that reads "LANG"
            // stays "LANG".
            out += kesto::core::UrlEncode(best->second);
            i += best->first.size();
        } else {
            out.push_back(pattern[i++]);
        }
    }
    return out;
}

// The game's own code fills both `from` and `game`, as the game asks for a review of itself. The
// host is put in front as it is, neither encoded nor searched for placeholders.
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

// Here `from` is the running game and `game` the promoted one, so the two codes may differ.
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
    // Major version 6 takes this short form. From 7 on both identifier keys are present, even if
    // their values are empty.
    if (systemMajor < 7)
        return host + FillLink("/redir/check_udid.php?game=IGP_CODE&udid=MAC_ADDRESS",
                               {{"IGP_CODE", gameCode}, {"MAC_ADDRESS", macAddress}});
    return host +
           FillLink("/redir/check_udid.php?game=IGP_CODE&udid=MAC_ADDRESS&idfa=IDFA&idfv=IDFV",
                    {{"IGP_CODE", gameCode}, {"MAC_ADDRESS", macAddress}, {"IDFA", idfa}, {"IDFV", idfv}});
}

// The false argument is what keeps plain http out.
bool IsAllowedServerLink(const std::string& link) {
    return platform::IsAllowedOutsideLink(link, false);
}

namespace {

// The shell-wide instance of the HTTP layer, started on first use with its
// own update thread.
ovwebtools::OvWebTools& ShellWebTools() {
    static ovwebtools::OvWebTools tools;
    static std::once_flag once;
    // The version is read only on the first use. If no controller or game configuration exists by
    // then, later calls do not make up for it.
    std::call_once(once, [] {
        // The game version the User-Agent names, when the shell knows it.
        AppController* controller = AppController::SharedInstance();
        if (controller != nullptr && controller->Services().gameConfig != nullptr)
            ovwebtools::OvWebTools::SetGameVersion(controller->Services().gameConfig->GetGameVersion());
        tools.Initialize(ovwebtools::OvWebTools::CreationSettings());
    });
    return tools;
}

}  // namespace

// What the answers need on the main thread; it outlives the links object
// while an answer waits in the main loop's queue.
struct PromotionLinks::Shared {
    // Atomic because the count goes up in Start but may go down on the HTTP layer's thread, when
    // the main loop refuses an answer.
    std::atomic<int> pending{0};
    std::mutex mutex;
    unsigned nextId = 0;                                    // under mutex
    std::map<unsigned, ovwebtools::UrlConnection> running;  // under mutex; cancelled when the links go
    // Main thread only.
    std::function<void()> yes;
    std::function<void()> no;
    std::function<void()> failed;
    unsigned check = 0;  // the latest check; older answers are ignored
};

PromotionLinks::PromotionLinks(ovwebtools::RequestsInFlight* inFlight)
    : mShared(std::make_shared<Shared>()), mInFlight(inFlight) {}

PromotionLinks::~PromotionLinks() {
    // Cancelling only asks: the transfers end on the workers, and their
    // answers find the links gone.
    std::lock_guard<std::mutex> lock(mShared->mutex);
    for (auto& entry : mShared->running) entry.second.CancelRequest();
    // A request that ends after this may still try to erase its id; erasing a missing key does
    // nothing.
    mShared->running.clear();
}

bool PromotionLinks::HasPending() const {
    return mShared->pending.load() > 0;
}

// Each call raises `pending` once, and exactly one outcome is posted for a request that ends or
// cannot start. `handle` runs later from the main loop's queue, never inside Start, even when the
// request fails at once.
void PromotionLinks::Start(const std::string& url, double timeoutSeconds,
                           std::function<void(bool ok, std::string& body)> handle) {
    ++mShared->pending;
    // The callbacks hold only a weak pointer; a strong one would keep the state alive after the
    // links object is destroyed.
    std::weak_ptr<Shared> shared = mShared;
    // Held from here until the main loop handled the answer (or dropped it),
    // so a frame on the counted clock never runs between the two.
    auto ticket = std::make_shared<ovwebtools::InFlightTicket>(mInFlight);
    // Hands the answer to the main loop; dropped when the links are gone by then.
    const auto post = [shared, ticket, handle = std::move(handle)](bool ok, std::string body) {
        const bool queued = MainQueue().Post([shared, ticket, ok, body = std::move(body), handle]() mutable {
            // The strong pointer keeps the state alive while the handler runs. `pending` drops
            // before the handler, so HasPending inside it counts other requests only, while the
            // ticket ends after it, so the work of the handler is still covered.
            std::shared_ptr<Shared> alive = shared.lock();
            if (alive) {
                --alive->pending;
                handle(ok, body);
            }
            ticket->End();
        });
        // The loop has stopped and the handler will not run, so the count and the ticket are
        // settled here, on whichever thread called `post`.
        if (!queued) {
            if (std::shared_ptr<Shared> alive = shared.lock()) --alive->pending;
            ticket->End();
        }
    };
    unsigned id = 0;
    {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        id = ++mShared->nextId;
    }
    ovwebtools::UrlConnection::CreationSettings settings;
    // Seconds become whole milliseconds: 13.0 gives 13000.
    settings.transferTimeoutMs = static_cast<int>(timeoutSeconds * 1000);
    // On the HTTP layer's update thread when the request ended.
    settings.onEnded = [shared, id, post](const ovwebtools::UrlConnection& ended) {
        if (std::shared_ptr<Shared> alive = shared.lock()) {
            std::lock_guard<std::mutex> lock(alive->mutex);
            // The lock is released before `post` is called, so the queue is never entered with
            // this mutex held.
            alive->running.erase(id);
        }
        const ovwebtools::UrlResponse response = ended.GetUrlResponse();
        // An HTTP error counts as a failed request.
        const bool ok = ended.IsReady() && !response.IsHTTPError();
        std::string body;
        // The body is read only on success; a failed request passes on an empty one.
        if (ok) response.GetDataAsString(body);
        post(ok, std::move(body));
    };
    ovwebtools::OvWebTools& tools = ShellWebTools();
    ovwebtools::UrlConnection connection = tools.CreateUrlConnection(settings);
    ovwebtools::UrlRequest request = tools.CreateUrlRequest();
    {
        std::lock_guard<std::mutex> lock(mShared->mutex);
        // The entry must be in place before StartRequest. A request that ended quickly would
        // otherwise erase its id first, and the later insert would leave a finished connection in
        // the map.
        mShared->running[id] = connection;
    }
    // A refused address skips StartRequest. Either failure takes the entry out again and goes
    // through `post`, so the caller learns of it in the same way as of a network failure.
    if (request.SetUrl(url.c_str(), 0) != 0 || connection.StartRequest(request) != 0) {
        {
            std::lock_guard<std::mutex> lock(mShared->mutex);
            mShared->running.erase(id);
        }
        post(false, std::string());
    }
}

// `done` reports the request, not the opening: an answer that holds no allowed link is logged and
// still gives true. Only the size of the body is logged, not its text.
void PromotionLinks::OpenRedirect(const std::string& redirectLink, std::function<void(bool ok)> done) {
    Start(redirectLink, 13.0, [done = std::move(done)](bool ok, std::string& body) {
        if (!ok) {
            std::fprintf(stderr, "Connection failed!\n");
        } else {
            std::fprintf(stderr, "Succeeded! Received %zu bytes of data\n", body.size());
            const std::string link = platform::RedirectAnswerLink(body);
            if (!link.empty())
                OpenURL(link);
            else
                std::fprintf(stderr, "Redirect answer is not an allowed link; not opened\n");
        }
        if (done) done(ok);
    });
}

// Must run on the main thread, because the callbacks and the check number are kept without a lock.
void PromotionLinks::StartCrossPromoCheck(const std::string& checkLink, std::function<void()> yes,
                                          std::function<void()> no, std::function<void()> failed) {
    mShared->yes = std::move(yes);
    mShared->no = std::move(no);
    mShared->failed = std::move(failed);
    // Each check takes the next number and its handler remembers it. If check 2 starts while check
    // 1 is running, the answer to 1 finds 2 stored and returns without calling anything, so it
    // cannot reach the callbacks of check 2.
    const unsigned check = ++mShared->check;
    std::weak_ptr<Shared> weak = mShared;
    Start(checkLink, 60.0, [weak, check](bool ok, std::string& body) {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared || check != shared->check) return;
        // The whole answer decides once, however it was split on the way.
        const std::function<void()>& callback =
            !ok || body.empty() ? shared->failed : (body[0] == 'O' ? shared->yes : shared->no);
        if (callback) callback();
    });
}

namespace {

std::string g_host;

// Read anew for each link, so a changed host applies from the next link on.
std::string Host() {
    return g_host.empty() ? kDefaultRedirectHost : g_host;
}

// One object serves all the plain functions, so a new cross-promotion check from any caller
// replaces the one before it. It starts without a request counter; the callers set that before
// each request.
PromotionLinks& Links() {
    static PromotionLinks links;
    return links;
}

// The order of the tags must follow the indexes of the text service: 2 gives "SP". An index
// outside 0 to 9, such as -1 or 10, gives "EN".
const char* LanguageTag(int index) {
    static const char* const kTags[] = {"EN", "FR", "SP", "IT", "DE", "BR", "JP", "KR", "CN", "RU"};
    return index >= 0 && index < 10 ? kTags[index] : "EN";
}

}  // namespace

bool HasPendingLinkRequests() {
    return Links().HasPending();
}

void SetRedirectHost(const std::string& host) {
    g_host = host;
}

// The promoted game and category come from the shell state, so callers that want a promotion link
// set them first; a review link ignores both. Missing texts or game configuration give language
// index 0 and an empty version, and the request still goes out.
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
    // Must come before OpenRedirect, which takes its ticket from this counter as the request
    // starts.
    Links().SetRequestsInFlight(services.requestsInFlight);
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

// The code and category written here stay in the shell state after the call, until something sets
// them again.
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
    // A null code becomes empty text, and the link then carries "game=" with no value.
    controller->GetShellState().promoGameCode = gameCode != nullptr ? gameCode : "";
    controller->GetShellState().promoCategory = "PUSH";
    EnterAppStore(false);
}

// Uses whatever game and category the shell state holds at this moment.
void OpenPromoLinkFromPush() {
    EnterAppStore(false);
}

void OpenPrivacyPolicyURL() {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) return;
    // This link goes straight to the device, with no request for a redirect answer, so the
    // connection alert of EnterAppStore has no part here.
    OpenURL(BuildPrivacyLink(Host(), GetIGPCode(controller->GetShellState())));
}

// Without a controller `failed` runs before this function returns; in other cases the callbacks
// come later, from the main loop. Callers must be ready for both.
void StartCrossPromoCheck(const char* gameCode, std::function<void()> yes, std::function<void()> no,
                          std::function<void()> failed) {
    AppController* controller = AppController::SharedInstance();
    if (controller == nullptr) {
        if (failed) failed();
        return;
    }
    std::string mac;
    GetMacAddress(mac);
    std::string idfa;
    std::string idfv;
    GetAdvertisingIdentifier(idfa);
    GetVendorIdentifier(idfv);
    // The identifiers go with the check only from system version 7 on.
    const int major = std::atoi(GetSystemVersion().c_str());
    Links().SetRequestsInFlight(controller->Services().requestsInFlight);
    Links().StartCrossPromoCheck(
        BuildCrossPromoCheckLink(Host(), gameCode != nullptr ? gameCode : "", mac, major, idfa, idfv),
        std::move(yes), std::move(no), std::move(failed));
}

}  // namespace app
