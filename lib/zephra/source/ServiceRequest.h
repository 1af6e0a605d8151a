#pragma once
// One HTTP request of a service manager: what to send (method, URL,
// parameters, headers), what came back (status, response, captured headers)
// and the completion the calling thread waits on. Reference-counted: the
// creator holds one reference, the manager's queue another while it owns the
// request; Release deletes it at 0.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "lib/zephra/source/CondMutex.h"
#include "webtools/Mutex.h"

namespace zephra {

class ZephraRequest;

// The manager's method numbers; the web tools number them apart.
enum class ServiceMethod : int { kGet = 0, kPost = 1, kDelete = 2, kHead = 3 };
// The web tools' number of a manager method (UrlRequest::SetMethod); 0 for
// a number outside the table.
int ToWebToolsMethod(int serviceMethod);

// Result codes of a call beside HTTP statuses and transfer codes.
enum : int {
    kStatusOk = 0,
    kStatusCancelled = 606,
    kStatusNoAddress = -4,  // no address yet, or one the client refuses to use
};

struct ConnectionSettings {
    bool followRedirects = true;
    bool eventStream = false;
    bool ConnectionIsCompatible(const ConnectionSettings& other) const {
        return followRedirects == other.followRedirects && eventStream == other.eventStream;
    }
};

class ServiceRequest {
public:
    enum State : int { kNew = 0, kRunning = 1, kDone = 2, kCollected = 4 };

    // A GET with status -1; with a bound request, a copy of it whose cancel
    // flag cancels this request, and its id.
    explicit ServiceRequest(const ZephraRequest* bound = nullptr);
    ServiceRequest(const ServiceRequest&) = delete;
    ServiceRequest& operator=(const ServiceRequest&) = delete;

    void AddRef();
    // Deletes the request when the count falls to 0.
    void Release();

    // The bound request was cancelled.
    bool IsCancelled() const;
    const std::string& GetRequestId() const { return requestId; }

    // Completes with `code` and `text` and wakes the waiting caller, unless
    // already completed; under the completion lock.
    void Finish(int code, const std::string& text);
    // Blocks until the request is done.
    void WaitDone();

    int state = kNew;
    CondMutex completion;
    int method = static_cast<int>(ServiceMethod::kGet);
    int status = -1;
    int operationCode = 0;
    std::string url;
    // What the log shows of the URL when its path holds a secret; empty: the
    // URL without its query.
    std::string logUrl;
    std::string parameters;
    std::string response;
    std::map<std::string, std::string> requestHeaders;
    // Names to capture, entered with empty values before sending.
    std::map<std::string, std::string> responseHeaders;
    ConnectionSettings connectionSettings;
    bool collected = false;
    int httpStatus = 0;
    // When the caller queued it and when a tick started it (the benchmark's
    // measure of the wait for the tick).
    std::chrono::steady_clock::time_point queuedAt, startedAt;

private:
    ~ServiceRequest();

    int m_references = 1;
    ovwebtools::Mutex m_referenceLock;
    ZephraRequest* m_bound = nullptr;
    std::string requestId;
};

}  // namespace zephra
