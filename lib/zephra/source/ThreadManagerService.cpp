#include "lib/zephra/source/ThreadManagerService.h"

#include <algorithm>
#include <string>
#include <utility>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/OpCodes.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace zephra {

namespace {

constexpr int kTaskPriority = 50;
constexpr int kDefaultThreadPriority = 2;
constexpr char kThreadName[] = "Thread from ThreadManager";

}  // namespace

ThreadManagerRequest::ThreadManagerRequest(AsyncRequestImpl* task)
    : m_kind(kTask), m_operationCode(task->operationCode), m_task(task) {}

ThreadManagerRequest::ThreadManagerRequest(ZephraRequest* request)
    : m_kind(kRequest), m_operationCode(request->GetOperationCode()), m_request(request) {}

ThreadManagerRequest::~ThreadManagerRequest() {
    delete m_task;
    delete m_request;
}

int ThreadManagerRequest::GetOperationGroup() const {
    return GetOpCodeGroup(m_operationCode);
}

bool ThreadManagerRequest::IsCancelled() const {
    return m_request != nullptr && m_request->IsCancelled();
}

int ThreadManagerRequest::GetPriority() const {
    return m_request != nullptr ? m_request->GetPriority() : kTaskPriority;
}

bool ThreadManagerRequest::HasHigherPriority(const ThreadManagerRequest& a, const ThreadManagerRequest& b) {
    return a.sortPriority > b.sortPriority;
}

void ThreadManagerRequest::NotifyCancelled() {
    if (m_request != nullptr) {
        // Completed exactly as a run request is, with the cancelled code.
        m_request->SetAsynchronous(false);
        m_request->SetResponseCode(ZephraRequest::kCancelled);
        m_request->TriggerCallback();
    } else if (m_task != nullptr && m_task->callback != nullptr) {
        m_task->callback(m_operationCode, std::string(), ZephraRequest::kCancelled, m_task->callerData);
    }
    delete m_task;
    delete m_request;
    m_task = nullptr;
    m_request = nullptr;
    inFlight.End();
}

void ThreadManagerRequest::Dispatch(const PoolHooks& hooks) {
    if (m_request != nullptr) {
        hooks.runRequest(std::exchange(m_request, nullptr));
    } else if (m_task != nullptr) {
        hooks.runTask(std::exchange(m_task, nullptr));
    }
    // Answered: its callback has run.
    inFlight.End();
}

void NotifyCancelled(CancelledEntries& entries) {
    for (auto& entry : entries) {
        entry->NotifyCancelled();
    }
    entries.clear();
}

ThreadManagerService::ThreadManagerService(int slotCount, const PoolHooks& hooks)
    : m_hooks(hooks), m_slots(static_cast<std::size_t>(std::max(1, slotCount))) {
    m_queue.reserve(100);
}

ThreadManagerService::~ThreadManagerService() {
    for (;;) {
        CancelledEntries cancelled;
        CancelQueuedRequests(cancelled);
        NotifyCancelled(cancelled);
        CollectFinishedThreads();
        m_lock.Lock();
        const bool done = m_runningCount == 0 && m_queue.empty();
        m_lock.Unlock();
        if (done) {
            break;
        }
        m_hooks.sleep(1);
    }
}

void ThreadManagerService::Push(std::unique_ptr<ThreadManagerRequest> entry) {
    m_lock.Lock();
    m_queue.push_back(std::move(entry));
    m_lock.Unlock();
}

void ThreadManagerService::Update(CancelledEntries& cancelled) {
    m_lock.Lock();
    CollectLocked();
    StartLocked(cancelled);
    m_lock.Unlock();
}

bool ThreadManagerService::CanStartRequest() {
    m_lock.Lock();
    const bool can = m_runningCount < static_cast<int>(m_slots.size()) && !m_queue.empty();
    m_lock.Unlock();
    return can;
}

void ThreadManagerService::StartNextRequest(CancelledEntries& cancelled) {
    m_lock.Lock();
    StartLocked(cancelled);
    m_lock.Unlock();
}

