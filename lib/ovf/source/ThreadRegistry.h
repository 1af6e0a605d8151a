#pragma once
// The framework core's table of running framework threads, the main-thread
// record and the start and end hooks every framework thread runs.

#include <atomic>
#include <cstdint>

#include "lib/ovf/source/SpinLock.h"
#include "lib/ovf/source/Thread.h"

namespace ovf {

class ThreadLocal;

class ThreadRegistry {
public:
    static constexpr int kMaxThreads = 16;
    static constexpr int kMaxHooks = 16;

    using HookCallback = void (*)(void* argument);

    ThreadRegistry();
    ~ThreadRegistry();
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    // Registers the calling thread as the framework's main thread: adds the
    // main record, resets the caller's slot values, points its current-thread
    // slot at the main record and runs the start hooks.
    void AttachMainThread();
    // The counterpart for an orderly shutdown: end hooks, then the main record leaves the table.
    void DetachMainThread();

    // Appends a thread; false when the table is full. For any thread but the
    // main record the calling thread's current-thread slot points at it.
    bool AddThread(Thread* thread);
    // Drops a thread from the table (the last entry takes its place).
    void RemoveThread(Thread* thread);

    // Creates the caller's value of every slot, gives it a thread index, then
    // calls the on-start callbacks of entries 0 to 15.
    void RunStartHooks();
    // Calls the on-end callbacks of entries 15 down to 0, returns the caller's
    // graphics context to the application, releases its index and slot values.
    void RunEndHooks();

    // Sets hook entry `index`; a null callback is skipped. False outside 0..15.
    bool SetHook(int index, HookCallback onStart, HookCallback onEnd, void* argument);

    // Records the calling thread as the framework's main thread.
    void SetMainThread();
    bool IsMainThread() const;

    int GetThreadCount();
    bool Contains(const Thread* thread);
    Thread& GetMainThreadRecord() { return m_mainThread; }

    // A thread being started holds a place until it adds itself.
    bool ReserveSlot();
    void CancelReservation();
    void AddReservedThread(Thread* thread);

    // The calling thread's framework thread (null for a thread the framework did not start).
    static Thread* GetCurrentThread();
    // The calling thread's 1-based index (0 when it has none).
    static int GetCurrentThreadIndex();
    // Bits of the indices in use.
    static std::uint32_t GetThreadIndexMask();

private:
    struct Hook {
        HookCallback onStart;
        HookCallback onEnd;
        void* argument;
    };

    bool AddLocked(Thread* thread);

    RecursiveSpinLock m_lock;
    std::atomic<std::uint64_t> m_mainThreadId;
    Thread m_mainThread;
    Thread* m_threads[kMaxThreads];
    int m_count;
    int m_reserved;
    Hook m_hooks[kMaxHooks];
};

}  // namespace ovf
