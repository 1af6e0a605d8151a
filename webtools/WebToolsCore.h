#pragma once
// The shared state behind the handles (internal to the library). One mutex
// per instance guards its task groups, queues and every connection's state;
// a transfer runs outside it, on the worker that took it, which alone touches
// the connection's libcurl handles and transfer fields meanwhile.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "webtools/OvWebTools.h"
#include "webtools/RequestsInFlight.h"
#include "webtools/ResponseHead.h"
#include "webtools/Thread.h"
#include "webtools/UrlConnection.h"

namespace ovwebtools {

struct RequestCore {
    std::mutex mutex;
    std::string url;  // empty until set
    int port = 0;
    int method = UrlRequest::kGet;
    std::string data;
    std::vector<std::pair<std::string, std::string>> headers;
    bool sent = false;  // under mutex; nothing changes once set
};

// What one transfer ended with.
struct TransferResult {
    std::uint32_t error = 0;
    ResponseHead head;
    std::string body;
    std::size_t bodyReceived = 0;  // every body byte that came, kept or not
    // Of a transfer that broke after its answer began: that answer's status
    // (0 when its head never completed) and the body bytes that came.
    int brokenStatus = 0;
    std::size_t brokenBodyBytes = 0;
};

struct ConnectionCore {
    ConnectionCore(std::weak_ptr<InstanceCore> owner, const UrlConnection::CreationSettings& made);
    ~ConnectionCore();

    std::weak_ptr<InstanceCore> instance;
    const UrlConnection::CreationSettings settings;

    // Under the instance mutex.
    int state = UrlConnection::kStateReady;
    std::uint32_t lastError = 0;
    std::shared_ptr<RequestCore> request;  // attached while 2 or 3
    bool hasResponse = false;
    TransferResult response;  // published
    bool queued = false;
    bool taken = false;     // a worker runs the transfer
    bool finished = false;  // the worker's result waits for the pump
    bool ended = false;     // the request ended since the last pump: onEnded is due
    int brokenStatus = 0;   // of the last request's broken answer (TransferResult)
    std::size_t brokenBodyBytes = 0;
    TransferResult pending;
    std::int64_t enqueuedAt = 0;
    std::uint64_t sequence = 0;
    InFlightTicket inFlight;  // from the request's start until its answer can be seen

    std::atomic<bool> cancel{false};
    // Made under the instance mutex by the first worker to take the
    // connection, then the worker's alone while taken; the multi handle
    // keeps the kept-alive connections between requests.
    void* easy = nullptr;   // CURL*
    void* multi = nullptr;  // CURLM*
};

struct TaskGroup;

struct Worker {
    TaskGroup* group = nullptr;
    std::size_t index = 0;  // below the group's started count: never ends idle
    bool exited = false;    // under the instance mutex
    std::unique_ptr<Thread> thread;
};

struct TaskGroup {
    InstanceCore* instance = nullptr;
    std::string name;
    TaskGroupSettings settings;
    std::vector<std::shared_ptr<ConnectionCore>> queue;  // under the instance mutex
    std::condition_variable wake;
    std::vector<std::unique_ptr<Worker>> workers;
    int idle = 0;
    bool stopping = false;
    // The owner's stop is coming: a worker with nothing queued ends now
    // instead of waiting for it; a later request starts a worker as usual.
    bool endIdle = false;
};

// What a pump hands out, to be dealt with after the instance lock is released.
struct PumpOutput {
    std::vector<std::unique_ptr<Worker>> ended;  // joined when this goes
    std::vector<std::shared_ptr<ConnectionCore>> notices;
    // The published answers' tickets: given back after the notices, so a
    // counted request ends only once its answer can be seen.
    std::vector<InFlightTicket> answered;
    // Calls each connection's onEnded, then gives back the tickets; without the lock.
    void Deliver();
};

struct InstanceCore : std::enable_shared_from_this<InstanceCore> {
    ~InstanceCore();

    OvWebTools::CreationSettings settings;
    std::string userAgent;
    std::atomic<int> handles{1};

    std::mutex mutex;
    std::condition_variable updateWake;
    bool updateRequested = false;  // a transfer finished: the update thread runs at once
    bool stopping = false;
    std::map<std::string, std::unique_ptr<TaskGroup>> groups;
    std::vector<std::weak_ptr<ConnectionCore>> connections;
    std::uint64_t nextSequence = 0;
    std::unique_ptr<Thread> updateThread;

    std::int64_t Now() const;
    // Under the mutex.
    TaskGroup* AddGroup(const std::string& name, const TaskGroupSettings& groupSettings);
    bool StartWorker(TaskGroup& group);
    std::uint32_t Enqueue(const std::shared_ptr<ConnectionCore>& connection);
    void EndInError(ConnectionCore& connection, std::uint32_t error);
    void Pump(PumpOutput& output);
    void CancelAll();
    bool AnyBusy() const;
    // Takes the mutex itself: stops the update thread and every worker.
    void Stop();
};

// One transfer of `request` on the connection, on a worker thread.
TransferResult RunTransfer(ConnectionCore& connection, const RequestCore& request,
                           const std::string& userAgent);
// Makes the connection's libcurl handles if it has none yet (setting libcurl up
// first); false when out of memory or when libcurl cannot be loaded.
// Under the instance mutex.
bool MakeCurlHandles(ConnectionCore& connection);
// Wakes a transfer waiting on the connection's sockets (cancelling).
void WakeTransfer(ConnectionCore& connection);
// libcurl opened and set up for the process, once: by the first transfer's
// handles, so a session that never goes online never loads it.
void InitialiseCurl();

}  // namespace ovwebtools
