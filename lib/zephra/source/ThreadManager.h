#pragma once
// The request pool: one queue per service (15), each running at most one
// request at a time on a worker thread made for it, highest priority first
// and equal priorities in arrival order. A tick (Update, from the client's
// worker thread) reaps finished threads and starts at most one request per
// service. A request cancelled while it waits is answered with 606 and an
// empty text, never dropped; those answers run after the pool's locks are
// released, so their callbacks may queue again.
// Locks, in this order: the pool lock or the global lock before a queue's.

#include <array>
#include <memory>

#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/PoolHooks.h"
#include "webtools/Mutex.h"

namespace zephra {

class ThreadManagerRequest;
class ThreadManagerService;

class ThreadManager {
public:
    // Hooks left empty take their defaults (PoolHooks::WithDefaults).
    explicit ThreadManager(PoolHooks hooks = {});
    // Answers what still waits as cancelled and waits for running requests.
    virtual ~ThreadManager();
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    // The process's pool, made on first use with the hooks set before.
    static ThreadManager* GetInstance();
    static void SetInstanceHooks(PoolHooks hooks);
    // Drops the process's pool once its count falls below 1.
    void Release();

    // Take ownership and queue on the service that owns the operation code;
    // always 0.
    int PushTask(AsyncRequestImpl* task);
    int PushRequest(ZephraRequest* request);
    // One tick.
    void Update();
    // Answers every waiting request of the service owning the code with 606;
    // a running one is left alone.
    void CancelServiceRequests(int operationCode);
    // Returns when no service runs a request, calling the client's cancel-all
    // while some do and pausing 1 ms between passes.
    void CancelAllAndWait();
    // The user-profile operations (1018-1023) on the storage queue.
    void CancelUserProfileRequests();
    bool HasPendingUserProfileRequests();

    // The queue of a service index, 0-14.
    ThreadManagerService& GetService(int serviceIndex);

private:
    void Push(std::unique_ptr<ThreadManagerRequest> entry);

    int m_references = 1;
    ovwebtools::Mutex m_lock;
    const PoolHooks m_hooks;
    std::array<std::unique_ptr<ThreadManagerService>, kServiceCount> m_services;
};

}  // namespace zephra
