#pragma once
// The operating-system side of ovf::Thread: POSIX threads.

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "lib/ovf/source/Thread.h"

namespace ovf {

class Thread::Impl : public thread::ImplBase {
public:
    // The C library and the sanitizers need more than the small stacks some
    // framework threads ask for; smaller requests are raised to this.
    static constexpr int kMinimumStackSize = 256 * 1024;

    explicit Impl(Thread* owner);
    ~Impl() override;

    void RefreshName() override;
    std::uint64_t GetId() override;
    // Clamps into the current policy's priority range, stores and applies it.
    void SetPriority(int priority) override;
    int GetPriority() override;
    int GetSchedulingPolicy() override;
    void SetSchedulingPolicy(int code) override;

    // Creates the joinable operating-system thread; true when it exists.
    bool Start(int priority);
    // Joins a started thread (safe from several callers); true when one was joined.
    bool Join();
    // Lets a started thread end on its own.
    void Detach();
    bool IsNoJoin() const { return m_noJoin; }
    void StorePriority(int priority) { m_priority.store(priority); }

    // Framework policy code of a POSIX policy (5 outside the table) and back (-1 outside).
    static int PolicyToCode(int policy);
    static int CodeToPolicy(int code);

private:
    static void* Entry(void* argument);
    bool NativeHandle(pthread_t* handle);

    Thread* m_owner;
    pthread_t m_handle;
    bool m_hasHandle;
    std::atomic<std::uint64_t> m_threadId;
    bool m_noJoin;
    std::mutex m_handleLock;
};

}  // namespace ovf
