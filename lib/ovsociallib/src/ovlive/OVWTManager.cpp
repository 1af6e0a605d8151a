/*
 * Serves queued web requests one by one over a single connection, as a state machine that Update
 * moves on. Queue appends a request, StartStep starts the front one, PollTransfer watches it and
 * Dispatch gives the result to its observer. A request that was answered or timed out stays at the
 * front, marked kDone, until the next StartStep removes it. m_state tells where the transfer
 * stands, while m_busy tells the outside whether work is left; the members set by MakeCurrent
 * describe the request whose time is running.
 */
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"

#include <chrono>
#include <utility>

#include "lib/ovsociallib/src/SNSTypes.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/ErrorCodes.h"
#include "webtools/UrlResponse.h"

namespace sociallib {

namespace {

// A GET is the manager's to time out: the web tools give up on a transfer
// that stops moving only after that (a POST, never timed out here, still ends).
constexpr int kNoProgressMs = 200000;

// The address without its query: what a log may show.
std::string WithoutQuery(const std::string& url) {
    // "host/a?b=1" becomes "host/a"; without either character the search gives npos and the whole
    // address is kept.
    return url.substr(0, url.find_first_of("?#"));
}

// Reads digits up to the first other character: "606" gives 606, "12x" gives 12, and an empty text
// gives 0. The bound on the value prevents an overflow: a digit is still added at 100,000, so the
// largest result is 1,000,009.
int LeadingNumber(const std::string& text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 100000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// A request normally goes from kWaiting through kSent and kAnswering to kDone. One that could not
// be started skips kSent, and one that timed out goes from kSent straight to kDone. The first two
// states count as unanswered.
struct OVWTManager::ServiceRequest {
    enum State { kWaiting = 0, kSent = 1, kAnswering = 2, kDone = 4 };

    int state = kWaiting;
    bool isMethodGet = true;
    OVWTObserver* observer = nullptr;  // not owned
    int network = 0;
    bool success = false;
    int funcId = -1;
    std::string url;
    std::string payload;
    std::string response;
    // Queued while another was unanswered: its clock starts when it starts.
    bool queuedBehind = false;
};

OVWTManager::OVWTManager() : OVWTManager(Settings()) {}

OVWTManager::OVWTManager(Settings settings) : m_settings(std::move(settings)) {
    ovwebtools::OvWebTools::CreationSettings made;
    // Pumped by Update: a transfer's end is seen only in the manager's update.
    made.ownUpdateThread = false;
    made.inFlight = m_settings.inFlight;
    m_webTools.Initialize(made);
    m_connectionSettings.queueTimeoutMs = 0;
    m_connectionSettings.noProgressTimeoutMs = kNoProgressMs;
    m_connectionSettings.caFile = m_settings.caFile;
    // The settings stay in a member because StartRequest makes a new connection from them when
    // this one is not ready.
    m_connection = m_webTools.CreateUrlConnection(m_connectionSettings);
}

OVWTManager::~OVWTManager() {
    // Set before any observer is called: an observer may send its next request from the callback,
    // and Queue must refuse it, since nothing would serve it any more.
    m_closing = true;
    if (m_connection.IsHandleValid() && m_connection.IsRunning()) m_connection.CancelRequest();
    std::deque<std::unique_ptr<ServiceRequest>> requests;
    m_queueMutex.Lock();
    // The requests are moved out so that the observers run without the lock held; PendingCount,
    // for one, takes the mutex itself.
    requests.swap(m_requests);
    m_queueMutex.Unlock();
    for (const std::unique_ptr<ServiceRequest>& request : requests) {
        // A finished request can still be in the queue, as only StartStep removes it; its observer
        // must not hear a second answer.
        if (request->state == ServiceRequest::kDone || request->observer == nullptr) continue;
        request->success = false;
        request->state = ServiceRequest::kAnswering;
        // A fresh copy for each observer, which may consume the text.
        std::string text = kCancelledText;
        vonder_log("[ServiceManager Error]: Request Cancelled\n");
        request->observer->OnUpdateResponse(request->funcId, text, false);
        request->state = ServiceRequest::kDone;
    }
    // The connection goes before the web tools that made it.
    if (m_connection.IsHandleValid()) m_connection.Release();
    if (m_webTools.IsInitialized()) m_webTools.Terminate();
}

bool OVWTManager::SendRequest(int functionId, OVWTWebComponent* observer, const std::string& url,
                              const std::string& payload, bool isMethodGet) {
    if (url.empty() || payload.empty()) {
        vonder_log("OVWTManager::SendRequest() invalid parameters\n");
        return false;
    }
    return Queue(functionId, observer, CLIENT_SNS_OVLIVE, url, payload, isMethodGet);
}

bool OVWTManager::SendRequest(int functionId, VKWebComponent* observer, const std::string& url,
                              const std::string& payload, bool isMethodGet) {
    if (url.empty()) return false;
    // The address without its query and the payload's length: VK queries carry tokens.
    vonder_log(
        "ServiceRequest constructor(\ttempFunc_id = %d,\ttempUrl = %s,\tpayload of %d bytes,\t"
        "tempIsMethodGet = %s)\n",
        functionId, WithoutQuery(url).c_str(), static_cast<int>(payload.size()),
        isMethodGet ? "true" : "false");
    return Queue(functionId, observer, CLIENT_SNS_VK, url, payload, isMethodGet);
}

bool OVWTManager::Queue(int functionId, OVWTObserver* observer, int network, const std::string& url,
                        const std::string& payload, bool isMethodGet) {
    if (m_closing) return false;
    auto request = std::make_unique<ServiceRequest>();
    request->isMethodGet = isMethodGet;
    request->observer = observer;
    request->network = network;
    request->funcId = functionId;
    request->url = url;
    request->payload = payload;
    // Asked before the push, or the request would count itself. One sent from an observer's
    // callback with nothing else waiting is not behind anything, since the request being answered
    // no longer counts.
    request->queuedBehind = HasUnanswered();
    // The time-out counts from the queuing of a request nothing waits before.
    if (!request->queuedBehind) MakeCurrent(*request, NowMs());
    m_busy = true;
    m_queueMutex.Lock();
    m_requests.push_back(std::move(request));
    m_queueMutex.Unlock();
    return true;
}

// Switches the time-out and GetRequesterSns over to this request. It runs at the queuing when
// nothing is unanswered, otherwise when StartStep reaches the request.
void OVWTManager::MakeCurrent(const ServiceRequest& request, std::int64_t startMs) {
    m_noTimeout = !request.isMethodGet;
    m_currentFuncId = request.funcId;
    m_requesterSns = request.network;
    m_sentTimeMs = startMs;
}

std::size_t OVWTManager::PendingCount() const {
    std::size_t count = 0;
    m_queueMutex.Lock();
    for (const std::unique_ptr<ServiceRequest>& request : m_requests)
        if (request->state == ServiceRequest::kWaiting || request->state == ServiceRequest::kSent) ++count;
    m_queueMutex.Unlock();
    return count;
}

bool OVWTManager::HasUnanswered() const {
    return PendingCount() > 0;
}

// The pointer outlives the lock: the deque holds owning pointers, so a request queued meanwhile
// does not move this one, and in normal running only StartStep removes the front.
OVWTManager::ServiceRequest* OVWTManager::Front() {
    m_queueMutex.Lock();
    ServiceRequest* front = m_requests.empty() ? nullptr : m_requests.front().get();
    m_queueMutex.Unlock();
    return front;
}

std::int64_t OVWTManager::NowMs() const {
    if (m_settings.monotonicMs) return m_settings.monotonicMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OVWTManager::Update() {
    // Cleared first, so a timed-out id can be read from the end of one update to the start of the
    // next.
    m_timedOutFuncId = -1;
    // Pumped before the state is looked at, so that a transfer that just ended is seen in this
    // update, and before the busy test, so that it also happens when nothing is queued.
    if (m_webTools.IsInitialized()) m_webTools.Update();
    if (!m_busy) return;
    if (m_state == kIdle) {
        // A start that fails sets kFailed, and the block below then answers the request in this
        // same update.
        StartStep();
    } else if (m_state == kRunning) {
        m_state = PollTransfer();
    }
    if (m_state == kAnswered || m_state == kFailed) {
        std::string body;
        // After a failed start the connection may still hold the response of the request before,
        // so it is not read.
        if (!m_startFailed) m_connection.GetUrlResponse().GetDataAsString(body);
        // Answers carry session values: their length only.
        vonder_log("Service Manager: response of %d bytes \n", static_cast<int>(body.size()));
        Dispatch(body);
        // Dispatch needs the old state's response, so idle comes after it. ServeNext then makes
        // the manager busy again if a request waits, and the next update starts it.
        m_state = kIdle;
        ServeNext();
        return;
    }
    // Reached only when the poll found the transfer still running, so an answer arriving in this
    // update wins over the time-out. A GET started at 1,000 ms still runs at 181,000 and is
    // dropped at 181,001.
    if (m_state == kRunning && !m_noTimeout && NowMs() - m_sentTimeMs >= kTimeoutMs) {
        // Saved first, because HandleTimeout sets m_currentFuncId back to -1.
        const int timedOut = m_currentFuncId;
        HandleTimeout();
        m_timedOutFuncId = timedOut;
    }
}

void OVWTManager::StartStep() {
    m_queueMutex.Lock();
    // The finished front is removed here and not in Dispatch, which still writes to it after its
    // observer returns.
    if (!m_requests.empty() && m_requests.front()->state == ServiceRequest::kDone) m_requests.pop_front();
    ServiceRequest* front = m_requests.empty() ? nullptr : m_requests.front().get();
    if (front == nullptr || front->state != ServiceRequest::kWaiting) {
        m_queueMutex.Unlock();
        // Nothing waits: busy would hold back every social request.
        m_busy = false;
        return;
    }
    // Its predecessor's transfer must not use up its time, and a time-out must now report this
    // request's id and network.
    if (front->queuedBehind) MakeCurrent(*front, NowMs());
    m_startFailed = !StartRequest(*front);
    m_state = m_startFailed ? kFailed : kRunning;
    m_queueMutex.Unlock();
}

bool OVWTManager::StartRequest(ServiceRequest& request) {
    vonder_log("OVWTManager Start Request\n");
    if (!m_webTools.IsInitialized()) return false;
    if (!m_connection.IsHandleValid() || !m_connection.IsReady()) {
        // A connection that is not ready is ended and released before it is replaced; if the new
        // one is not ready either, the start fails.
        if (m_connection.IsHandleValid()) {
            if (m_connection.IsRunning()) m_connection.CancelRequest();
            m_connection.Release();
        }
        m_connection = m_webTools.CreateUrlConnection(m_connectionSettings);
        if (!m_connection.IsHandleValid() || !m_connection.IsReady()) return false;
    }
    ovwebtools::UrlRequest made = m_webTools.CreateUrlRequest();
    if (!made.IsHandleValid()) return false;
    made.SetMethod(request.isMethodGet ? ovwebtools::UrlRequest::kGet : ovwebtools::UrlRequest::kPost);
    made.SetUrl(request.url.c_str(), 0);
    if (!request.payload.empty()) made.SetData(request.payload);
    // A connection that takes nothing would answer with the last request's response.
    const bool started = m_connection.StartRequest(made) == ovwebtools::kOk;
    // Released before the result is tested, so that both outcomes give the handle back.
    made.Release();
    if (!started) return false;
    // Marked only once the connection has taken it; after a failure it stays kWaiting until
    // Dispatch answers it.
    request.state = ServiceRequest::kSent;
    return true;
}

// Gives the next m_state. Both kAnswered and kFailed lead to Dispatch, which looks at the response
// again itself; the body of an error is read here only to log its length.
int OVWTManager::PollTransfer() {
    if (!m_connection.IsHandleValid() || m_connection.IsError()) return kFailed;
    if (m_connection.IsRunning()) return kRunning;
    const ovwebtools::UrlResponse response = m_connection.GetUrlResponse();
    if (response.IsHandleValid() && !response.IsHTTPError()) return kAnswered;
    std::string body;
    response.GetDataAsString(body);
    if (!body.empty())
        vonder_log("BaseServiceManager GetState error response of %d bytes \n",
                   static_cast<int>(body.size()));
    return kFailed;
}

void OVWTManager::Dispatch(const std::string& body) {
    ServiceRequest* front = Front();
    if (front == nullptr) return;
    front->success = false;
    if (m_startFailed) {
        // Nothing was sent: no response belongs to this request.
    } else if (m_connection.IsHandleValid()) {
        const ovwebtools::UrlResponse response = m_connection.GetUrlResponse();
        const int status = response.GetResponseCode();
        if (response.IsHandleValid() && !response.IsHTTPError()) {
            front->success = status == 200;
            front->response = body;
        } else if (response.IsHTTPError() && status != 0) {
            front->response += std::to_string(status);
        }
    } else {
        const int code = LeadingNumber(body);
        if (code == 606) vonder_log("[ServiceManager Error]: Request Cancelled\n");
        front->response += body;
        vonder_log("[ServiceManager Error]: \n Request URL: %s \n Response code %d \n",
                   WithoutQuery(front->url).c_str(), code);
    }
    // State and busy change before the call, so that a request the observer sends from its
    // callback becomes the current one if nothing else waits, and Queue can set busy again.
    front->state = ServiceRequest::kAnswering;
    m_busy = false;
    if (front->observer != nullptr)
        front->observer->OnUpdateResponse(front->funcId, front->response, front->success);
    front->state = ServiceRequest::kDone;
}

// Ends the running request without calling its observer. m_requesterSns is left alone, as it must
// still tell whose request was dropped.
void OVWTManager::HandleTimeout() {
    m_busy = false;
    m_sentTimeMs = 0;
    m_currentFuncId = -1;
    if (m_connection.IsHandleValid()) m_connection.CancelRequest();
    if (ServiceRequest* front = Front()) front->state = ServiceRequest::kDone;
    m_state = kIdle;
    ServeNext();
}

void OVWTManager::ServeNext() {
    // Only sets the flag and never clears it, so a busy state set by an observer's new request
    // stays.
    if (HasUnanswered()) m_busy = true;
}

}  // namespace sociallib
