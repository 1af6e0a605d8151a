#pragma once
// The base of every service manager: one function per REST call in the
// derived classes, each building a ServiceRequest and sending it here. The
// calling thread queues the request and blocks; the client's worker thread
// (Update, every tick) starts queued requests on the manager's connections
// in queue order and completes finished ones, which wakes their callers. A
// call must therefore never be made on the client's worker thread.
//
// Statuses: 0 for HTTP 200 and 202; other statuses below 400 as they are,
// with the body; 400 and up as they are, the response their decimal digits;
// 606 and "606" when cancelled (queued or running); the web tools' transfer
// code (0x80000001 up) when no answer came; -4 without sending for an
// address the client does not use (plain http to a host other than loopback).
//
// Locks: the manager lock guards the queue, the connections and the link
// refresh state; a request's completion lock its state and result.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/ServiceRequest.h"
#include "webtools/Mutex.h"
#include "webtools/OvWebTools.h"

namespace zephra {

// What every manager of one client shares.
struct ServiceEnvironment {
    ovwebtools::OvWebTools web;  // the client's HTTP instance
    // Trust and time-outs of every connection.
    ovwebtools::UrlConnection::CreationSettings connection;
    // Seconds for the link refresh; empty: the wall clock.
    std::function<std::int64_t()> clockSeconds;
    bool refreshLinks = true;  // as the client's settings say
};

class BaseServiceManager {
public:
    enum Credentials : int {
        kFacebook = 0,
        kGoogle = 1,
        kMsnLive = 2,
        kXboxLive = 3,
        kKakao = 4,
        kTango = 5,
        kOvLive = 6,
        kCorvale = 7,
        kGree = 8,
        kTwitter = 9,
        kGame = 10,
        kLdap = 11,
        kWeibo = 12,
        kGameCenter = 13,
        kRenren = 14,
        kVkontakte = 15,
        kDevice = 16,  // the anonymous device login
        kAndroid = 17,
        kCorvale2 = 18,
        kDev = 19,
    };
    // A link is refreshed after this many started requests, or after this
    // many seconds once one was started.
    static constexpr int kRefreshAfterRequests = 15;
    static constexpr std::int64_t kRefreshAfterSeconds = 16;

    // Answers of this service's kind never run this long: each manager caps
    // its answers to fit what it carries; a longer one ends its transfer
    // with 0x8000001B before anything reads it.
    static constexpr std::size_t kLocatorAnswerLimit = 64u << 10;          // bootstrap, locate, clock
    static constexpr std::size_t kAuthenticationAnswerLimit = 256u << 10;  // tokens, accounts
    static constexpr std::size_t kStorageAnswerLimit = 8u << 20;           // data of 4 MiB, profiles
    static constexpr std::size_t kMessagingAnswerLimit = 1u << 20;
    static constexpr std::size_t kFeedsAnswerLimit = 1u << 20;
    static constexpr std::size_t kSocialAnswerLimit = 4u << 20;
    static constexpr std::size_t kAssetsAnswerLimit = 16u << 20;  // assets of any bytes
    static constexpr std::size_t kConfigurationAnswerLimit = 4u << 20;

    // `answerLimit` caps the body of every answer (below the environment's own limit).
    BaseServiceManager(const std::string& clientId, int maxConnections, ServiceEnvironment environment,
                       std::size_t answerLimit = kAssetsAnswerLimit);
    virtual ~BaseServiceManager();
    BaseServiceManager(const BaseServiceManager&) = delete;
    BaseServiceManager& operator=(const BaseServiceManager&) = delete;

    // One tick: the link-refresh rule, completions, cancels, starts.
    virtual void Update();
    virtual bool NeedsLinkRefreshing();
    // Hooks the base leaves empty: the "Date" of a successful answer, and
    // every completed request with its status and body.
    virtual void SetServerDate(const std::string& date);
    virtual std::string GetServerDate();
    virtual void OnResponse(int status, const std::string& body, const ServiceRequest& request);

