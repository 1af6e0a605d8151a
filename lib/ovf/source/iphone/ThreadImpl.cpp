/*
 * Runs a framework thread on a POSIX thread and translates its priority and scheduling policy.
 * Start creates the thread, whose entry function publishes its kernel id, runs the owner and
 * clears the id. Join and Detach both give up the stored handle under m_handleLock, after which
 * Start can create a thread again.
 */
#include "lib/ovf/source/iphone/ThreadImpl.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace ovf {

Thread::Impl::Impl(Thread* owner)
    : m_owner(owner), m_handle(), m_hasHandle(false), m_threadId(0), m_noJoin(false), m_handleLock() {}

Thread::Impl::~Impl() {
    // Blocks until a thread that was started and not detached has ended.
    Join();
}

bool Thread::Impl::NativeHandle(pthread_t* handle) {
    // The thread can ask about itself before Start has stored m_handle, and without the lock that
    // Join holds while waiting for this very thread.
    if (m_threadId.load() != 0 && m_threadId.load() == static_cast<std::uint64_t>(gettid())) {
        *handle = pthread_self();
        return true;
    }
    std::lock_guard<std::mutex> guard(m_handleLock);
    if (!m_hasHandle) return false;
    *handle = m_handle;
    return true;
}

void Thread::Impl::RefreshName() {
    pthread_t handle;
    if (!NativeHandle(&handle)) return;
    char name[256] = {};
    if (pthread_getname_np(handle, name, sizeof(name)) == 0) m_name = name;
}

std::uint64_t Thread::Impl::GetId() {
    return m_threadId.load();
}

void Thread::Impl::SetPriority(int priority) {
    pthread_t handle;
    if (!NativeHandle(&handle)) {
        ImplBase::SetPriority(priority);
        return;
    }
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(handle, &policy, &parameters) != 0) return;
    // On Linux the range of SCHED_OTHER is 0 to 0, so a request for 10 becomes 0; for SCHED_FIFO
    // it is 1 to 99, so 120 becomes 99.
    const int clamped = std::clamp(priority, sched_get_priority_min(policy), sched_get_priority_max(policy));
    m_priority.store(clamped);
    parameters.sched_priority = clamped;
    pthread_setschedparam(handle, policy, &parameters);
}

int Thread::Impl::GetPriority() {
    pthread_t handle;
    if (!NativeHandle(&handle)) return ImplBase::GetPriority();
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(handle, &policy, &parameters) != 0) return ImplBase::GetPriority();
    return parameters.sched_priority;
}

int Thread::Impl::GetSchedulingPolicy() {
    pthread_t handle;
    if (!NativeHandle(&handle)) return ImplBase::GetSchedulingPolicy();
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(handle, &policy, &parameters) != 0) return 5;
    return PolicyToCode(policy);
}

void Thread::Impl::SetSchedulingPolicy(int code) {
    const int policy = CodeToPolicy(code);
    pthread_t handle;
    if (policy < 0 || !NativeHandle(&handle)) return;
    int current = 0;
    sched_param parameters{};
    if (pthread_getschedparam(handle, &current, &parameters) != 0) return;
    pthread_setschedparam(handle, policy, &parameters);
}

int Thread::Impl::PolicyToCode(int policy) {
    switch (policy) {
        case SCHED_FIFO:
            return 0;
        case SCHED_RR:
            return 1;
        case SCHED_OTHER:
            return 4;
        default:
            return 5;
    }
}

int Thread::Impl::CodeToPolicy(int code) {
    switch (code) {
        case 0:
            return SCHED_FIFO;
        case 1:
            return SCHED_RR;
        case 4:
            return SCHED_OTHER;
        default:
            return -1;
    }
}

void* Thread::Impl::Entry(void* argument) {
    Impl* impl = static_cast<Impl*>(argument);
    impl->m_threadId.store(static_cast<std::uint64_t>(gettid()));
    impl->m_owner->RunOnNewThread();
    // Thread ids are reused once a thread ends.
    impl->m_threadId.store(0);
    return nullptr;
}

bool Thread::Impl::Start(int priority) {
    {
        // Held across creation, so a second caller cannot create another thread before m_hasHandle
        // is set.
        std::lock_guard<std::mutex> guard(m_handleLock);
        if (m_hasHandle) return false;
        // Cleared before the thread exists: Entry stores the id as soon as it runs, and a later
        // reset could erase it.
        m_threadId.store(0);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
        pthread_attr_setstacksize(&attributes,
                                  static_cast<size_t>(std::max(m_owner->GetStackSize(), kMinimumStackSize)));
        pthread_t handle;
        const int result = pthread_create(&handle, &attributes, &Entry, this);
        pthread_attr_destroy(&attributes);
        if (result != 0) return false;
        m_handle = handle;
        m_hasHandle = true;
    }
    // Runs after the lock is released, because NativeHandle may take the same non-recursive mutex.
    SetPriority(priority);
    return true;
}

bool Thread::Impl::Join() {
    std::lock_guard<std::mutex> guard(m_handleLock);
    if (!m_hasHandle) return false;
    // Concurrent callers wait on the lock and then find m_hasHandle false; joining the same
    // pthread twice would be undefined.
    pthread_join(m_handle, nullptr);
    m_hasHandle = false;
    return true;
}

void Thread::Impl::Detach() {
    std::lock_guard<std::mutex> guard(m_handleLock);
    if (!m_hasHandle) return;
    pthread_detach(m_handle);
    m_hasHandle = false;
}

}  // namespace ovf
