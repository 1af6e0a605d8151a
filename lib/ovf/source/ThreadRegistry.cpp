/*
 * Keeps the table of framework threads, the hooks around their work and a small index for each
 * thread. Places are counted as entries plus reservations, so a thread that is still starting
 * cannot lose its place to another. RunStartHooks and RunEndHooks act on the calling thread only,
 * so they must run on the thread they prepare or tidy up. The table and hooks are guarded by
 * m_lock, while the index mask is a process-wide atomic shared by all registries.
 */
#include "lib/ovf/source/ThreadRegistry.h"

#include <pthread.h>

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/ThreadLocal.h"

namespace ovf {
namespace {

// Both slots are zero-filled, so a fresh value reads as no thread and no index. They sit in the
// same slot list as all others, so the hooks create and release them too.
ThreadLocal g_currentThreadSlot(sizeof(Thread*), nullptr, nullptr, nullptr);
ThreadLocal g_threadIndexSlot(sizeof(std::int32_t), nullptr, nullptr, nullptr);
std::atomic<std::uint32_t> g_indexMask{0};

void StoreCurrentThread(Thread* thread) {
    void* value = g_currentThreadSlot.Get(true);
    if (value != nullptr) *static_cast<Thread**>(value) = thread;
}

// Claims the lowest clear bit of the mask. With mask 0b1011 the free bit is 2, the mask becomes
// 0b1111 and the thread gets index 3. A thread that already has an index keeps it, so repeated
// calls are harmless.
void AcquireThreadIndex() {
    std::int32_t* index = static_cast<std::int32_t*>(g_threadIndexSlot.Get(true));
    if (index == nullptr || *index != 0) return;
    std::uint32_t mask = g_indexMask.load();
    for (;;) {
        int bit = 0;
        while (bit < 32 && (mask & (1u << bit)) != 0) ++bit;
        if (bit == 32) return;  // every index taken: the thread goes without
        // A failed exchange reloads mask with the current value, and the loop then searches again
        // for a free bit.
        if (g_indexMask.compare_exchange_weak(mask, mask | (1u << bit))) {
            *index = bit + 1;
            return;
        }
    }
}

void ReleaseThreadIndex() {
    std::int32_t* index = static_cast<std::int32_t*>(g_threadIndexSlot.Get(false));
    if (index == nullptr || *index == 0) return;
    // Index 3 maps back to bit 2, which is the value 4.
    const std::uint32_t bit = 1u << (*index - 1);
    std::uint32_t mask = g_indexMask.load();
    while (!g_indexMask.compare_exchange_weak(mask, mask & ~bit)) {
    }
    *index = 0;
}

std::uint64_t CallerId() {
    return static_cast<std::uint64_t>(pthread_self());
}

}  // namespace

ThreadRegistry::ThreadRegistry()
    : m_lock(), m_mainThreadId(0), m_mainThread(0), m_threads(), m_count(0), m_reserved(0), m_hooks() {
    for (Thread*& thread : m_threads) thread = nullptr;
    for (Hook& hook : m_hooks) hook = Hook{nullptr, nullptr, nullptr};
}

ThreadRegistry::~ThreadRegistry() = default;

void ThreadRegistry::AttachMainThread() {
    m_lock.Lock();
    // The lock is recursive, so Contains can take it again here. Checking and adding under one
    // hold keeps a repeated attach from entering the main record twice.
    if (!Contains(&m_mainThread)) AddLocked(&m_mainThread);
    m_lock.Unlock();
    SetMainThread();
    for (ThreadLocal* slot = ThreadLocal::GetFirst(); slot != nullptr; slot = slot->GetNext())
        slot->Release();
    // Must follow the release loop, which would otherwise wipe the pointer just stored.
    StoreCurrentThread(&m_mainThread);
    RunStartHooks();
}

void ThreadRegistry::DetachMainThread() {
    RunEndHooks();
    RemoveThread(&m_mainThread);
    m_mainThreadId.store(0);
}

bool ThreadRegistry::AddLocked(Thread* thread) {
    // Reservations count as taken: 15 entries and 1 reservation already refuse a sixteenth entry.
    if (m_count + m_reserved >= kMaxThreads) return false;
    m_threads[m_count++] = thread;
    return true;
}

bool ThreadRegistry::AddThread(Thread* thread) {
    m_lock.Lock();
    const bool added = AddLocked(thread);
    m_lock.Unlock();
    if (added && thread != &m_mainThread) StoreCurrentThread(thread);
    return added;
}

bool ThreadRegistry::ReserveSlot() {
    m_lock.Lock();
    const bool reserved = m_count + m_reserved < kMaxThreads;
    if (reserved) ++m_reserved;
    m_lock.Unlock();
    return reserved;
}

void ThreadRegistry::CancelReservation() {
    m_lock.Lock();
    if (m_reserved > 0) --m_reserved;
    m_lock.Unlock();
}

void ThreadRegistry::AddReservedThread(Thread* thread) {
    m_lock.Lock();
    if (m_reserved > 0) --m_reserved;
    // Needs no limit check, because the reservation given up above already counted towards the
    // limit.
    m_threads[m_count++] = thread;
    m_lock.Unlock();
    StoreCurrentThread(thread);
}

void ThreadRegistry::RemoveThread(Thread* thread) {
    m_lock.Lock();
    for (int i = 0; i < m_count; ++i) {
        if (m_threads[i] == thread) {
            // Removing A from A, B, C leaves C, B. Order is not kept, and a thread that is not in
            // the table changes nothing.
            m_threads[i] = m_threads[m_count - 1];
            m_threads[--m_count] = nullptr;
            break;
        }
    }
    m_lock.Unlock();
}

void ThreadRegistry::RunStartHooks() {
    for (ThreadLocal* slot = ThreadLocal::GetFirst(); slot != nullptr; slot = slot->GetNext())
        slot->Get(true);
    AcquireThreadIndex();
    for (int i = 0; i < kMaxHooks; ++i) {
        m_lock.Lock();
        // The entry is copied under the lock and called without it, so a slow callback does not
        // hold up other threads.
        const Hook hook = m_hooks[i];
        m_lock.Unlock();
        if (hook.onStart != nullptr) hook.onStart(hook.argument);
    }
}

void ThreadRegistry::RunEndHooks() {
    for (int i = kMaxHooks - 1; i >= 0; --i) {
        m_lock.Lock();
        const Hook hook = m_hooks[i];
        m_lock.Unlock();
        if (hook.onEnd != nullptr) hook.onEnd(hook.argument);
    }
    if (App* app = App::GetInstance()) app->ReturnThreadContext();
    // Reads the index from its slot, so it has to come before the loop that releases the slots.
    ReleaseThreadIndex();
    for (ThreadLocal* slot = ThreadLocal::GetFirst(); slot != nullptr; slot = slot->GetNext())
        slot->Release();
}

bool ThreadRegistry::SetHook(int index, HookCallback onStart, HookCallback onEnd, void* argument) {
    if (index < 0 || index >= kMaxHooks) return false;
    m_lock.Lock();
    m_hooks[index] = Hook{onStart, onEnd, argument};
    m_lock.Unlock();
    return true;
}

void ThreadRegistry::SetMainThread() {
    m_mainThreadId.store(CallerId());
}

bool ThreadRegistry::IsMainThread() const {
    return m_mainThreadId.load() == CallerId();
}

int ThreadRegistry::GetThreadCount() {
    m_lock.Lock();
    const int count = m_count;
    m_lock.Unlock();
    return count;
}

bool ThreadRegistry::Contains(const Thread* thread) {
    m_lock.Lock();
    bool found = false;
    for (int i = 0; i < m_count && !found; ++i) found = m_threads[i] == thread;
    m_lock.Unlock();
    return found;
}

Thread* ThreadRegistry::GetCurrentThread() {
    void* value = g_currentThreadSlot.Get(false);
    return value != nullptr ? *static_cast<Thread**>(value) : nullptr;
}

int ThreadRegistry::GetCurrentThreadIndex() {
    void* value = g_threadIndexSlot.Get(false);
    return value != nullptr ? *static_cast<std::int32_t*>(value) : 0;
}

std::uint32_t ThreadRegistry::GetThreadIndexMask() {
    return g_indexMask.load();
}

}  // namespace ovf
