#pragma once
// One service's queue in the request pool: waiting entries of both request
// styles and its worker slots (one per service). Every operation takes the
// queue's lock itself. Cancelled entries are handed back to the caller, who
// answers them (ThreadManagerRequest::NotifyCancelled) once it holds no lock,
// so their callbacks may queue again.

#include <cstddef>
#include <memory>
#include <vector>

#include "lib/zephra/source/PoolHooks.h"
#include "webtools/Mutex.h"
#include "webtools/RequestsInFlight.h"

namespace zephra {

// One queued entry: a callback-style task or a heap copy of a request-style
// request, owned until a worker takes it.
class ThreadManagerRequest {
public:
    enum Kind : int { kTask = 0, kRequest = 1 };

    explicit ThreadManagerRequest(AsyncRequestImpl* task);
    explicit ThreadManagerRequest(ZephraRequest* request);
    // Frees a request no worker took.
    ~ThreadManagerRequest();
    ThreadManagerRequest(const ThreadManagerRequest&) = delete;
    ThreadManagerRequest& operator=(const ThreadManagerRequest&) = delete;

    int GetKind() const { return m_kind; }
    int GetOperationCode() const { return m_operationCode; }
    int GetOperationGroup() const;
    // The request's cancelled flag; never for a task.
    bool IsCancelled() const;
    // The request's own priority; a task counts as 50.
    int GetPriority() const;
    // By the priorities read for the current sort (sortPriority).
    static bool HasHigherPriority(const ThreadManagerRequest& a, const ThreadManagerRequest& b);

    // Answers the entry as cancelled (606, an empty text) and frees it.
    void NotifyCancelled();
    // Runs the entry through the pool's dispatcher, which takes it over.
    void Dispatch(const PoolHooks& hooks);

    bool refusalLogged = false;  // its thread's refused start was reported
    int sortPriority = 0;        // the priority this start sorts by
    // From its queueing to its answer (Dispatch's or NotifyCancelled's end).
    ovwebtools::InFlightTicket inFlight;

private:
    int m_kind;
    int m_operationCode;  // kept, so a running entry is known after its request went
    AsyncRequestImpl* m_task = nullptr;
    ZephraRequest* m_request = nullptr;
};

using CancelledEntries = std::vector<std::unique_ptr<ThreadManagerRequest>>;
// Answers each entry as cancelled, in order; call with no pool lock held.
void NotifyCancelled(CancelledEntries& entries);

class ThreadManagerService {
public:
    ThreadManagerService(int slotCount, const PoolHooks& hooks);
    // Answers what still waits as cancelled and waits for its running requests.
    virtual ~ThreadManagerService();
    ThreadManagerService(const ThreadManagerService&) = delete;
    ThreadManagerService& operator=(const ThreadManagerService&) = delete;

    void Push(std::unique_ptr<ThreadManagerRequest> entry);
    // Reaps finished threads, then starts the next request if it can.
    void Update(CancelledEntries& cancelled);
    // A slot is free and something waits.
    bool CanStartRequest();
    // Sorts the queue by priority (stable) and starts its first entry that is
    // not cancelled; the cancelled ones taken on the way go to `cancelled`.
    void StartNextRequest(CancelledEntries& cancelled);
    // Frees the slots of threads whose entry returned; an entry whose thread
    // could not start goes back to the end of the queue.
    void CollectFinishedThreads();
    int GetRunningCount();
    std::size_t GetQueuedCount();
    void CancelQueuedRequests(CancelledEntries& cancelled);
    void CancelQueuedOperation(int operationCode, CancelledEntries& cancelled);
    // Whether a running or waiting entry has this code.
    bool IsOperationPending(int operationCode);

private:
    struct Slot {
        std::unique_ptr<PoolThread> thread;
        std::unique_ptr<ThreadManagerRequest> entry;
    };

    static void RunEntry(void* service, void* entry);
    void CollectLocked();
    void StartLocked(CancelledEntries& cancelled);

    const PoolHooks& m_hooks;
    int m_runningCount = 0;
    std::vector<std::unique_ptr<ThreadManagerRequest>> m_queue;
    ovwebtools::Mutex m_lock;
    std::vector<Slot> m_slots;
};

}  // namespace zephra
