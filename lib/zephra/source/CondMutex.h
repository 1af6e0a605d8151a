#pragma once
// A mutex and a condition kept side by side: a service request's caller
// locks, waits until the client's worker thread has completed the request
// and signalled, and unlocks. Waits may wake without a signal: callers test
// their own condition in a loop.

#include <condition_variable>
#include <mutex>

namespace zephra {

class CondMutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    // Only with the lock held; holds it again on return.
    void Wait();
    void Signal() { m_condition.notify_one(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
};

}  // namespace zephra
