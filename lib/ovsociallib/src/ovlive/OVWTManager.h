#pragma once
// The web request manager of the community service and of the VK adapter's
// web components: one web tools instance and one connection, at most one
// transfer at a time, requests served in the order they were queued. Its
// Update, called once per frame by the social request queue, pumps the web
// tools (so a finished transfer is seen only there), starts the front
// request and hands each answer to the observer that queued it, in the
// update that sees the transfer end:
//
//   the transfer ended with       the observer gets
//   status 200                    the body, success true
//   another status below 400      the body, success false
//   status 400 or more            the status in decimal ("500"), success false
//   no answer (or no start)       "", success false
//   the manager's destruction     "606" (cancelled), success false
//
// A GET still running 180,001 ms (monotonic, injectable) after it started is
// cancelled and dropped without its observer hearing of it: its function id
// and its sender's network stay readable (GetTimedOutFunctionId,
// GetRequesterSns) until the next update. A POST is never timed out here;
// the web tools end a transfer that stops moving. While a request waits or
// runs the manager is busy, and the queue starts no social request; busy is
// clear while an observer runs, so it may send the next request of a chain.
// Main thread only; the queue is also guarded by a mutex.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "webtools/Mutex.h"
#include "webtools/OvWebTools.h"

namespace sociallib {

// What receives an answer: a web component's response operation. The text
// may be consumed.
class OVWTObserver {
public:
    virtual ~OVWTObserver() = default;
    virtual void OnUpdateResponse(int functionId, std::string& response, bool success) = 0;
};

class OVWTWebComponent;
// The base of the VK adapter's web components (adapters/vk/VKWebComponent.h).
class VKWebComponent;

class OVWTManager : public ICommunityRequestManager {
public:
    struct Settings {
        // Monotonic milliseconds; unset: the steady clock.
        std::function<std::int64_t()> monotonicMs;
        // The certificate the connection trusts; empty: the process-wide one.
        std::string caFile;
        // The program's count of outstanding requests: each transfer holds
        // a ticket from its send until its end; null: none.
        ovwebtools::RequestsInFlight* inFlight = nullptr;
    };
    static constexpr std::int64_t kTimeoutMs = 180001;
    static constexpr const char* kCancelledText = "606";

    OVWTManager();
    explicit OVWTManager(Settings settings);
    // Every request not answered yet hands "606" to its observer.
    ~OVWTManager() override;
    // Its destruction is coming: the HTTP instance's idle workers end now;
    // requests and answers go on as before.
    void RequestStop() { m_webTools.RequestStop(); }
    OVWTManager(const OVWTManager&) = delete;
    OVWTManager& operator=(const OVWTManager&) = delete;

    // Queues a community request (network 6): GET sends the payload after
    // "?", POST as the body. An empty URL or payload queues nothing and
    // changes nothing (false).
    bool SendRequest(int functionId, OVWTWebComponent* observer, const std::string& url,
                     const std::string& payload, bool isMethodGet);
    // The same for a VK request (network 12); only the URL must not be empty.
    bool SendRequest(int functionId, VKWebComponent* observer, const std::string& url,
                     const std::string& payload, bool isMethodGet);

    void Update() override;
    bool IsBusy() const override { return m_busy; }
    // -1, except in the update that timed a request out: its function id.
    int GetTimedOutFunctionId() const { return m_timedOutFuncId; }
    // The network of the request served last: 6 community, 12 VK, 0 none yet.
    int GetRequesterSns() const { return m_requesterSns; }
    // Requests queued and not yet answered.
    std::size_t PendingCount() const;
    // The library's monotonic clock in milliseconds (the settings' clock, or
    // the steady clock): what the community components time with.
    std::int64_t NowMs() const;

private:
    struct ServiceRequest;
    enum TransferState { kIdle = 0, kRunning = 1, kAnswered = 2, kFailed = 3 };

    bool Queue(int functionId, OVWTObserver* observer, int network, const std::string& url,
               const std::string& payload, bool isMethodGet);
    void MakeCurrent(const ServiceRequest& request, std::int64_t startMs);
    void StartStep();
    bool StartRequest(ServiceRequest& request);
    int PollTransfer();
    void Dispatch(const std::string& body);
    void HandleTimeout();
    // After a request ended: busy again when another one waits.
    void ServeNext();
    bool HasUnanswered() const;
    ServiceRequest* Front();

    Settings m_settings;
    bool m_noTimeout = false;
    bool m_busy = false;
    bool m_startFailed = false;
    bool m_closing = false;
    int m_timedOutFuncId = -1;
    std::int64_t m_sentTimeMs = 0;
    int m_currentFuncId = -1;
    int m_requesterSns = 0;
    int m_state = kIdle;
    std::deque<std::unique_ptr<ServiceRequest>> m_requests;
    ovwebtools::OvWebTools m_webTools;
    ovwebtools::UrlConnection m_connection;
    ovwebtools::UrlConnection::CreationSettings m_connectionSettings;
    mutable ovwebtools::Mutex m_queueMutex;
};

}  // namespace sociallib