    // A new address: resets the started count, the refresh time and flag.
    void SetServiceUrl(const std::string& host);
    void ResetLinkRefresh();
    std::string GetHost();
    const std::string& GetClientId() const { return m_clientId; }
    int GetStartedRequestCount();

    // Queued requests of that code answer 606 at once; running ones are
    // aborted and answer 606. 0.
    int CancelRequest(int operationCode);
    // Mode 1 answers every queued request 606; modes 0 and 1 abort every
    // running one (606). 0.
    int CancelAllRequests(int mode);
    // From now on every send answers 606 without queueing (the client's
    // shutdown), and everything queued or running is cancelled.
    void Close();

    // Queue, wait, and release the creator's reference. The body as a block
    // from the C heap (null and 0 for none) the caller frees. `caller`, the
    // calling function, names the wait the main loop's rule refuses
    // (webtools/MainLoop.h).
    int SendRequest(ServiceRequest* request, char** bytes, std::int32_t* length,
                    const char* caller = __builtin_FUNCTION());
    // The response cut at its first zero byte.
    int SendRequestText(ServiceRequest* request, std::string& text,
                        const char* caller = __builtin_FUNCTION());
    int SendRequestNoBody(ServiceRequest* request, const char* caller = __builtin_FUNCTION());

    // Appends key and the URL-encoded value when neither is empty.
    static void AppendParam(std::string& target, const std::string& key, const std::string& value);
    // Appends a positive value, or zero with `allowZero`; never a negative one.
    static void AppendIntParam(std::string& target, const std::string& key, std::int32_t value,
                               bool allowZero);
    static void AppendUnsignedParam(std::string& target, const std::string& key, std::uint32_t value,
                                    bool allowZero);
    // A call's extra fields (null for none), in name order, each as "&" and
    // the URL-encoded name, then "=" and the URL-encoded value; an empty
    // name or value drops its part, so an empty value leaves "&name".
    static void AppendExtraFields(std::string& target, const std::map<std::string, std::string>* fields);
    // Strict JSON: an array gives one item per element, an object one item;
    // appended to `out` with `responseType`. -12 (nothing appended) when the
    // text does not parse.
    static int ParseMessages(const char* text, std::size_t length, std::vector<BaseJSONServiceResponse>& out,
                             std::int32_t responseType);
    // The credential type's name ("iphone" for 16); empty outside 0-19.
    static std::string CredentialsToString(int credentialType);

    // Whether the client sends to this URL: https anywhere, plain http only
    // to a loopback host.
    static bool IsUrlAllowed(const std::string& url);
    // The URL without its query, for the log; a request's own log text when it has one.
    static std::string UrlForLog(const std::string& url);
    static std::string UrlForLog(const ServiceRequest& request);

protected:
    // Seconds on the client's clock.
    std::int64_t Now() const;
    // A request to "https://" host `path`, bound to `bound`, its fields
    // starting with the URL-encoded access token (none when empty).
    ServiceRequest* NewTokenRequest(int operationCode, ServiceMethod method, const std::string& path,
                                    const std::string& token, const ZephraRequest* bound);

    struct Slot {
        ovwebtools::UrlConnection connection;
        ConnectionSettings settings;
        ServiceRequest* running = nullptr;
    };
    enum ConnectionState : int { kConnectionRunning = 1, kConnectionFinished = 2, kConnectionFailed = 3 };

    virtual void CompleteRequest(Slot& slot, ServiceRequest* request);
    virtual bool StartRequest(Slot& slot, ServiceRequest* request);
    virtual int GetConnectionState(const Slot& slot) const;

private:
    int Send(ServiceRequest* request, const char* caller);
    // With the manager lock held.
    void AbortRunning(Slot& slot);
    void FinishQueued(ServiceRequest* request);

    const std::string m_clientId;
    const int m_maxConnections;
    ServiceEnvironment m_environment;
    ovwebtools::Mutex m_lock;
    std::deque<ServiceRequest*> m_queue;
    std::vector<Slot> m_slots;
    std::string m_host;
    int m_startedRequests = 0;
    std::int64_t m_refreshTime = 0;
    bool m_needsRefresh = false;
    bool m_closed = false;
};

}  // namespace zephra
