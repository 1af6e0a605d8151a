#pragma once
// A URL connection: runs one request at a time on its task group's workers
// and keeps its libcurl handle between requests, so the next request to the
// same host reuses the kept-alive connection. A reference-counted handle.
//
// States (GetState): 0 none (invalid handle), 1 ready (idle, or the last
// request finished successfully), 2 request attached, 3 running, 4 error
// (failed, cancelled, or timed out in the queue). States change only where
// the instance is pumped: on its update thread, or in the owner's Update.
// A connection in error accepts the next request; only 2 and 3 are busy.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webtools/UrlResponse.h"

namespace ovwebtools {

class UrlRequest;
struct ConnectionCore;
struct PumpOutput;

inline constexpr const char* kDefaultTaskGroup = "OvWebTools Default TaskGroup";

class UrlConnection {
public:
    enum State { kStateNone = 0, kStateReady = 1, kStateAttached = 2, kStateRunning = 3, kStateError = 4 };
    enum Priority { kPriorityLow = 0, kPriorityNormal = 1, kPriorityHigh = 2 };

    struct CreationSettings {
        CreationSettings();
        std::string taskGroup;       // kDefaultTaskGroup
        int priority;                // queue order within the task group: higher first
        int connectTimeoutMs;        // 30 s
        int noProgressTimeoutMs;     // no byte moving this long ends the transfer (60 s)
        int transferTimeoutMs;       // whole transfer; 0 = none
        int queueTimeoutMs;          // waiting for a worker (1000 ms; 0 none): 0x80000013
        std::string acceptEncoding;  // "gzip, deflate"; empty asks for none
        std::string caFile;          // replaces the process-wide trust when set
        bool followRedirects;        // at most 5, http and https only, never https to http
        std::size_t bodyLimit;       // after content decoding (64 MiB): 0x8000001B
        // Called where the instance is pumped, without its lock, each time a
        // request ends (answered, failed, cancelled, timed out in the queue),
        // after the state changed; the connection's handle is passed. Empty: none.
        std::function<void(const UrlConnection& ended)> onEnded;
    };

    UrlConnection() = default;  // an invalid handle
    bool IsHandleValid() const { return m_core != nullptr; }
    // Drops this handle's reference; 0x80000001 when it held none.
    std::uint32_t Release();

    int GetState() const;
    bool IsReady() const { return GetState() == kStateReady; }
    bool IsRunning() const;
    // In error, or an invalid handle.
    bool IsError() const;
    // The last error (0x80000012 cancelled, 0x80000013 queue time-out, a
    // transfer code); 0 after success; 0x80000001 for an invalid handle.
    std::uint32_t GetLastError() const;

    // Attaches the request and queues it on the task group: 0, 0x80000001
    // invalid connection or instance gone, 0x80000002 invalid request,
    // 0x80000003 busy or the task group's queue full.
    std::uint32_t StartRequest(const UrlRequest& request);
    // A queued request ends at once, a running transfer at libcurl's next
    // turn; either way in error with 0x80000012. 0x80000003 when nothing runs.
    std::uint32_t CancelRequest();
    UrlResponse GetUrlResponse() const;
    // What the last request's answer carried before its transfer broke (cut,
    // body limit, time-out): its status once its head had come (0 when it
    // never did) and the body bytes that came. Both 0 after a complete
    // answer, and for an invalid handle.
    void GetBrokenAnswer(int& status, std::size_t& bodyBytes) const;

private:
    friend class OvWebTools;
    friend struct PumpOutput;
    explicit UrlConnection(std::shared_ptr<ConnectionCore> core) : m_core(std::move(core)) {}
    std::shared_ptr<ConnectionCore> m_core;
};

}  // namespace ovwebtools
