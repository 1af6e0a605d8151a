#include "lib/zephra/source/ThreadManager.h"

#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/ThreadManagerService.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

// Guards the process's pool pointer and the user-profile pair.
ovwebtools::Mutex& GlobalLock() {
    static ovwebtools::Mutex lock;
    return lock;
}
ThreadManager* g_instance = nullptr;
PoolHooks g_instanceHooks;

}  // namespace

ThreadManager::ThreadManager(PoolHooks hooks) : m_hooks(PoolHooks::WithDefaults(std::move(hooks))) {
    for (int index = 0; index < kServiceCount; ++index) {
        m_services[index] = std::make_unique<ThreadManagerService>(GetMaxThreadsPerService(index), m_hooks);
    }
}

ThreadManager::~ThreadManager() {
    for (auto& service : m_services) {
        service.reset();
    }
}

ThreadManager* ThreadManager::GetInstance() {
    GlobalLock().Lock();
    if (g_instance == nullptr) {
        g_instance = new ThreadManager(g_instanceHooks);
    }
    ThreadManager* pool = g_instance;
    GlobalLock().Unlock();
    return pool;
}

void ThreadManager::SetInstanceHooks(PoolHooks hooks) {
    GlobalLock().Lock();
    g_instanceHooks = std::move(hooks);
    GlobalLock().Unlock();
}

void ThreadManager::Release() {
    m_lock.Lock();
    const bool last = --m_references < 1;
    if (last) {
        GlobalLock().Lock();
        if (g_instance == this) {
            g_instance = nullptr;
        }
        GlobalLock().Unlock();
    }
    m_lock.Unlock();
    if (last) {
        delete this;
    }
}

int ThreadManager::PushTask(AsyncRequestImpl* task) {
    if (task != nullptr) {
        Push(std::make_unique<ThreadManagerRequest>(task));
    }
    return 0;
}

int ThreadManager::PushRequest(ZephraRequest* request) {
    if (request != nullptr) {
        Push(std::make_unique<ThreadManagerRequest>(request));
    }
    return 0;
}

void ThreadManager::Push(std::unique_ptr<ThreadManagerRequest> entry) {
    entry->inFlight = ovwebtools::InFlightTicket(m_hooks.inFlight);
    m_lock.Lock();
    m_services[GetServiceIndex(entry->GetOperationCode())]->Push(std::move(entry));
    m_lock.Unlock();
}

void ThreadManager::Update() {
    CancelledEntries cancelled;
    m_lock.Lock();
    for (auto& service : m_services) {
        service->Update(cancelled);
    }
    m_lock.Unlock();
    NotifyCancelled(cancelled);
}

void ThreadManager::CancelServiceRequests(int operationCode) {
    CancelledEntries cancelled;
    m_lock.Lock();
    m_services[GetServiceIndex(operationCode)]->CancelQueuedRequests(cancelled);
    m_lock.Unlock();
    NotifyCancelled(cancelled);
}

void ThreadManager::CancelAllAndWait() {
    m_lock.Lock();
    for (;;) {
        bool running = false;
        for (auto& service : m_services) {
            service->CollectFinishedThreads();
            if (service->GetRunningCount() > 0) {
                // The client's cancel-all reaches CancelServiceRequests.
                m_lock.Unlock();
                m_hooks.cancelAll();
                m_lock.Lock();
                running = true;
            }
        }
        if (!running) {
            break;
        }
        m_lock.Unlock();
        m_hooks.sleep(1);
        m_lock.Lock();
    }
    m_lock.Unlock();
}

void ThreadManager::CancelUserProfileRequests() {
    CancelledEntries cancelled;
    GlobalLock().Lock();
    for (int code = OpCodes::kFirstUserProfileOperation; code <= OpCodes::kLastUserProfileOperation; ++code) {
        m_services[kStorageServiceIndex]->CancelQueuedOperation(code, cancelled);
    }
    GlobalLock().Unlock();
    NotifyCancelled(cancelled);
}

bool ThreadManager::HasPendingUserProfileRequests() {
    GlobalLock().Lock();
    bool pending = false;
    for (int code = OpCodes::kFirstUserProfileOperation;
         code <= OpCodes::kLastUserProfileOperation && !pending; ++code) {
        pending = m_services[kStorageServiceIndex]->IsOperationPending(code);
    }
    GlobalLock().Unlock();
    return pending;
}

ThreadManagerService& ThreadManager::GetService(int serviceIndex) {
    return *m_services[serviceIndex];
}

}  // namespace zephra
