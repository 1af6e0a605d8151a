#pragma once
// Promotion links: the review, promotion and privacy links of the redirect
// service, whose answer body is the real store or web link, and the
// cross-promotion check. Every value put into a link is URL-encoded and the
// placeholders are filled in one pass, so a value can never add a key or fill
// another placeholder. A link that comes back from the server is opened only
// when it is https or a store scheme. Identifiers are never logged.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ovwebtools {
class RequestsInFlight;
}  // namespace ovwebtools

namespace app {

// The redirect service; a setting, so tests point it at a loopback server.
inline constexpr const char* kDefaultRedirectHost = "https://redirect.larkhollow.invalid";

// The values a review or promotion link carries.
struct LinkIdentity {
    std::string gameCode;  // "BRMI" on a tablet, else "BRMR"
    std::string version;
    std::string language;  // language tag: EN FR SP ...
    std::string country;   // "XX" when the locale names none
    std::string device;
    std::string firmware;
    std::string udid;
    std::string idfa;
    std::string idfv;
};

// Each placeholder of `pattern` replaced by its encoded value in one left-to-right pass.
std::string FillLink(const std::string& pattern,
                     const std::vector<std::pair<std::string, std::string>>& values);

std::string BuildReviewLink(const std::string& host, const LinkIdentity& id);
std::string BuildPromotionLink(const std::string& host, const LinkIdentity& id,
                               const std::string& promoGameCode, const std::string& promoCategory);
std::string BuildPrivacyLink(const std::string& host, const std::string& gameCode);
// Below system version 7 the check carries no advertising or vendor identifier.
std::string BuildCrossPromoCheckLink(const std::string& host, const std::string& gameCode,
                                     const std::string& macAddress, int systemMajor, const std::string& idfa,
                                     const std::string& idfv);
// https, or one of the store schemes: the opener's rule without plain http
// (platform/web/UrlOpener.h).
bool IsAllowedServerLink(const std::string& link);

// The requests run on the HTTP layer's workers (one shell-wide instance with
// its own update thread), so a frame never waits for the network; their
// answers are handled on the main thread when the main loop drains its queue
// (MainQueue).
class PromotionLinks {
public:
    // `inFlight`: the program's count of outstanding requests; each request
    // holds a ticket of it from its start until its answer was handled on the
    // main thread (null: none counted).
    explicit PromotionLinks(ovwebtools::RequestsInFlight* inFlight = nullptr);
    // Cancels the running requests and returns at once; answers not yet
    // handled are dropped.
    ~PromotionLinks();
    PromotionLinks(const PromotionLinks&) = delete;
    PromotionLinks& operator=(const PromotionLinks&) = delete;

    // Requests the redirect link and returns at once. On the main thread the
    // link in the answer is opened (when allowed) and `done` gets true, or
    // false when the request failed: the caller then shows the alert.
    void OpenRedirect(const std::string& redirectLink, std::function<void(bool ok)> done);
    // Requests the check and returns at once; the callbacks replace the
    // previous ones, whose answer is then ignored. On the main thread, once
    // the whole answer is in: `yes` when it begins with "O", else `no`; a
    // failed check or an empty answer calls only `failed`. An empty callback
    // is skipped.
    void StartCrossPromoCheck(const std::string& checkLink, std::function<void()> yes,
                              std::function<void()> no, std::function<void()> failed = {});
    // A request is running or its answer waits for the main loop.
    bool HasPending() const;
    // The count the next requests take their tickets of (main thread).
    void SetRequestsInFlight(ovwebtools::RequestsInFlight* inFlight) { mInFlight = inFlight; }

private:
    struct Shared;
    void Start(const std::string& url, double timeoutSeconds,
               std::function<void(bool ok, std::string& body)> handle);

    std::shared_ptr<Shared> mShared;
    ovwebtools::RequestsInFlight* mInFlight = nullptr;
};

// The redirect host the plain functions below use; empty restores
// kDefaultRedirectHost.
void SetRedirectHost(const std::string& host);

// Over the shared AppController (nothing without one). Requests return at
// once; a link request that fails shows the "STR_ERROR_NO_CONN" alert on the
// main thread.
void EnterAppStore(bool review);
void OpenRateLink();
void OpenOwnGamePromoLink();
void OpenGamePromoLink(const char* gameCode);
// The push set the promoted game and category.
void OpenPromoLinkFromPush();
void OpenPrivacyPolicyURL();
// Without the shell the check fails at once (`failed`).
void StartCrossPromoCheck(const char* gameCode, std::function<void()> yes, std::function<void()> no,
                          std::function<void()> failed = {});
// A link request or check is running or its answer waits for the main loop.
bool HasPendingLinkRequests();
// A game state asks before updating; the shell never blocks it.
inline bool ShellBlocksStateUpdate() {
    return false;
}

}  // namespace app