void ThreadManagerService::StartLocked(CancelledEntries& cancelled) {
    auto freeSlot = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.entry; });
    if (freeSlot == m_slots.end() || m_queue.empty()) {
        return;
    }
    // Priorities are read once: a caller may change one while the queue sorts.
    for (auto& entry : m_queue) {
        entry->sortPriority = entry->GetPriority();
    }
    std::stable_sort(m_queue.begin(), m_queue.end(), [](const auto& a, const auto& b) {
        return ThreadManagerRequest::HasHigherPriority(*a, *b);
    });
    while (!m_queue.empty()) {
        std::unique_ptr<ThreadManagerRequest> entry = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        if (entry->IsCancelled()) {
            cancelled.push_back(std::move(entry));
            continue;
        }
        freeSlot->thread =
            m_hooks.makeThread(&ThreadManagerService::RunEntry, this, entry.get(), kThreadName);
        if (freeSlot->thread) {
            freeSlot->thread->Start(kDefaultThreadPriority);
        }
        freeSlot->entry = std::move(entry);
        ++m_runningCount;
        return;
    }
}

void ThreadManagerService::RunEntry(void* service, void* entry) {
    static_cast<ThreadManagerRequest*>(entry)->Dispatch(static_cast<ThreadManagerService*>(service)->m_hooks);
}

void ThreadManagerService::CollectFinishedThreads() {
    m_lock.Lock();
    CollectLocked();
    m_lock.Unlock();
}

void ThreadManagerService::CollectLocked() {
    for (Slot& slot : m_slots) {
        if (!slot.entry) {
            continue;
        }
        const int state = slot.thread ? slot.thread->GetState() : static_cast<int>(PoolThread::kFailed);
        if (state == PoolThread::kRunning) {
            continue;
        }
        if (state == PoolThread::kReady) {
            slot.thread->Join();
            slot.entry.reset();
        } else {
            // Its entry never ran: it waits again, and tries on a later tick.
            if (!slot.entry->refusalLogged) {
                slot.entry->refusalLogged = true;
                Log(0, "Operation %d: its worker thread could not start; queued again",
                    slot.entry->GetOperationCode());
            }
            m_queue.push_back(std::move(slot.entry));
        }
        slot.thread.reset();
        --m_runningCount;
    }
}

int ThreadManagerService::GetRunningCount() {
    m_lock.Lock();
    const int running = m_runningCount;
    m_lock.Unlock();
    return running;
}

std::size_t ThreadManagerService::GetQueuedCount() {
    m_lock.Lock();
    const std::size_t queued = m_queue.size();
    m_lock.Unlock();
    return queued;
}

void ThreadManagerService::CancelQueuedRequests(CancelledEntries& cancelled) {
    m_lock.Lock();
    for (auto& entry : m_queue) {
        cancelled.push_back(std::move(entry));
    }
    m_queue.clear();
    m_lock.Unlock();
}

void ThreadManagerService::CancelQueuedOperation(int operationCode, CancelledEntries& cancelled) {
    m_lock.Lock();
    auto kept = m_queue.begin();
    for (auto& entry : m_queue) {
        if (entry->GetOperationCode() == operationCode) {
            cancelled.push_back(std::move(entry));
        } else {
            if (&*kept != &entry) {
                *kept = std::move(entry);
            }
            ++kept;
        }
    }
    m_queue.erase(kept, m_queue.end());
    m_lock.Unlock();
}

bool ThreadManagerService::IsOperationPending(int operationCode) {
    m_lock.Lock();
    bool pending = std::any_of(m_slots.begin(), m_slots.end(), [&](const Slot& s) {
        return s.entry && s.entry->GetOperationCode() == operationCode;
    });
    pending = pending || std::any_of(m_queue.begin(), m_queue.end(), [&](const auto& entry) {
                  return entry->GetOperationCode() == operationCode;
              });
    m_lock.Unlock();
    return pending;
}

}  // namespace zephra
